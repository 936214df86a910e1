#pragma once
// find-unit and find-project: the IDE's own search dialogs, never shown. Each
// runs its scan to the end and is then given each name as typed text, and OK.
#include "finder/DeclarationIndex.h"
#include "finder/uUnitFinder.h"
#include "platform/rtl/Classes.h"
#include "tools/tolvane/TolvaneArgs.h"
#include "tools/tolvane/TolvaneSession.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

    // Scans again, the catalogue starting anew (what is found shows as it is found).
    void Rescan() {
        this->StopScan();
        this->StartScan();
    }

    // Up to Limit entries that hold Text, in the list's order, each with its full path.
    // Any thread; the catalogue is read as far as the scan has filled it.
    std::vector<std::pair<std::string, std::string>> Matching(const std::string& Text, int Limit) {
        std::vector<std::pair<std::string, std::string>> Found;
        TCriticalSectionLock Lock(this->FCatalogueLock);
        // The last filter's matches, which a query typed on from it narrows.
        this->FCatalogue->Filter(Text, FMatching);
        for (int Row = 0; Row < FMatching.Count() && Row < Limit; ++Row) {
            const int Entry = int(FMatching.Entry(Row));
            Found.emplace_back(std::string(this->FCatalogue->UnitName(Entry)), this->FCatalogue->UnitPath(Entry));
        }
        return Found;
    }

    // The file of the first entry named FileName (any letter case) that the scan found, "" when none.
    std::string PathOf(const std::string& FileName) {
        TCriticalSectionLock Lock(this->FCatalogueLock);
        const int Entry = this->FCatalogue->IndexOf(FileName);
        return Entry < 0 ? std::string() : this->FCatalogue->UnitPath(Entry);
    }

    // What Find Unit selects for Name typed: the first entry that begins with it, else the first
    // that holds it; "" when none does.
    std::string ChosenFor(const std::string& Name) {
        TCriticalSectionLock Lock(this->FCatalogueLock);
        TMatches Matches;
        this->FCatalogue->Filter(Name, Matches);
        const int Row = ChosenRow(Matches, Name);
        return Row < 0 ? std::string() : this->FCatalogue->UnitPath(int(Matches.Entry(Row)));
    }

    bool Scanning() const { return this->FScanThread && !this->FScanThread->Finished(); }

    // The catalogue's units, each name once with the file that wins for it, in the order
    // found, which is the compiler's order of the folders.
    std::vector<TIndexedUnit> Units() {
        std::vector<TIndexedUnit> Result;
        std::set<std::string> Seen;
        for (int Entry = 0; Entry < this->FCatalogue->Count(); ++Entry) {
            const std::string Name = ChangeFileExt(std::string(this->FCatalogue->UnitName(Entry)), "");
            if (Seen.insert(UpperCase(Name)).second) Result.push_back({Name, this->FCatalogue->UnitPath(Entry)});
        }
        return Result;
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
    TMatches FMatching;  // guarded by the catalogue lock
};

int RunFindUnit(TSession& Session, const TArgs& Args);
// The files a unit may be, for the declaration index: Pascal units alone.
inline constexpr const char* DeclarationExtensions = ".pas,.pp";
// Builds Index over the units Find Unit finds (with --library-path, --browsing-path and
// --project as find-unit takes them); false when the project cannot be opened, which was reported.
bool IndexTheSearchPath(TSession& Session, const TArgs& Args, TDeclarationIndex& Index);
int RunFindDeclaration(TSession& Session, const TArgs& Args);
int RunFindProject(TSession& Session, const TArgs& Args);
