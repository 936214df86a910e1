#include "platform/vcl/FileCtrl.h"

#include "platform/rtl/SysUtils.h"

#include <QFont>
#include <QFontMetrics>

namespace {

const std::string Ellipsis = "...";

// "/a/b/c/" less its first directory: "/b/c/", ending at "/" when none is left.
std::string CutFirstDirectory(const std::string& Dirs) {
    size_t Next = Dirs.find(PathDelim, 1);
    return Next == std::string::npos ? std::string(1, PathDelim) : Dirs.substr(Next);
}

}  // namespace

std::string MinimizeName(const std::string& FileName, const TTextWidth& TextWidth, int MaxWidth) {
    if (TextWidth(FileName) <= MaxWidth) return FileName;
    const std::string Name = ExtractFileName(FileName);
    std::string Path = ExtractFilePath(FileName);
    // Split "/first/rest.../" into the kept head "/first" and the directories after it.
    std::string Head;
    std::string Rest;
    if (!Path.empty()) {
        size_t Second = Path.find(PathDelim, Path[0] == PathDelim ? 1 : 0);
        if (Second == std::string::npos) Second = 0;  // the root alone
        Head = Path.substr(0, Second);
        Rest = Path.substr(Second);  // begins with the delimiter
    }
    // Candidates from longest to shortest: head/.../tail for ever shorter tails,
    // then .../name, then the bare name.
    std::string Result = FileName;
    while (Rest.size() > 1) {
        Rest = CutFirstDirectory(Rest);
        Result = Head + PathDelim + Ellipsis + Rest + Name;
        if (TextWidth(Result) <= MaxWidth) return Result;
    }
    if (!Path.empty()) {
        Result = Ellipsis + PathDelim + Name;
        if (TextWidth(Result) <= MaxWidth) return Result;
    }
    return Name;
}

std::string MinimizeName(const std::string& FileName, const QFont& Font, int MaxWidth) {
    const QFontMetrics Metrics(Font);
    return MinimizeName(
        FileName,
        [&](const std::string& Text) {
            return Metrics.horizontalAdvance(QString::fromUtf8(Text.data(), qsizetype(Text.size())));
        },
        MaxWidth);
}
