/*
 * Carries out add-unit and rename-unit by opening the named file in the host IDE and letting the
 * IDE's own helpers change it. Each command first checks its arguments, names and files, then
 * opens the file, tells the session its subject, runs the helper and saves through SaveModified.
 * Problems go to the session's report, whose exit code is the command's answer. add-unit learns
 * what the helper did by watching the editor's text changes; rename-unit learns it from the
 * module's file name and the message view. The two question lists join the helpers' dialogs to the
 * flags that answer them.
 */
#include "tools/tolvane/TolvaneEdit.h"

#include "editing/uAddUnitHelper.h"
#include "editing/uRenameUnitHelper.h"
#include "finder/DeclarationIndex.h"
#include "host/model/LineEnds.h"
#include "host/model/Module.h"
#include "host/model/SourceEditor.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"
#include "scanning/uUsesParser.h"
#include "tools/tolvane/TolvaneSearch.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// Indexed by the section number given to AddUnitToUses: 0 is the interface part, 1 the
// implementation part, 2 the single clause of a program. The order must stay in step with those
// numbers.
const char* const SectionNames[] = {"interface uses clause", "implementation uses clause", "uses clause"};

// What the worker did to the buffer during one call.
class TChangeRecorder {
public:
    // The observer holds this object's address, which is why copying is deleted below: a copy
    // would share FId and remove the observer a second time.
    explicit TChangeRecorder(TEditText& Text) : FText(Text) {
        FId = FText.AddObserver([this](const TTextChange& Change) { FChanges.push_back(Change); });
    }
    // Touches the text again, so the TEditText must outlive the recorder.
    ~TChangeRecorder() { FText.RemoveObserver(FId); }
    TChangeRecorder(const TChangeRecorder&) = delete;
    TChangeRecorder& operator=(const TChangeRecorder&) = delete;

    // A reference to the live list: Clear and later edits show through it.
    const std::vector<TTextChange>& Changes() const { return FChanges; }
    void Clear() { FChanges.clear(); }

private:
    TEditText& FText;
    int FId;
    std::vector<TTextChange> FChanges;
};

// The 1-based line and column of Offset, lines counted as the editor counts them.
std::pair<int, int> LineAndColumn(const std::string& Text, int Offset) {
    const std::vector<int> Starts = LineStarts(Text);
    const int Line = LineOfOffset(Starts, Offset);
    return {Line + 1, Offset - Starts[size_t(Line)] + 1};
}

// No value means that neither flag was given, which is different from a No. No may be null for a
// question that has no flag to refuse it.
std::optional<int> YesNoFlag(const TArgs& Args, const char* Yes, const char* No) {
    if (Args.Has(Yes)) return IDYES;
    if (No && Args.Has(No)) return IDNO;
    return std::nullopt;
}

// The unit that declares Identifier, other than File's own: the only one, or the one chosen on
// the terminal; none, reported, when no unit or several and no terminal do.
std::optional<std::string> UnitDeclaring(TSession& Session, const TArgs& Args, const std::string& File,
                                         const std::string& Identifier) {
    TDeclarationIndex Index;
    if (!IndexTheSearchPath(Session, Args, Index)) return std::nullopt;
    std::vector<std::string> Units;
    // The bare unit name, "Main" for /src/Main.pas, to leave the file's own unit out of the
    // candidates.
    const std::string Own = ChangeFileExt(ExtractFileName(File), "");
    // Keeps the order of the hits and merges names that differ only in letter case, so a unit with
    // several hits is offered once and does not make the choice look ambiguous.
    for (const TDeclarationHit& Hit : Index.Find(Identifier))
        if (!SameText(Hit.Unit, Own) &&
            std::none_of(Units.begin(), Units.end(), [&](const std::string& U) { return SameText(U, Hit.Unit); }))
            Units.push_back(Hit.Unit);
    TReport& Report = Session.Report();
    if (Units.empty()) {
        Report.Problem(File, Identifier + " is declared in no unit on the search path; nothing changed", ExitRefused);
        return std::nullopt;
    }
    if (Units.size() == 1) return Units.front();
    std::string List;
    for (const std::string& Unit : Units) List += (List.empty() ? "" : ", ") + Unit;
    if (!Session.Interactive()) {
        Report.Problem(File,
                       Identifier + " is declared in " + List +
                           "; nothing changed: name the unit (tolvane add-unit FILE UNIT) or run on a terminal",
                       ExitRefused);
        return std::nullopt;
    }
    // The choice is shown on stderr, which keeps stdout for the results.
    std::fprintf(stderr, "%s is declared in:\n", Identifier.c_str());
    for (size_t I = 0; I < Units.size(); ++I) std::fprintf(stderr, "  %zu  %s\n", I + 1, Units[I].c_str());
    std::fprintf(stderr, "Add which (1-%zu, Enter: 1, anything else: none)? ", Units.size());
    char Line[64] = "";
    if (!std::fgets(Line, sizeof Line, stdin)) Line[0] = 0;
    const std::string Answer = Trim(Line);
    // Text that is no number becomes 0 and fails the range check. With three units, "2" takes
    // Units[1], while "4" or "x" cancels.
    const int Chosen = Answer.empty() ? 1 : StrToIntDef(Answer, 0);
    if (Chosen >= 1 && size_t(Chosen) <= Units.size()) return Units[size_t(Chosen - 1)];
    Report.Problem(File, "Cancelled; nothing changed", ExitRefused);
    return std::nullopt;
}

}  // namespace

// Both rules carry the same title and differ in their buttons. The first takes its answer from
// --move or --no-move; the second is answered No whatever the flags say.
std::vector<TQuestionRule> AddUnitQuestions(const TArgs& Args) {
    return {
        {"Add Unit", MB_YESNOCANCEL, YesNoFlag(Args, "--move", "--no-move"), IDNO,
         "Not moved; --move moves it to the interface part."},
        // Nothing to copy the name to: the refusal is told instead.
        {"Add Unit", MB_YESNO, IDNO, IDNO, ""},
    };
}

// One --yes agrees to both questions, the deletion and the correction of references. There is no
// flag for No, hence the null.
std::vector<TQuestionRule> RenameUnitQuestions(const TArgs& Args) {
    return {
        {"Rename Unit", MB_YESNOCANCEL, YesNoFlag(Args, "--yes", nullptr), IDNO, "Kept; --yes deletes it."},
        {"Rename Unit", MB_YESNO, YesNoFlag(Args, "--yes", nullptr), IDNO,
         "References not corrected; --yes corrects them."},
    };
}

int RunAddUnit(TSession& Session, const TArgs& Args) {
    Args.Exclusive("--interface", "--implementation");
    Args.Exclusive("--move", "--no-move");
    const bool ForIdentifier = Args.Has("--for");
    // An EUsage thrown here is caught by TolvaneRunIDECommand, which reports it and, unless the
    // output is JSON, prints the command's usage line.
    if (ForIdentifier && Args.Positional().size() != 1) throw EUsage("with --for, the file alone is needed");
    if (!ForIdentifier && Args.Positional().size() < 2) throw EUsage("a file and at least one unit name are needed");
    const std::string File = Args.Positional()[0];
    std::vector<std::string> Units(Args.Positional().begin() + 1, Args.Positional().end());
    TReport& Report = Session.Report();
    if (!Session.CheckInputFile(File, true)) return Report.ExitCode();
    // The IDE's rule for the command: a unit or a program file.
    if (!IsUnitFileName(File) && !IsProgramFileName(File)) {
        Report.Problem(File, "units are added to .pas, .pp, .dpr and .lpr files only", ExitBadInput);
        return Report.ExitCode();
    }
    if (ForIdentifier) {
        const std::optional<std::string> Unit = UnitDeclaring(Session, Args, File, Args.Value("--for"));
        if (!Unit) return Report.ExitCode();
        Units = {*Unit};
    }
    // Each bad name is reported before the command gives up, so one run tells them all, and a
    // single bad name keeps the good ones from being added too.
    for (const std::string& Unit : Units)
        if (!IsUnitName(Unit)) Report.Problem(File, "'" + Unit + "' is not a unit name; nothing changed", ExitBadInput);
    if (Report.ExitCode() != ExitDone) return Report.ExitCode();

    THostIDE& IDE = Session.IDE();
    if (!IDE.OpenFile(File)) {
        Report.Problem(File, "cannot be opened", ExitBadInput);
        return Report.ExitCode();
    }
    InterfacePtr<TModule> Module = IDE.FindOpenModule(File);
    TSourceEditor& Editor = Module->SourceEditor();
    const std::string EditorFile = Editor.GetFileName();
    Session.SetSubject(EditorFile);

    TAddUnitHelper Helper;
    int Section = Helper.GetDefaultSection();
    // Where the identifier is used first: the interface part's clause when it is used there.
    if (ForIdentifier && Section != 2) {
        // A first use in the implementation part gives 1. A use in the interface part gives 0, and
        // so does an identifier the file does not use at all, where FirstUseOf answers a negative
        // offset.
        const std::string Text = Editor.Text();
        const int32_t Use = FirstUseOf(Text, Args.Value("--for"));
        Section = Use >= 0 && !IsInInterfacePart(Text, Use) ? 1 : 0;
    }
    // Exclusive has ruled out both flags together, so the order of the two tests does not matter.
    // A flag given here overrides the section found above, except in a program.
    std::string SectionFlag;
    if (Args.Has("--interface")) SectionFlag = "--interface";
    if (Args.Has("--implementation")) SectionFlag = "--implementation";
    // As in the IDE, whose picker offers a program no choice of clause.
    if (!SectionFlag.empty() && Section == 2)
        Report.Note(EditorFile, SectionFlag + " ignored: a program has one uses clause");
    else if (!SectionFlag.empty())
        Section = SectionFlag == "--interface" ? 0 : 1;

    // Told once they are on disk: a failed save adds nothing.
    std::vector<TResultLine> Added;
    // One recorder serves the whole loop; clearing it before each unit makes Changes tell of that
    // unit alone.
    TChangeRecorder Recorder(Editor.EditText());
    for (const std::string& Given : Units) {
        Recorder.Clear();
        const std::string Unit = CompilerSpelling(Given);
        try {
            Helper.AddUnitToUses(Unit, Section);
        } catch (const EAbort&) {
            Report.Problem(EditorFile, "Cancelled; " + Unit + " and the units after it are not added", ExitRefused);
            // Leaves the loop and not the function: units added before this one are still saved
            // and reported below.
            break;
        } catch (const EUsesClauseErrors& E) {
            // As in the IDE, the command ends at the unit it could not add.
            Report.Problem(EditorFile, E.Message(), ExitRefused);
            break;
        }
        const std::vector<TTextChange>& Changes = Recorder.Changes();
        // Refused by a question's answer, which was told.
        if (Changes.empty() || Changes.back().InsertedLength == 0) continue;
        // The last change is the one whose position still fits the text as it stands now; an
        // earlier position may have been shifted by the edits after it.
        const TTextChange& Inserted = Changes.back();
        const std::string Text = Editor.Text();
        // Points the result at the name and not at the separator before it: if ", Foo" went in at
        // 40, the name is found at 2 and the place is offset 42. When the name is not found as
        // spelled, the start of the insertion serves.
        const size_t At = Text.substr(size_t(Inserted.Pos), size_t(Inserted.InsertedLength)).rfind(Unit);
        const auto [Line, Column] = LineAndColumn(Text, Inserted.Pos + int(At == std::string::npos ? 0 : At));
        // More than one change during the call is told as a move, a single one as an addition.
        Added.push_back({EditorFile, Line, Column,
                         std::string(Changes.size() > 1 ? "Moved " : "Added ") + Unit + " to the " +
                             SectionNames[Section] +
                             (Unit == Given ? "" : " (as the compiler finds it, not " + Given + ")")});
    }
    // Compared with ExitBadInput and not with ExitDone, since a code left by a unit refused in the
    // loop would not explain why the save failed.
    if (!Session.SaveModified()) {
        // The reason was told where the save failed.
        if (Report.ExitCode() < ExitBadInput) Report.Problem(EditorFile, "not saved", ExitBadInput);
        return Report.ExitCode();
    }
    for (TResultLine& Line : Added) Report.Result(std::move(Line));
    return Report.ExitCode();
}

int RunRenameUnit(TSession& Session, const TArgs& Args) {
    Args.Exclusive("--project", "--group");
    if (Args.Positional().size() != 2) throw EUsage("a file and the new name are needed");
    TReport& Report = Session.Report();
    // Made a full path at once, because it is compared with the module's own file name after the
    // rename.
    const std::string File = ExpandFileName(Args.Positional()[0]);
    // The name typed is the unit's, less the unit's own extension: `Core.Utils` is a dotted name.
    const std::string Typed = Args.Positional()[1];
    const std::string TypedName = ExtractFileName(Typed);
    // For /src/Old.pas, "New.pas" has the file's extension and gives the unit New in /src/New.pas.
    // "Core.Utils" ends in ".Utils", which is not ".pas", so the whole of it is the name and the
    // file is /src/Core.Utils.pas.
    const bool Extended = SameText(ExtractFileExt(TypedName), ExtractFileExt(File));
    const std::string NewName = Extended ? ChangeFileExt(TypedName, "") : TypedName;
    // A name without a slash stays in the file's folder. One with a relative folder, such as
    // "sub/New", is resolved against the working directory and not against the file's folder.
    const std::string Folder = Typed.find('/') == std::string::npos ? ExtractFileDir(File) : ExtractFileDir(Typed);
    const std::string NewFile =
        ExpandFileName(IncludeTrailingPathDelimiter(Folder) + TypedName + (Extended ? "" : ExtractFileExt(File)));

    if (!Session.CheckInputFile(File, false)) return Report.ExitCode();
    // The IDE's rule for the command: a unit.
    if (!IsUnitFileName(File)) {
        Report.Problem(File, "only units (.pas, .pp) are renamed", ExitBadInput);
        return Report.ExitCode();
    }
    if (!IsUnitName(NewName)) {
        Report.Problem(File, "'" + NewName + "' is not a unit name; nothing changed", ExitRefused);
        return Report.ExitCode();
    }
    // As the IDE tells files apart: by identity, so a letter case is another file where the file
    // system tells cases apart.
    if (SameFile(NewFile, File)) {
        Report.Problem(File, "already has that name; nothing changed", ExitRefused);
        return Report.ExitCode();
    }
    if (FileExists(NewFile) || DirectoryExists(NewFile)) {
        Report.Problem(NewFile, "exists already; nothing changed", ExitRefused);
        return Report.ExitCode();
    }
    // Both folders matter when the new name lies elsewhere: one receives the new file, the other
    // loses the old one.
    if (access(ExtractFileDir(NewFile).c_str(), W_OK) != 0 || access(ExtractFileDir(File).c_str(), W_OK) != 0) {
        Report.Problem(NewFile, "cannot be written in its folder; nothing changed", ExitBadInput);
        return Report.ExitCode();
    }

    // At most one of the two flags is present after the Exclusive check; with neither, Project is
    // empty and no project is opened.
    const std::string Project = Args.Has("--group") ? Args.Value("--group") : Args.Value("--project");
    if (!Project.empty()) {
        if (!Session.CheckInputFile(Project, true) || !Session.OpenProject(Project)) return Report.ExitCode();
        // The rename cannot be taken back once the question comes: it must have its answer before.
        if (!Args.Has("--yes") && !Session.Interactive()) {
            Report.Problem(Project, "correcting its references to the unit needs --yes; nothing changed", ExitRefused);
            return Report.ExitCode();
        }
    }

    THostIDE& IDE = Session.IDE();
    if (!IDE.OpenFile(File)) {
        Report.Problem(File, "cannot be opened", ExitBadInput);
        return Report.ExitCode();
    }
    Session.SetSubject(File);
    // The helper is given only the module, so the new name has to be in the session before Run.
    Session.SetSaveAsName(NewFile);
    InterfacePtr<IOTAModule> Module = IDE.CurrentModule();
    try {
        TRenameUnitHelper Helper(Module);
        Helper.Run();
    } catch (const EAbort&) {
        // Does not return: whether the module already bears the new name decides below. A cancel
        // after the rename still has its changes saved and its messages reported.
        Report.Problem(File, "Cancelled", ExitRefused);
    }
    if (Module->GetFileName() == File) {
        // Adds a reason only when none was told, so a cancel is not reported twice.
        if (Report.ExitCode() == ExitDone) Report.Problem(File, "not renamed", ExitRefused);
        return Report.ExitCode();
    }
    // The replacements are the results; a line without a place is a file the scan could not read.
    for (const TToolMessage& Message : IDE.MessageView().Messages())
        if (Message.Line > 0)
            Report.Result({Message.FileName, Message.Line, Message.Column, Message.Message});
        else
            Report.Problem(Message.FileName, Message.Message, ExitBadInput);
    if (!Session.SaveModified()) Report.Problem(File, "not every changed file could be saved", ExitBadInput);
    return Report.ExitCode();
}
