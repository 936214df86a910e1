#include "tools/tolvane/TolvaneSearch.h"

#include "finder/uProjectFinder.h"
#include "host/ui/DefaultOptions.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <optional>

namespace {

// With All, every file of each name found, else the one that wins.
template <class TDialog>
int Report(TSession& Session, THiddenSearch<TDialog>& Search, const std::vector<std::string>& Names, bool All) {
    Search.WaitForScan();
    for (const std::string& Name : Names) {
        std::vector<std::string> Paths =
            All ? Search.EveryPath(Name) : std::vector<std::string>{Search.ChosenPath(Name)};
        if (Paths.empty() || Paths.front().empty()) {
            Session.Report().NameProblem(Name, "not found", ExitRefused);
            continue;
        }
        TResultLine Line;
        Line.Name = Name;
        Line.Paths = std::move(Paths);
        Line.EveryPath = All;
        Session.Report().Result(std::move(Line));
    }
    return Session.Report().ExitCode();
}

void NeedNames(const TArgs& Args) {
    if (Args.Positional().empty()) throw EUsage("no name to look for");
}

}  // namespace

int RunFindUnit(TSession& Session, const TArgs& Args) {
    NeedNames(Args);
    THostIDE& IDE = Session.IDE();
    // Where nobody has set a path, the one the IDE would start with; for this run only. Finding those
    // reads the settings and lists folders, for nothing when the flags give both paths.
    if (!Args.Has("--library-path") || !Args.Has("--browsing-path"))
        for (const auto& [Name, Value] : MissingEnvironmentOptions(IDE)) IDE.OverrideEnvironmentOption(Name, Value);
    if (Args.Has("--library-path")) IDE.OverrideEnvironmentOption("LibraryPath", Args.Value("--library-path"));
    if (Args.Has("--browsing-path")) IDE.OverrideEnvironmentOption("BrowsingPath", Args.Value("--browsing-path"));
    if (Args.Has("--project") && !Session.OpenProject(Args.Value("--project"))) return ExitBadInput;
    std::optional<std::string> Extensions;
    if (Args.Has("--extensions")) Extensions = Args.Value("--extensions");
    auto Search = TForm::Create<THiddenSearch<TFrmUnitFinder>>(Extensions);
    return Report(Session, *Search, Args.Positional(), Args.Has("--all"));
}

int RunFindProject(TSession& Session, const TArgs& Args) {
    NeedNames(Args);
    TStringList Dirs;
    for (const std::string& Dir : Args.Values("--path")) {
        const std::string Full = ExpandFileName(Dir);
        if (DirectoryExists(Full))
            Dirs.Add(Full);
        else
            Session.Report().Problem(Dir, FileExists(Full) ? "is not a folder" : "the folder does not exist",
                                     ExitBadInput);
    }
    if (Session.Report().ExitCode() != ExitDone) return Session.Report().ExitCode();
    auto Search = TForm::Create<THiddenSearch<TFrmProjectFinder>>(std::nullopt);
    if (Dirs.Count() > 0) {
        Search->ScanDirectories(Dirs.CommaText());
    } else {
        const std::vector<std::string> Kept = Search->SearchDirs();
        // Else each name would be "not found", and nobody would know why.
        if (std::none_of(Kept.begin(), Kept.end(), [](const std::string& Dir) { return DirectoryExists(Dir); })) {
            Session.Report().Problem(
                "",
                std::string("no folders to search: ") +
                    (Kept.empty() ? "Find Project keeps none" : "none of the kept folders exists") +
                    "; --path DIR gives one",
                ExitRefused);
            return Session.Report().ExitCode();
        }
    }
    return Report(Session, *Search, Args.Positional(), false);
}
