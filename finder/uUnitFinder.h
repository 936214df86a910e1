#pragma once
// The unit finder: the Find Unit dialog and the base of the other search
// dialogs, with its catalogue and the background scan that fills it.
//
// Subclasses change the dialog through the eight overridable operations and
// by adding controls to the layouts (MainLayout, ButtonLayout).
#include "finder/UnitCatalogue.h"
#include "finder/UnitScan.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SyncObjs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

class QBoxLayout;
class TCatalogueList;
class TFrmUnitFinder;
namespace Ui {
class TFrmUnitFinder;
}

// Fills its dialog's catalogue: the active project's modules, then the search
// directories, then the extra entries; at the end it refreshes the list and
// restores the caption. Runs on a thread of its own and reaches the dialog's
// window only through synchronized calls; a failure is shown in a message box
// by the thread itself.
class TVintrelsThread : public TThread, private TUnitScan {
public:
    // Created suspended; the dialog starts it.
    explicit TVintrelsThread(TFrmUnitFinder& Finder) : TThread(true), FFinder(Finder) {}
    ~TVintrelsThread() override;

    bool Terminated() const override { return TThread::Terminated(); }

protected:
    void Execute() override;

private:
    void Run();
    // Answers false when a stop request ended it.
    bool AddProjectModules(const TStringList& Extensions);
    void AddEntry(std::string_view FileName, std::string_view Dir) override;

    TFrmUnitFinder& FFinder;
};

class TFrmUnitFinder : public TForm {
public:
    explicit TFrmUnitFinder(TComponent* Owner);
    ~TFrmUnitFinder() override;
    std::string ClassName() const override { return "TFrmUnitFinder"; }

    // LoadSize, then the first scan, once the most derived dialog is complete.
    // A subclass with initialisation of its own runs LoadSize, its own, then StartScan.
    void AfterConstruction() override;
    // StopScan, then SaveSize.
    void BeforeDestruction() override;

    // The full paths of the entries selected when OK was clicked, in list order.
    const TStringList& ChosenPaths() const { return FChosenPaths; }

    TEdit* edUnitName = nullptr;
    TButton* btnOK = nullptr;
    TButton* btnCancel = nullptr;
    TListBox* lbUnits = nullptr;
    TEdit* lblFullPath = nullptr;

protected:
    friend class TVintrelsThread;

    // The eight overridable operations. Those marked so run on the scan thread.
    virtual std::string GetCaption();
    virtual void GetExtensions(TStringList& List);  // scan thread
    virtual void GetSearchDirs(TStringList& List);  // scan thread
    virtual bool SearchSubDirs();                   // scan thread
    virtual bool UseBrowsingPath();                 // scan thread
    virtual bool AcceptFreeText();
    virtual bool KeepExtension();    // scan thread
    virtual void AddExtraEntries();  // scan thread

    // Any thread; takes the catalogue lock for the one insertion.
    void AddEntry(std::string_view FileName, std::string_view Dir);
    // Scan thread, at the end: puts the files added last in order, which the
    // list's next read would otherwise do on the main thread.
    void SettleCatalogue();
    void StartScan();
    // Asks the scan to stop and waits for it, running its synchronized calls meanwhile.
    void StopScan();
    // The user-interface thread's end of a scan.
    void RefreshList();
    void RestoreCaption();

    void FilterList(const std::string& Text);
    void UpdateList(const std::string& Text);
    void SetEditText(const std::string& Text);
    void ShowFullPath();
    void UpdateOKButton();
    void LoadSize();
    void SaveSize();
    void WMSizing(TWMSizing& Message) override;

    virtual void btnOKClick(TObject* Sender);
    void edUnitNameChange(TObject* Sender);
    void edUnitNameKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void lbUnitsClick(TObject* Sender);
    void lbUnitsDblClick(TObject* Sender);
    void FormResize(TObject* Sender);
    void lblFullPathEnter(TObject* Sender);

    // Where a subclass adds its controls: the column of rows from the edit down
    // to the buttons, and the row of buttons (OK and Cancel at its right end).
    QBoxLayout* MainLayout() const;
    QBoxLayout* ButtonLayout() const;

    // The catalogue of names and full paths, guarded by FCatalogueLock while a
    // scan thread may exist. StartScan gives each scan a new catalogue; the
    // list box's items keep the one they were taken from.
    TCriticalSection FCatalogueLock;
    std::shared_ptr<TUnitCatalogue> FCatalogue;
    std::unique_ptr<TVintrelsThread> FScanThread;
    bool FAutoComplete = false;
    TStringList FChosenPaths;
    std::string FIDERoot;

private:
    void SetUnitDirPackages(const std::string& UnitDir, const std::string& Packages);  // scan thread

    std::unique_ptr<Ui::TFrmUnitFinder> FLayout;
    std::unique_ptr<TCatalogueList> FListItems;
};
