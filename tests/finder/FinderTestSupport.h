#pragma once
// What the finder's tests share: a temporary folder tree as the disk, and
// search dialogs opened to their tests, among them a unit finder whose search
// a test sets through the dialog's own overridable operations.
#include "finder/uUnitFinder.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TTempTree {
public:
    TTempTree();
    ~TTempTree();
    TTempTree(const TTempTree&) = delete;
    TTempTree& operator=(const TTempTree&) = delete;

    // The root, ending in '/'.
    const std::string& Root() const { return FRoot; }
    std::string operator/(const std::string& Name) const { return FRoot + Name; }
    // Creates the file and the folders on the way; answers its full name.
    std::string File(const std::string& Name, const std::string& Content = "") const;
    // Creates the folder; answers its full name with a trailing '/'.
    std::string Dir(const std::string& Name) const;
    void Link(const std::string& Target, const std::string& Name) const;

private:
    std::string FRoot;
};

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
    explicit TScanReaders(int Count) { TVintrelsThread::Readers = Count; }
    ~TScanReaders() { TVintrelsThread::Readers = -1; }
};

// A registry file of the test's own, for tests that create no dialog while
// another one scans.
void UseRegistryIn(const TTempTree& Tree);

// Runs a whole scan and answers the catalogue.
TEntries ScanEntries(TFinderSetup Setup);

// Message boxes the scan thread showed: (caption, text); answered with OK.
struct TMessageBoxes {
    TMessageBoxes();
    ~TMessageBoxes();
    std::vector<std::pair<std::string, std::string>> Shown;
};
