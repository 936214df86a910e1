/*
 * Answers searches for units, projects and declarations by running the finder dialogs hidden and
 * putting what they find into the session's report. The two file searches create a dialog, let its
 * scan finish and then ask it for one name after another. The declaration search uses the dialog's
 * scan only to collect units, indexes them once and looks the names up in that index. Path flags
 * and the project must be in place before the dialog is created, since they decide which folders
 * it scans. Misses and failures raise the report's exit code, which the commands return at the
 * end.
 */
#include "tools/tolvane/TolvaneSearch.h"

#include "finder/DeclarationIndex.h"
#include "finder/uProjectFinder.h"
#include "host/ui/DefaultOptions.h"
#include "host/ui/InstalledCompiler.h"
#include "platform/rtl/SysUtils.h"
#include "tools/tolvane/TolvaneFindUnit.h"

#include <algorithm>
#include <optional>
#include <set>

namespace {

// With All, every file of each name found, else the one that wins.
template <class TDialog>
int Report(TSession& Session, THiddenSearch<TDialog>& Search, const std::vector<std::string>& Names, bool All) {
    // Asking for a name clicks OK, which stops the scan, so a name asked for before the end could
    // be missed although its file exists.
    Search.WaitForScan();
    for (const std::string& Name : Names) {
        std::vector<std::string> Paths =
            All ? Search.EveryPath(Name) : std::vector<std::string>{Search.ChosenPath(Name)};
        // A miss has two forms: EveryPath gives an empty list, ChosenPath an empty string that
        // makes a list of one. The list is tested first because front() needs an element.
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
    // The highest code wins: with two names, one found and one not, the found path is still told
    // and the result is 1.
    return Session.Report().ExitCode();
}

void NeedNames(const TArgs& Args) {
    if (Args.Positional().empty()) throw EUsage("no name to look for");
}

// The IDE's paths where nobody set one, and those the flags give, for this run only.
bool SetSearchPaths(TSession& Session, const TArgs& Args) {
    THostIDE& IDE = Session.IDE();
    // Where nobody has set a path, the one the IDE would start with; for this run only. Finding those
    // reads the settings and lists folders, for nothing when the flags give both paths.
    if (!Args.Has("--library-path") || !Args.Has("--browsing-path"))
        for (const auto& [Name, Value] : MissingEnvironmentOptions(IDE)) IDE.OverrideEnvironmentOption(Name, Value);
    // The flags come after the defaults: with only one of them given, the defaults are still
    // looked up and may hold a value for the same option, which the flag has to replace.
    if (Args.Has("--library-path")) IDE.OverrideEnvironmentOption("LibraryPath", Args.Value("--library-path"));
    if (Args.Has("--browsing-path")) IDE.OverrideEnvironmentOption("BrowsingPath", Args.Value("--browsing-path"));
    return !Args.Has("--project") || Session.OpenProject(Args.Value("--project"));
}

}  // namespace

int RunFindUnit(TSession& Session, const TArgs& Args) {
    NeedNames(Args);
    if (!SetSearchPaths(Session, Args)) return ExitBadInput;
    // This search returns before any dialog is made, so the note on --explain below is told only
    // when the dialog does the work.
    if (Args.Has("--compiler"))
        return ReportCompilerUnits(Session.Report(), Args, [&Session](const TFpcTarget& Target) {
            return CompileSearch(Session.IDE(), Target);
        });
    if (Args.Has("--explain")) Session.Report().Note("", "--explain applies with --compiler only");
    auto Search = TForm::Create<THiddenSearch<TFrmUnitFinder>>(GivenExtensions(Args));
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
    // Checked after the loop, so that each bad folder is told in one run; a single bad one stops
    // the command even when the others exist.
    if (Session.Report().ExitCode() != ExitDone) return Session.Report().ExitCode();
    // No extensions are passed, which leaves the dialog's own list in use.
    auto Search = TForm::Create<THiddenSearch<TFrmProjectFinder>>(std::nullopt);
    if (Dirs.Count() > 0) {
        Search->ScanDirectories(Dirs.CommaText());
    } else {
        // Without --path one existing folder is enough to go on; the problem is told only when
        // none exists.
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

bool IndexTheSearchPath(TSession& Session, const TArgs& Args, TDeclarationIndex& Index) {
    if (!SetSearchPaths(Session, Args)) return false;
    auto Search = TForm::Create<THiddenSearch<TFrmUnitFinder>>(std::string(DeclarationExtensions));
    // Units() reads the catalogue without taking its lock, so the scan has to be over first.
    Search->WaitForScan();
    TDeclarationIndex::TOptions Options;
    Options.IncludePath = Search->SearchDirs();
    // Units() gives each name once, with the file that wins, so declarations in a shadowed file of
    // the same name are not indexed.
    Index.Build(Search->Units(), Options);
    return true;
}

int RunFindDeclaration(TSession& Session, const TArgs& Args) {
    NeedNames(Args);
    TDeclarationIndex Index;
    if (!IndexTheSearchPath(Session, Args, Index)) return ExitBadInput;
    for (const std::string& Name : Args.Positional()) {
        std::vector<TDeclarationHit> Hits = Index.Find(Name);
        // No continue is needed: with no hits the resize is skipped and the loop below does
        // nothing.
        if (Hits.empty()) Session.Report().NameProblem(Name, "declared in no unit on the search path", ExitRefused);
        if (!Args.Has("--all") && Hits.size() > 1) Hits.resize(1);
        for (const TDeclarationHit& Hit : Hits) {
            TResultLine Line;
            Line.File = Hit.File;
            Line.Line = Hit.Line;
            Line.Column = Hit.Column;
            // For a hit on Foo in unit Bar the text is the kind's name followed by "Foo in Bar",
            // with " (conditional)" added where the hit is marked so.
            Line.Message = std::string(DeclarationKindName(Hit.Kind)) + " " + Hit.Name + " in " + Hit.Unit +
                           (Hit.Conditional ? " (conditional)" : "");
            Session.Report().Result(std::move(Line));
        }
    }
    return Session.Report().ExitCode();
}
