/*
 * Turns the XML of Lazarus project, package and project group files into plain structs, and
 * renames a unit inside such text without rewriting the rest of it. One streaming pass,
 * ParseDocument, serves both reading and renaming: it collects the settings and units and also
 * notes where each unit's file name and unit name stand in the text. ParseLazarusProjectFile drops
 * those positions, while RenameLazarusUnit edits at them. Folder lists stay raw strings until
 * ActiveOtherUnitFiles picks the one in force and LazarusUnitFolders expands its macros into
 * paths.
 */
#include "host/model/LazarusProjectFile.h"

#include "host/model/HostPaths.h"
#include "platform/rtl/SysUtils.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// The compiler's own names for the machine this runs on.
#if defined(__x86_64__)
const char* const TargetCPU = "x86_64";
#elif defined(__i386__)
const char* const TargetCPU = "i386";
#elif defined(__aarch64__)
const char* const TargetCPU = "aarch64";
#elif defined(__arm__)
const char* const TargetCPU = "arm";
#elif defined(__powerpc64__)
const char* const TargetCPU = "powerpc64";
#elif defined(__riscv) && __riscv_xlen == 64
const char* const TargetCPU = "riscv64";
#else
// Empty stands for a machine not named above; LazarusUnitFolders then drops each folder that uses
// the macro instead of building a wrong path. TargetOS below follows the same rule.
const char* const TargetCPU = "";
#endif
#if defined(__linux__)
const char* const TargetOS = "linux";
#elif defined(__FreeBSD__)
const char* const TargetOS = "freebsd";
#elif defined(__APPLE__)
const char* const TargetOS = "darwin";
#else
const char* const TargetOS = "";
#endif
// The widget set lazbuild builds for where a project chooses none.
#if defined(__APPLE__)
const char* const LCLWidgetType = "cocoa";
#else
const char* const LCLWidgetType = "gtk2";
#endif

// Where an attribute value stands in the text: [Begin, End) of the characters between the quotes.
struct TValueSpan {
    // Counted in QString characters, not in bytes of the UTF-8 content, so a span is only good for
    // the very text that was parsed. Begin stays -1 where no value was found.
    qsizetype Begin = -1, End = -1;
};

// One unit entry as met in the document.
struct TUnitElement {
    TLazarusUnit Unit;
    TValueSpan FileSpan, NameSpan;
};

// Either Read is true, or Error is set and everything else is at its defaults; a half-read
// document is not handed out.
struct TDocument {
    bool Read = false;
    std::string Error;
    std::vector<TUnitElement> Units;
    TLazarusProjectFile File;  // all but the units
};

// A unit entry: <ProjectOptions><Units><Unit..> of a project, <Package><Files><Item..> of a package.
bool IsUnitEntry(const QStringList& Path, const QString& Name) {
    // Path holds the open elements around the one being met, not that element itself, so an entry
    // has exactly three above it. Only the start of the name is compared, so Unit0 and Unit12 both
    // pass.
    if (Path.size() != 3 || Path[0] != "CONFIG") return false;
    return (Path[1] == "ProjectOptions" && Path[2] == "Units" && Name.startsWith("Unit")) ||
           (Path[1] == "Package" && Path[2] == "Files" && Name.startsWith("Item"));
}

bool IsRequiredPackage(const QStringList& Path, const QString& Name) {
    // The fourth element of the path is the list item around PackageName; its name is not checked.
    return Name == "PackageName" && Path.size() == 4 && Path[0] == "CONFIG" &&
           ((Path[1] == "ProjectOptions" && Path[2] == "RequiredPackages") ||
            (Path[1] == "Package" && Path[2] == "RequiredPkgs"));
}

// A project keeps its compiler options directly under CONFIG, a package keeps them inside its
// Package element.
bool IsDefaultSearchPaths(const QStringList& Path) {
    return Path == QStringList{"CONFIG", "CompilerOptions", "SearchPaths"} ||
           Path == QStringList{"CONFIG", "Package", "CompilerOptions", "SearchPaths"};
}

// Path within <ProjectOptions><BuildModes><ItemN>, After the item; false elsewhere.
bool InBuildMode(const QStringList& Path, const QStringList& After) {
    // The size test comes first, so Path[3] exists when it is read. For After of CompilerOptions
    // and SearchPaths the path must be 4 + 2 = 6 long.
    return Path.size() == 4 + After.size() && Path.mid(0, 3) == QStringList{"CONFIG", "ProjectOptions", "BuildModes"} &&
           Path[3].startsWith("Item") && Path.mid(4) == After;
}

// The Value attribute of the element whose start tag ends just before Offset.
TValueSpan ValueSpan(const QString& Text, qsizetype Offset) {
    // A raw '<' cannot stand inside an attribute value in well-formed XML, so the nearest one
    // before the tag's end is the tag's own start.
    const qsizetype TagStart = Text.lastIndexOf('<', Offset - 1);
    if (TagStart < 0) return {};
    // The space required in front keeps an attribute whose name merely ends in Value from
    // matching. The opening quote is captured so that the same kind of quote is looked for as the
    // end. For a Filename tag starting at 100 with Value="a.pas" after one space, the match ends
    // at 17 and the span is 117 to 122.
    static const QRegularExpression Value(R"(\sValue\s*=\s*(["']))");
    QRegularExpressionMatch Match = Value.match(Text.mid(TagStart, Offset - TagStart));
    if (!Match.hasMatch()) return {};
    const qsizetype Begin = TagStart + Match.capturedEnd();
    const qsizetype End = Text.indexOf(Match.captured(1), Begin);
    return End < 0 ? TValueSpan{} : TValueSpan{Begin, End};
}

// What a unit's child element of this name holds, and where its value stands; none for other elements.
std::pair<std::string*, TValueSpan*> UnitField(TUnitElement& Unit, const QString& Name) {
    // Both pointers lead into the given unit, so they hold only until the list of units grows.
    if (Name == "Filename") return {&Unit.Unit.FileName, &Unit.FileSpan};
    if (Name == "UnitName") return {&Unit.Unit.UnitName, &Unit.NameSpan};
    return {nullptr, nullptr};
}

TDocument ParseDocument(const QString& Text) {
    TDocument Document;
    TLazarusProjectFile& File = Document.File;
    QXmlStreamReader Reader(Text);
    QStringList Path;
    // Points into Document.Units, which may move its elements as it grows; it is therefore set
    // anew after each unit added.
    TUnitElement* Unit = nullptr;
    qsizetype UnitDepth = -1;
    while (!Reader.atEnd()) {
        switch (Reader.readNext()) {
            case QXmlStreamReader::StartElement: {
                const QString Name = Reader.name().toString();
                const QString Value = Reader.attributes().value("Value").toString();
                if (IsDefaultSearchPaths(Path) && Name == "OtherUnitFiles") File.OtherUnitFiles = Value.toStdString();
                if (Path == QStringList{"CONFIG", "Package"} && Name == "Name") File.Name = Value.toStdString();
                if (Path == QStringList{"CONFIG", "ProjectOptions", "General"} && Name == "MainUnit")
                    File.MainUnit = Value.toInt();
                // Kept in document order and with any duplicates.
                if (IsRequiredPackage(Path, Name)) File.RequiredPackages.push_back(Value.toStdString());
                // The project file has this element under ProjectOptions, the session file under
                // ProjectSession; one parser reads the mode from either.
                if (Name == "BuildModes" && Path.size() == 2 &&
                    (Path[1] == "ProjectOptions" || Path[1] == "ProjectSession"))
                    File.ActiveMode = Reader.attributes().value("Active").toString().toStdString();
                if (Path == QStringList{"CONFIG", "ProjectOptions", "BuildModes"} && Name.startsWith("Item"))
                    File.BuildModes.push_back({Reader.attributes().value("Name").toString().toStdString()});
                // Inside an Item of BuildModes, whose start tag has already added its mode, so
                // back() is that mode and the list is not empty.
                if (InBuildMode(Path, {}) && Name == "CompilerOptions") File.BuildModes.back().HasOptions = true;
                if (InBuildMode(Path, {"CompilerOptions", "SearchPaths"}) && Name == "OtherUnitFiles")
                    File.BuildModes.back().OtherUnitFiles = Value.toStdString();
                if (IsUnitEntry(Path, Name)) {
                    Document.Units.emplace_back();
                    Unit = &Document.Units.back();
                    // The path's length once the unit itself is pushed: 3 elements around it give
                    // 4. Only direct children are met at that length, so deeper elements are not
                    // taken for the unit's fields.
                    UnitDepth = Path.size() + 1;
                } else if (Unit && Path.size() == UnitDepth) {
                    // A missing or empty value counts as part of the project; only False, in any
                    // case, excludes the unit.
                    if (Name == "IsPartOfProject")
                        Unit->Unit.PartOfProject = Value.compare("False", Qt::CaseInsensitive) != 0;
                    // The field gets the decoded value and the span covers the raw text, so their
                    // lengths may differ: a&b is three characters, but seven where the file has
                    // a&amp;b.
                    if (auto [Field, Span] = UnitField(*Unit, Name); Field) {
                        *Field = Value.toStdString();
                        *Span = ValueSpan(Text, Reader.characterOffset());
                    }
                }
                // Pushed after the tests above, which all expect the path without the current
                // element.
                Path.push_back(Name);
                break;
            }
            case QXmlStreamReader::DTD:
                // Before any entity of it is referenced, so none is expanded.
                Reader.raiseError("a document type declaration, which a project file does not have");
                // Leaves the switch only; the raised error makes atEnd() true, which ends the
                // loop.
                break;
            case QXmlStreamReader::EndElement:
                Path.pop_back();
                // Back at length 3 the unit has closed, and what follows no longer belongs to it.
                if (Path.size() < UnitDepth) Unit = nullptr;
                break;
            default:
                break;
        }
    }
    if (Reader.hasError()) {
        QString Reason = Reader.errorString();
        // Callers put the reason in the middle of their own message and add the full stop
        // themselves.
        if (Reason.endsWith('.')) Reason.chop(1);
        Document = TDocument();
        Document.Error = Format("line %s, column %s: %s",
                                {IntToStr(Reader.lineNumber()), IntToStr(Reader.columnNumber()), Reason.toStdString()});
        return Document;
    }
    Document.Read = true;
    return Document;
}

// New names go into the text as raw XML, so R&D.pas has to be written as R&amp;D.pas or the file
// would no longer parse.
QString Escaped(const std::string& Value) { return QString::fromStdString(Value).toHtmlEscaped(); }

}  // namespace

TLazarusProjectFile ParseLazarusProjectFile(const std::string& Content) {
    TDocument Document = ParseDocument(QString::fromUtf8(Content.data(), qsizetype(Content.size())));
    TLazarusProjectFile File = std::move(Document.File);
    File.Read = Document.Read;
    File.Error = std::move(Document.Error);
    // Every unit is passed on in document order, since MainUnit is an index into this list;
    // dropping one here would shift it.
    for (TUnitElement& Unit : Document.Units) File.Units.push_back(std::move(Unit.Unit));
    return File;
}

// A mode with compiler options of its own replaces the project's folders even if its list is
// empty. The defaults apply when no mode is active, the name is not found, or the mode has no
// options.
std::string ActiveOtherUnitFiles(const TLazarusProjectFile& File, const std::string& ActiveMode) {
    for (const TLazarusBuildMode& Mode : File.BuildModes)
        if (!ActiveMode.empty() && SameText(Mode.Name, ActiveMode) && Mode.HasOptions) return Mode.OtherUnitFiles;
    return File.OtherUnitFiles;
}

// Content is changed only when true is returned. Text that fails to parse yields no units, so it
// is left as it was.
bool RenameLazarusUnit(std::string& Content, const std::function<bool(const std::string&)>& IsRenamed,
                       const std::string& NewFileName, const std::string& NewUnitName) {
    QString Text = QString::fromUtf8(Content.data(), qsizetype(Content.size()));
    TDocument Document = ParseDocument(Text);
    std::vector<std::pair<TValueSpan, QString>> Edits;
    for (const TUnitElement& Unit : Document.Units) {
        if (Unit.FileSpan.Begin < 0 || !IsRenamed(Unit.Unit.FileName)) continue;
        Edits.emplace_back(Unit.FileSpan, Escaped(NewFileName));
        // A unit without a UnitName value keeps none; nothing is inserted.
        if (Unit.NameSpan.Begin >= 0) Edits.emplace_back(Unit.NameSpan, Escaped(NewUnitName));
    }
    if (Edits.empty()) return false;
    // From the end backwards, so that the spans still to be used hold.
    std::sort(Edits.begin(), Edits.end(), [](const auto& A, const auto& B) { return A.first.Begin > B.first.Begin; });
    for (const auto& [Span, Value] : Edits) Text.replace(Span.Begin, Span.End - Span.Begin, Value);
    Content = Text.toStdString();
    return true;
}

// For lib/$(TargetCPU);$(Other)/x on x86_64 the result is the one folder lib/x86_64, resolved
// against Dir: an entry with an unknown macro is dropped whole, and the others keep their order.
std::vector<std::string> LazarusUnitFolders(const std::string& OtherUnitFiles, const std::string& Dir) {
    static const QRegularExpression Macro(R"(\$\(([A-Za-z0-9_]*)\))");
    std::vector<std::string> Folders;
    for (const QString& Part : QString::fromStdString(OtherUnitFiles).split(';', Qt::SkipEmptyParts)) {
        QString Folder = Part.trimmed();
        bool Known = true;
        QString Expanded;
        qsizetype From = 0;
        for (QRegularExpressionMatchIterator It = Macro.globalMatch(Folder); It.hasNext();) {
            QRegularExpressionMatch Match = It.next();
            const QString Name = Match.captured(1).toLower();
            QString Value;
            if (Name == "targetcpu")
                Value = TargetCPU;
            else if (Name == "targetos")
                Value = TargetOS;
            else if (Name == "lclwidgettype")
                Value = LCLWidgetType;
            else if (Name == "projpath")
                Value = QString::fromStdString(Dir);
            // One macro without a value spoils the whole entry, even if later ones are known.
            Known = Known && !Value.isEmpty();
            // Copies the plain text since the previous macro, then this one's value; the tail
            // after the last macro is added below the loop.
            Expanded += Folder.mid(From, Match.capturedStart() - From) + Value;
            From = Match.capturedEnd();
        }
        Expanded += Folder.mid(From);
        // Any other macro form ($Env(..), $(..) left unexpanded) names a folder nobody here knows.
        if (!Known || Expanded.contains('$') || Expanded.isEmpty()) continue;
        Folders.push_back(ResolveProjectPath(Dir, Expanded.toStdString()));
    }
    return Folders;
}

std::vector<std::string> ParseLazarusGroupFile(const std::string& Content) {
    std::vector<std::string> Targets;
    // Given bytes, the reader works out the encoding itself; no positions in the text are needed
    // here, unlike in ParseDocument.
    QXmlStreamReader Reader(QByteArray::fromStdString(Content));
    QStringList Path;
    while (!Reader.atEnd()) {
        switch (Reader.readNext()) {
            case QXmlStreamReader::StartElement:
                if (Path == QStringList{"CONFIG", "ProjectGroup", "Targets"} && Reader.name().startsWith(u"Target"))
                    Targets.push_back(Reader.attributes().value("FileName").toString().toStdString());
                Path.push_back(Reader.name().toString());
                break;
            case QXmlStreamReader::EndElement:
                Path.pop_back();
                break;
            case QXmlStreamReader::DTD:
                Reader.raiseError("a document type declaration");
                break;
            default:
                break;
        }
    }
    // Targets read before the error are discarded too, so a broken file gives an empty list, the
    // same as a group without targets.
    if (Reader.hasError()) Targets.clear();
    return Targets;
}
