#include "tools/tolvane/TolvaneSearch.h"

#include "finder/uProjectFinder.h"
#include "finder/uUnitFinder.h"
#include "host/ui/DefaultOptions.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <optional>

namespace {

// A search dialog that is never shown: its scan runs as the dialog's does, and
// it keeps no window size.
template <class TDialog>
class THiddenSearch : public TDialog {
public:
    explicit THiddenSearch(std::optional<std::string> Extensions)
        : TDialog(nullptr), FExtensions(std::move(Extensions)) {}

    void BeforeDestruction() override { this->StopScan(); }

    // Waits for the scan's end, running its calls for the main thread meanwhile.
    void WaitForScan() {
        if (this->FScanThread) this->FScanThread->WaitFor();
    }

    // The file the dialog gives for Name typed and OK clicked: the first entry
    // that begins with Name, else the first that holds it; empty when none does.
    std::string ChosenPath(const std::string& Name) {
        this->FChosenPaths.Clear();
        this->edUnitName->SetText(Name);  // the list follows the text, as it does when typed
        this->btnOKClick(nullptr);
        return this->FChosenPaths.Count() > 0 ? this->FChosenPaths[0] : std::string();
    }

    // Every file found under the name the dialog gives for Name, the one it
    // gives first, then the ones that one shadows; empty when none is given.
    std::vector<std::string> EveryPath(const std::string& Name) {
        const std::string Path = ChosenPath(Name);
        if (Path.empty()) return {};
        // OK stopped the scan: the catalogue no longer grows.
        const int Entry = this->FCatalogue->IndexOf(this->lbUnits->Items(this->lbUnits->SelectedItems().front()));
        return Entry < 0 ? std::vector<std::string>{Path} : this->FCatalogue->UnitPaths(Entry);
    }

    // The folders the scan searches: the stored ones unless ScanDirectories replaced them.
    std::vector<std::string> SearchDirs() {
        TStringList List;
        this->GetSearchDirs(List);
        std::vector<std::string> Dirs;
        for (int I = 0; I < List.Count(); ++I) Dirs.push_back(List[I]);
        return Dirs;
    }

    // Scans again, over Comma text directories instead of the stored ones.
    void ScanDirectories(const std::string& Comma) {
        this->StopScan();
        this->FProjectSearchPath = Comma;
        this->StartScan();
    }

protected:
    void GetExtensions(TStringList& List) override {
        if (FExtensions)
            List.SetCommaText(*FExtensions);
        else
            TDialog::GetExtensions(List);
    }

private:
    std::optional<std::string> FExtensions;
};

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
    // Where nobody has set a path, the one the IDE would start with; for this run only.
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
