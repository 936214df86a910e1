#pragma once
// What the finder's tests share: search dialogs opened to their tests, among
// them a unit finder whose search a test sets through the dialog's own
// overridable operations.
#include "finder/uUnitFinder.h"
#include "tests/support/PrivateRegistry.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Where a test stops or breaks the scan: it runs on the scan thread inside
// the operation it names.
enum class TScanPoint { SearchDirs, SubDirs, Extensions, Keep, ExtraEntries };

struct TFinderSetup {
    std::optional<std::vector<std::string>> Dirs;        // none: the dialog's own GetSearchDirs
    std::optional<std::vector<std::string>> Extensions;  // none: the dialog's own GetExtensions
    bool SubDirs = false;
    bool Keep = true;
    std::function<void(TScanPoint)> OnScan;
};

// (display name, full path) in catalogue order.
using TEntries = std::vector<std::pair<std::string, std::string>>;

// A search dialog class opened to its tests: its scan and its catalogue.
template <class TDialog>
class TInspected : public TDialog {
public:
    using TDialog::TDialog;

    // Waits for the scan to end by itself, running its synchronized calls.
    void WaitForScan() {
        if (this->FScanThread) this->FScanThread->WaitFor();
    }
    TEntries Entries() {
        TCriticalSectionLock Lock(this->FCatalogueLock);
        TEntries Result;
        for (int Entry : this->FCatalogue->SortedEntries())
            Result.emplace_back(std::string(this->FCatalogue->UnitName(Entry)), this->FCatalogue->UnitPath(Entry));
        return Result;
    }
    TEntries EntriesAsAdded() {
        TCriticalSectionLock Lock(this->FCatalogueLock);
        TEntries Result;
        for (int Entry = 0; Entry < this->FCatalogue->Count(); ++Entry)
            Result.emplace_back(std::string(this->FCatalogue->UnitName(Entry)), this->FCatalogue->UnitPath(Entry));
        return Result;
    }
};

class TTestFinder : public TInspected<TFrmUnitFinder> {
public:
    explicit TTestFinder(TFinderSetup Setup) : TInspected(nullptr), FSetup(std::move(Setup)) {}
    std::string ClassName() const override { return FClassName; }

    // From the scan thread: the stop request StopScan would make.
    void RequestStop() { FScanThread->Terminate(); }
    bool Scanning() const { return FScanThread != nullptr; }

    using TFrmUnitFinder::AddEntry;
    using TFrmUnitFinder::FilterList;
    using TFrmUnitFinder::StartScan;
    using TFrmUnitFinder::StopScan;
    using TFrmUnitFinder::UpdateList;
    using TFrmUnitFinder::WMSizing;

    static inline std::string FClassName = "TFrmUnitFinder";

protected:
    void GetSearchDirs(TStringList& List) override;
    bool SearchSubDirs() override;
    void GetExtensions(TStringList& List) override;
    bool KeepExtension() override;
    void AddExtraEntries() override;

private:
    void At(TScanPoint Point) {
        if (FSetup.OnScan) FSetup.OnScan(Point);
    }
    TFinderSetup FSetup;
};

// Scans started while it lives read their folders on that many reader threads.
struct TScanReaders {
    explicit TScanReaders(int Count) { TUnitScan::Readers = Count; }
    ~TScanReaders() { TUnitScan::Readers = -1; }
};

// Runs a whole scan and answers the catalogue.
TEntries ScanEntries(TFinderSetup Setup);
