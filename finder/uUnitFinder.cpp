/*
 * Runs a dialog that finds files by part of their name while a background thread is still
 * gathering them. The thread adds project modules, files from the search folders and extra entries
 * to a catalogue shared under FCatalogueLock, then has the user-interface thread refresh the list.
 * Each change of the typed text filters that catalogue into the list's source, which the list box
 * reads row by row, and a chosen row is turned back into a full path. A new scan starts a new
 * catalogue while the list may still hold the earlier one, so a row's path is looked up by name
 * when the two differ. The scan has to be stopped before the form or its catalogue goes, because
 * the thread calls back into the form.
 */
#include "finder/uUnitFinder.h"

#include "ide/ToolsAPI.h"
#include "ide/uIDEHelpers.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/FileCtrl.h"
#include "platform/vcl/Keys.h"
#include "platform/win/MessageBox.h"
#include "settings/SettingsStore.h"

#include "ui_UnitFinder.h"

#include <algorithm>
#include <map>
#include <optional>

// The list box's items after a filter: matches of one catalogue, in its order,
// each row's entry found when it is shown. Read on the user-interface thread;
// the catalogue may be growing meanwhile.
class TCatalogueList : public TListSource {
public:
    // Keeps a reference to the form's lock, not a lock of its own, so reading a row and adding an
    // entry exclude each other.
    explicit TCatalogueList(TCriticalSection& Lock) : FLock(Lock) {}

    // Called with the lock held.
    void Filter(std::shared_ptr<const TUnitCatalogue> Catalogue, const std::string& Text) {
        // The catalogue and the matches change together: the matches are entry numbers, which mean
        // nothing in another catalogue. Sharing ownership keeps these rows readable after a new
        // scan has replaced the form's catalogue.
        FCatalogue = std::move(Catalogue);
        FCatalogue->Filter(Text, FMatches);
        FText = Text;
        // The compiler's search places and its answers are remembered for one filter only, so the
        // next filter asks again and picks up changed settings.
        FCompiler.reset();
        FTaken.clear();
    }

    // Takes no lock: the rows are fixed by the last filter, and entries the scan adds later do not
    // join them.
    int Count() const override { return FMatches.Count(); }
    std::string Strings(int Index) const override {
        // The name is copied while the lock is held, because an entry added by the scan can move
        // the text buffer that the view points into.
        TCriticalSectionLock Lock(FLock);
        return std::string(FCatalogue->UnitName(int(FMatches.Entry(Index))));
    }
    int IndexOfPrefix(const std::string& Text) const override {
        TCriticalSectionLock Lock(FLock);
        // Before the first filter there is no catalogue, and the answer is -1 as for a text that
        // begins no name.
        return FCatalogue ? FMatches.IndexOfPrefix(Text) : -1;
    }
    // A name found more than once is marked with how often; its tip lists
    // where, the file used first, then the ones it shadows.
    // A row whose file the compiler does not take for the name as typed, but does for the file's
    // spelling of it, is marked with that spelling.
    std::string Mark(int Index) const override {
        // A name found three times gives "×3", one that the compiler takes only in the file's
        // spelling gives "as SysUtils", and a row with both gives "×3 as SysUtils". A row with
        // neither gets an empty mark.
        TCriticalSectionLock Lock(FLock);
        const int Entry = int(FMatches.Entry(Index));
        std::string Mark =
            FCatalogue->Shadows(Entry) ? "\u00D7" + std::to_string(FCatalogue->UnitPaths(Entry).size()) : "";
        const std::string Spelling = CompilerSpelling(Entry);
        if (!Spelling.empty()) Mark += (Mark.empty() ? "as " : " as ") + Spelling;
        return Mark;
    }
    // With the IDE's compiler, the tip names the file the compiler takes where that is not the
    // first one found.
    std::string ToolTip(int Index) const override {
        TCriticalSectionLock Lock(FLock);
        const int Entry = int(FMatches.Entry(Index));
        const std::string Name(FCatalogue->UnitName(Entry));
        const std::string Path = FCatalogue->UnitPath(Entry);
        // Three outcomes are kept apart below: no value when the file is not a unit or there is no
        // compiler to ask, an empty string when the compiler finds no file, and otherwise the path
        // it takes.
        const std::optional<std::string> Taken = IsCompilersUnitFile(Path) ? CompilerTakes(UnitOf(Path)) : std::nullopt;
        const std::string Spelling = CompilerSpelling(Entry);
        std::string Tip;
        const auto Line = [&Tip](const std::string& Text) { Tip += (Tip.empty() ? "" : "\n") + Text; };
        if (!Spelling.empty())
            Line("The compiler takes this file for " + Spelling + ", not for " + UnitOf(FText) + ".");
        // A name found once gets at most a compiler line and a package line, so its tip is often
        // empty. The list of paths is built only for names found more than once.
        if (!FCatalogue->Shadows(Entry)) {
            if (Spelling.empty() && Taken && !SameFileName(*Taken, Path))
                Line("The compiler takes " + (Taken->empty() ? std::string("no file") : *Taken) + " for " +
                     UnitOf(Path) + ".");
            if (const std::string Package = PackageOf(Path); !Package.empty()) Line(Name + " is in package " + Package);
            return Tip;
        }
        const std::vector<std::string> Paths = FCatalogue->UnitPaths(Entry);
        std::string Shadows = Name + " is found " + std::to_string(Paths.size()) + " times; ";
        // Without a compiler's answer the first path counts as the one used. Otherwise the heading
        // says which file the compiler takes, since that can differ from the first one found.
        if (!Taken || SameFileName(*Taken, Paths.front()))
            Shadows += "the first is used, the others are shadowed by it:";
        else if (Taken->empty())
            Shadows += "Find Unit opens the first; the compiler takes none of them:";
        else
            Shadows += "Find Unit opens the first; the compiler takes " + *Taken + ":";
        for (const std::string& Each : Paths) {
            const std::string Package = PackageOf(Each);
            Shadows += "\n" + Each + (Package.empty() ? "" : " (package " + Package + ")");
        }
        Line(Shadows);
        return Tip;
    }
    // Called with the lock held: folders (with their trailing delimiter) to the package they are of.
    void SetPackages(std::map<std::string, std::string> Packages) { FPackages = std::move(Packages); }
    // The full path of the row's entry, looked up by name in Current when the
    // rows come from an earlier scan's catalogue; empty when it has no such name.
    std::string Path(int Row, const TUnitCatalogue& Current) const {
        TCriticalSectionLock Lock(FLock);
        const int Entry = int(FMatches.Entry(Row));
        // Entry numbers hold only within one catalogue, so they are used directly only when both
        // are the same object. The shared pointer keeps the earlier catalogue alive, so a new one
        // cannot turn up at its address.
        if (FCatalogue.get() == &Current) return Current.UnitPath(Entry);
        const int Now = Current.IndexOf(FCatalogue->UnitName(Entry));
        return Now < 0 ? std::string() : Current.UnitPath(Now);
    }

private:
    std::string PackageOf(const std::string& Path) const {
        // ExtractFilePath leaves the trailing delimiter on, which is the form the map's keys have.
        // A folder without it would never be found.
        auto It = FPackages.find(ExtractFilePath(Path));
        return It == FPackages.end() ? std::string() : It->second;
    }

    TCriticalSection& FLock;
    std::shared_ptr<const TUnitCatalogue> FCatalogue;
    // Entry numbers of FCatalogue, to be replaced only along with it.
    TMatches FMatches;
    std::map<std::string, std::string> FPackages;
    // The IDE's compiler's places, asked once a filter, and its answer for each name asked.
    mutable std::optional<std::optional<TUnitSearchPlaces>> FCompiler;
    // Filled by const methods while rows are drawn, hence mutable. An empty string is an answer
    // too: the compiler finds no file for that name.
    mutable std::map<std::string, std::string> FTaken;
    // The text of the last filter, kept because CompilerSpelling compares it with the file's own
    // spelling.
    std::string FText;

    // The unit a file name or typed text names: without its folder and a unit file's extension.
    static std::string UnitOf(const std::string& Name) {
        // "C:\Lib\SysUtils.pas" gives "SysUtils", while "Main.dfm" stays "Main.dfm" because its
        // extension is not a unit file's. Typed text without an extension comes back as it is.
        const std::string File = ExtractFileName(Name), Ext = ExtractFileExt(File);
        return SameText(Ext, ".pas") || SameText(Ext, ".pp") || SameText(Ext, ".ppu") ? ChangeFileExt(File, "") : File;
    }
    // UnitOf drops an extension only from unit files, so a difference from the plain file name
    // identifies one.
    static bool IsCompilersUnitFile(const std::string& Path) { return UnitOf(Path) != ExtractFileName(Path); }

    // Equal strings settle it at once; only differing ones go on to SameFile.
    static bool SameFileName(const std::string& A, const std::string& B) { return A == B || SameFile(A, B); }

    // The file the compiler takes for Name as written ("" for none); nothing without a compiler.
    std::optional<std::string> CompilerTakes(const std::string& Name) const {
        // An empty name gets no value rather than "", so callers do not report that the compiler
        // found nothing.
        if (Name.empty()) return std::nullopt;
        // The outer optional tells whether the compiler has been asked since the last filter, the
        // inner one whether it gave any places. A missing compiler is therefore remembered as well
        // and not asked for again on each row.
        if (!FCompiler) {
            TUnitSearchPlaces Places;
            InterfacePtr<ICompilerServices> Compiler = IDEService<ICompilerServices>();
            FCompiler.emplace(Compiler && Compiler->GetUnitSearchPlaces(Places) ? std::optional(Places) : std::nullopt);
        }
        if (!*FCompiler) return std::nullopt;
        auto It = FTaken.find(Name);
        // A search that finds nothing is stored too, so drawing the same rows again does not
        // repeat it.
        if (It == FTaken.end()) It = FTaken.emplace(Name, FindUnitFile(**FCompiler, Name).File).first;
        return It->second;
    }
    // For a row of the unit typed in another letter case: the file's spelling, where the compiler
    // takes the row's file for it and not for the typed one; "" otherwise.
    std::string CompilerSpelling(int Entry) const {
        const std::string Path = FCatalogue->UnitPath(Entry), Unit = UnitOf(Path), Typed = UnitOf(FText);
        // Only names that differ in letter case alone go further, which spares the compiler
        // searches for ordinary rows. Typing "sysutils" for SysUtils.pas passes; typing "sys" or
        // "SysUtils" does not.
        if (!IsCompilersUnitFile(Path) || Typed == Unit || !SameText(Typed, Unit)) return "";
        const std::optional<std::string> AsTyped = CompilerTakes(Typed);
        // When the compiler takes this very file for the typed spelling, there is nothing to point
        // out.
        if (!AsTyped || SameFileName(*AsTyped, Path)) return "";
        const std::optional<std::string> AsFile = CompilerTakes(Unit);
        // For "sysutils" typed and SysUtils.pas in the row, the answer is "SysUtils" only if the
        // compiler reaches this file by that spelling. If it takes a different file, the row stays
        // unmarked.
        return AsFile && SameFileName(*AsFile, Path) ? Unit : "";
    }
};

namespace {

// The group's active project. Unlike GetActiveProject, a group that fails to
// answer fails the scan, which reports it.
InterfacePtr<IOTAProject> ActiveProjectOfGroup() {
    InterfacePtr<IOTAProjectGroup> Group = GetProjectGroup();
    return Group ? Group->GetActiveProject() : nullptr;
}

}  // namespace

// ---- TVintrelsThread --------------------------------------------------------

TVintrelsThread::~TVintrelsThread() {
    // Execute uses this object's members.
    Terminate();
    WaitFor();
}

void TVintrelsThread::Execute() {
    try {
        // No exception may leave the thread's function, so each is shown in a message box. A
        // failed scan skips the final refresh, but the entries added so far stay in the catalogue
        // and appear with the next filter.
        Run();
    } catch (const std::exception& E) {
        OwnerlessMessageBox(E.what(), "Find Unit Thread", MB_ICONERROR | MB_OK);
    } catch (...) {
        OwnerlessMessageBox("Unknown exception", "Find Unit Thread", MB_ICONERROR | MB_OK);
    }
}

void TVintrelsThread::Run() {
    TStringList Dirs;
    FFinder.GetSearchDirs(Dirs);
    const bool SubDirs = FFinder.SearchSubDirs();
    if (Terminated()) return;

    TStringList Extensions;
    FFinder.GetExtensions(Extensions);
    // Has to come before the modules and folders are gone through, as both steps match files
    // against this list.
    PrepareExtensions(Extensions);

    // Project modules go in ahead of the folders' files, so they come first under a name that both
    // hold. When either step returns false the run ends without settling the catalogue or
    // refreshing the list.
    if (!AddProjectModules(Extensions)) return;
    if (!SearchDirs(std::vector<std::string>(Dirs.begin(), Dirs.end()), SubDirs, Extensions)) return;
    FFinder.AddExtraEntries();
    FFinder.SettleCatalogue();
    // The scan runs on its own thread, while the list and caption belong to the user-interface
    // thread; Synchronize runs these calls there.
    Synchronize([this] { FFinder.RefreshList(); });
    Synchronize([this] { FFinder.RestoreCaption(); });
}

bool TVintrelsThread::AddProjectModules(const TStringList& Extensions) {
    InterfacePtr<IOTAProject> Project = ActiveProjectOfGroup();
    // Having no project is not a failure: the scan goes on with the search folders.
    if (!Project) return true;
    for (int I = 0; I < Project->GetModuleCount(); ++I) {
        InterfacePtr<IOTAModuleInfo> Info = Project->GetModule(I);
        const std::string FileName = Info ? Info->GetFileName() : std::string();
        int Index;
        // Modules without a file are passed over. The extension is looked up in lower case, so
        // Unit1.PAS is searched for as ".pas".
        if (FileName.empty() || !Extensions.Find(LowerCase(ExtractFileExt(FileName)), Index)) continue;
        FFinder.AddEntry(ExtractFileName(FileName), ExtractFilePath(FileName));
        if (Terminated()) return false;
    }
    return true;
}

void TVintrelsThread::AddEntry(std::string_view FileName, std::string_view Dir) { FFinder.AddEntry(FileName, Dir); }

// ---- TFrmUnitFinder: construction -----------------------------------------

TFrmUnitFinder::TFrmUnitFinder(TComponent* Owner)
    : TForm(Owner),
      FCatalogue(std::make_shared<TUnitCatalogue>()),
      FIDERoot(TUnitScan::IDERoot()),
      FLayout(std::make_unique<Ui::TFrmUnitFinder>()),
      FListItems(std::make_unique<TCatalogueList>(FCatalogueLock)) {
    // Creates the widgets that the controls below wrap, so it has to come first.
    FLayout->setupUi(Window());
    edUnitName = new TEdit(this, FLayout->edUnitName);
    btnOK = new TButton(this, FLayout->btnOK);
    btnCancel = new TButton(this, FLayout->btnCancel);
    lbUnits = new TListBox(this, FLayout->lbUnits);
    lblFullPath = new TEdit(this, FLayout->lblFullPath);

    SetConstraints({200, 200});
    SetBorderIcons(biSystemMenu);
    SetPosition(poScreenCenter);
    SetUpOKCancel(btnOK, btnCancel, mrNone);
    btnOK->SetEnabled(false);
    lbUnits->SetMultiSelect(true);

    edUnitName->OnChange = Handler(this, &TFrmUnitFinder::edUnitNameChange);
    edUnitName->OnKeyDown = Handler(this, &TFrmUnitFinder::edUnitNameKeyDown);
    lblFullPath->OnEnter = Handler(this, &TFrmUnitFinder::lblFullPathEnter);
    lbUnits->OnClick = Handler(this, &TFrmUnitFinder::lbUnitsClick);
    lbUnits->OnDblClick = Handler(this, &TFrmUnitFinder::lbUnitsDblClick);
    btnOK->OnClick = Handler(this, &TFrmUnitFinder::btnOKClick);
    OnResize = Handler(this, &TFrmUnitFinder::FormResize);
}

TFrmUnitFinder::~TFrmUnitFinder() {
    // The scan thread holds a reference to this form and uses its catalogue and lock, so it must
    // have ended before any member is destroyed.
    StopScan();
    // A resize during destruction would otherwise reach ShowFullPath, which uses the list and its
    // source.
    OnResize = nullptr;
    lbUnits->Clear();  // its items refer to FListItems
}

void TFrmUnitFinder::AfterConstruction() {
    LoadSize();
    // Started here and not in the constructor because the thread calls the overridable operations,
    // and during this class's constructor a descendant's overrides are not yet in effect.
    StartScan();
}

void TFrmUnitFinder::BeforeDestruction() {
    // Ends the scan while the whole object still exists, descendants' overrides included. The
    // destructor's own call then finds no thread and returns.
    StopScan();
    SaveSize();
}

QBoxLayout* TFrmUnitFinder::MainLayout() const { return FLayout->layMain; }
QBoxLayout* TFrmUnitFinder::ButtonLayout() const { return FLayout->layButtons; }

// ---- The eight overridable operations --------------------------------------

std::string TFrmUnitFinder::GetCaption() { return "Find Unit"; }

void TFrmUnitFinder::GetExtensions(TStringList& List) { List.SetCommaText(ReadFindExtensions()); }

void TFrmUnitFinder::GetSearchDirs(TStringList& List) {
    std::string LibraryPath, BrowsingPath, UnitDir;
    if (InterfacePtr<IOTAServices> Services = IDEService<IOTAServices>())
        if (InterfacePtr<IOTAEnvironmentOptions> Options = Services->GetEnvironmentOptions()) {
            LibraryPath = Options->GetOptionValue("LibraryPath");
            BrowsingPath = Options->GetOptionValue("BrowsingPath");
        }
    InterfacePtr<IOTAProject> Project = ActiveProjectOfGroup();
    if (Project)
        if (InterfacePtr<IOTAProjectOptions> Options = Project->GetProjectOptions()) {
            UnitDir = Options->GetOptionValue("UnitDir");
            // UnitDir is passed on as read, because the package names are matched to its folders
            // by position.
            SetUnitDirPackages(UnitDir, Options->GetOptionValue("UnitDirPackages"));
        }

    for (const std::string& Dir : TUnitScan::FindUnitDirs(Project ? Project->GetFileName() : std::string(), LibraryPath,
                                                          BrowsingPath, UnitDir, UseBrowsingPath(), FIDERoot))
        List.Add(Dir);
}

// A Lazarus project's UnitDir holds the folders of the packages it requires; the tool tip names them.
void TFrmUnitFinder::SetUnitDirPackages(const std::string& UnitDir, const std::string& Packages) {
    std::map<std::string, std::string> Map;
    // The two lists are walked in step, the n-th package belonging to the n-th folder. With
    // "a;b;c" and ";P;" only b gets a package, P: an empty place means none. The walk ends with
    // the shorter list, and a folder listed twice keeps its first package.
    for (size_t From = 0, PFrom = 0; From < UnitDir.size() && PFrom <= Packages.size();) {
        const size_t To = std::min(UnitDir.find(';', From), UnitDir.size());
        const size_t PTo = std::min(Packages.find(';', PFrom), Packages.size());
        if (PTo > PFrom)
            Map.emplace(IncludeTrailingPathDelimiter(ExpandFileName(UnitDir.substr(From, To - From))),
                        Packages.substr(PFrom, PTo - PFrom));
        From = To + 1;
        PFrom = PTo + 1;
    }
    // The map is built before the lock is taken, so tool tips on the user-interface thread wait
    // only for the swap.
    TCriticalSectionLock Lock(FCatalogueLock);
    FListItems->SetPackages(std::move(Map));
}

bool TFrmUnitFinder::SearchSubDirs() { return false; }
bool TFrmUnitFinder::UseBrowsingPath() { return true; }
bool TFrmUnitFinder::AcceptFreeText() { return false; }
// With the extension kept, Unit1.pas and Unit1.dfm are two names in the catalogue; without it both
// would be Unit1.
bool TFrmUnitFinder::KeepExtension() { return true; }

void TFrmUnitFinder::AddExtraEntries() {
    if (InterfacePtr<IOTAProject> Project = ActiveProjectOfGroup()) {
        const std::string FileName = Project->GetFileName();
        AddEntry(ExtractFileName(FileName), ExtractFilePath(FileName));
    }
}

// ---- Catalogue and scan ----------------------------------------------------

void TFrmUnitFinder::AddEntry(std::string_view FileName, std::string_view Dir) {
    // Asked before the lock is taken, so that an override does not run while the lock is held.
    const bool Keep = KeepExtension();
    TCriticalSectionLock Lock(FCatalogueLock);
    FCatalogue->Add(FileName, Dir, Keep);
}

void TFrmUnitFinder::SettleCatalogue() {
    TCriticalSectionLock Lock(FCatalogueLock);
    FCatalogue->Settle();
}

void TFrmUnitFinder::StartScan() {
    // The old thread must be gone before the catalogue is replaced, or it would add its files to
    // the new one. The pointer is changed without the lock on the strength of this.
    StopScan();
    FCatalogue = std::make_shared<TUnitCatalogue>();
    FScanThread = std::make_unique<TVintrelsThread>(*this);
    FScanThread->Start();
}

void TFrmUnitFinder::StopScan() {
    // Without a scan this does nothing, so it may be called repeatedly. Otherwise it returns only
    // once the thread has ended.
    if (!FScanThread) return;
    FScanThread->Terminate();
    FScanThread->WaitFor();
    FScanThread.reset();
}

void TFrmUnitFinder::RefreshList() {
    // A selection is left alone when the scan ends, rather than replaced under the user. Entries
    // found since the last filter then appear at the next change of text.
    if (lbUnits->SelCount() > 0) return;
    // Only the part before the caret was typed when a completion is showing. With "Sys" typed and
    // completed to "SysUtils.pas", SelStart is 3 and the list is filtered by "Sys" again.
    UpdateList(edUnitName->Text().substr(0, size_t(edUnitName->SelStart())));
}

void TFrmUnitFinder::RestoreCaption() { SetCaption(GetCaption()); }

// ---- The list --------------------------------------------------------------

void TFrmUnitFinder::FilterList(const std::string& Text) {
    TListBoxUpdate Update(*lbUnits);
    // The rows on show refer to the previous matches, so they are dropped before the filter
    // replaces those, and the source is attached again afterwards.
    lbUnits->Clear();
    TCriticalSectionLock Lock(FCatalogueLock);
    // The list source's Filter takes no lock itself and needs the caller to hold it.
    FListItems->Filter(FCatalogue, Text);
    lbUnits->SetSource(FListItems.get());
}

void TFrmUnitFinder::UpdateList(const std::string& Text) {
    // Cleared first because ShowFullPath leaves the old text standing when there is no row or path
    // to show.
    lblFullPath->SetText("");
    FilterList(Text);
    const int Found = lbUnits->FindString(Text);
    // Rows contain the text anywhere, so there can be rows though none begins with it. The first
    // row is then selected, but the edit is not completed, since the typed text is not that name's
    // beginning.
    if (Found < 0) {
        if (lbUnits->Count() > 0) {
            lbUnits->SetItemIndex(0);
            ShowFullPath();
        }
    } else {
        lbUnits->SetItemIndex(Found);
        ShowFullPath();
        if (FAutoComplete) {
            SetEditText(lbUnits->Items(Found));
            // The typed part stays as typed in length, now in the entry's letter
            // case; the completed rest is selected, so the next key replaces it.
            edUnitName->SetSelStart(int(Text.size()));
            // With "sys" typed and SysUtils.pas found, the edit holds 12 characters, the caret
            // position is 3 and the remaining 9 are selected.
            edUnitName->SetSelLength(int(edUnitName->Text().size() - Text.size()));
        }
    }
    UpdateOKButton();
}

void TFrmUnitFinder::SetEditText(const std::string& Text) {
    // Setting the text would otherwise run UpdateList, which would filter the list down to the
    // completed name. The local object's destructor puts the handler back on every way out, an
    // exception included.
    edUnitName->OnChange = nullptr;
    struct TReattach {
        TFrmUnitFinder& Finder;
        ~TReattach() {
            Finder.edUnitName->OnChange = [F = &Finder](TObject* Sender) { F->edUnitNameChange(Sender); };
        }
    } Reattach{*this};
    edUnitName->SetText(Text);
    edUnitName->SelectAll();
}

void TFrmUnitFinder::ShowFullPath() {
    if (lbUnits->SelCount() == 0 || lbUnits->ItemIndex() < 0) return;
    const std::string Path = FListItems->Path(lbUnits->ItemIndex(), *FCatalogue);
    if (Path.empty()) return;
    // The shortened path depends on the font and the field's width, which is why a resize comes
    // back here. With the focus in the field the whole path is shown, and entering the field calls
    // this again to switch to it.
    lblFullPath->SetText(lblFullPath->Focused() ? Path : MinimizeName(Path, Font(), lblFullPath->TextAreaWidth()));
    lblFullPath->SetSelStart(0);  // the beginning shows, not the end that setting the text scrolls to
}

void TFrmUnitFinder::UpdateOKButton() {
    // Where free text is accepted, a text of blanks alone does not enable the button.
    btnOK->SetEnabled(lbUnits->SelCount() > 0 || (AcceptFreeText() && !Trim(edUnitName->Text()).empty()));
}

// ---- Size ------------------------------------------------------------------

void TFrmUnitFinder::LoadSize() {
    // The size is stored under the class name, the same key that SaveSize uses, so dialogs with
    // different class names keep separate sizes.
    LoadDialogSize(
        ClassName(), [this](int Width) { SetWidth(Width); }, [this](int Height) { SetHeight(Height); });
}

void TFrmUnitFinder::SaveSize() { SaveDialogSize(ClassName(), Width(), Height()); }

void TFrmUnitFinder::WMSizing(TWMSizing& Message) {
    // Adjusts the rectangle being dragged in place, and the true result tells Windows that the
    // message was handled.
    ApplySizingRule(Message.Edge, *Message.DragRect, Constraints().MinWidth, Constraints().MinHeight);
    Message.Result = true;
}

// ---- Event handlers --------------------------------------------------------

void TFrmUnitFinder::btnOKClick(TObject* Sender) {
    // The catalogue stops growing before the selected rows are turned into paths.
    StopScan();
    for (int Item : lbUnits->SelectedItems()) {
        const std::string Path = FListItems->Path(Item, *FCatalogue);
        // A row from an earlier scan has no path when its name is absent from the current
        // catalogue, and it is skipped. The dialog still closes with mrOk, even if no path was
        // added.
        if (!Path.empty()) FChosenPaths.Add(Path);
    }
    SetModalResult(mrOk);
}

void TFrmUnitFinder::edUnitNameChange(TObject* Sender) { UpdateList(edUnitName->Text()); }

void TFrmUnitFinder::edUnitNameKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) {
    // The key arrives before the text changes, so this decides whether the coming UpdateList may
    // complete. After Backspace or Delete it must not, or the characters just removed would be put
    // back.
    FAutoComplete = Key != VK_BACK && Key != VK_DELETE;
    if (Key != VK_PRIOR && Key != VK_NEXT && Key != VK_UP && Key != VK_DOWN) return;
    if (lbUnits->Count() >= 2) {
        // The arrow and page keys move through the list while the focus stays in the edit.
        lbUnits->SendKeyDown(Key, Shift);
    } else if (lbUnits->Count() == 1) {
        // A single row leaves no other to move to, so the key selects it and acts as a click on
        // it.
        lbUnits->SetItemIndex(0);
        lbUnitsClick(lbUnits);
    }
    // Swallows the key, even with an empty list, so that it does not also move the caret in the
    // edit.
    Key = 0;
}

void TFrmUnitFinder::lbUnitsClick(TObject* Sender) {
    if (lbUnits->SelCount() > 0 && lbUnits->ItemIndex() >= 0) {
        // Puts the name in the edit without filtering, so the other rows stay in the list to be
        // picked.
        SetEditText(lbUnits->Items(lbUnits->ItemIndex()));
        ShowFullPath();
    }
    UpdateOKButton();
}

void TFrmUnitFinder::lbUnitsDblClick(TObject* Sender) {
    if (lbUnits->SelCount() > 0 && lbUnits->ItemIndex() >= 0) {
        // The name goes into the edit before the OK button's click handler collects the selected
        // rows and closes the dialog.
        SetEditText(lbUnits->Items(lbUnits->ItemIndex()));
        btnOK->Click();
    }
    UpdateOKButton();
}

void TFrmUnitFinder::FormResize(TObject* Sender) { ShowFullPath(); }
void TFrmUnitFinder::lblFullPathEnter(TObject* Sender) { ShowFullPath(); }
