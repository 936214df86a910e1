/*
 * Shows directories in a list box and lets the user add, edit and delete them through three
 * actions, each bound to a button. SetPaths fills the list from comma text and Paths reads it
 * back; the list box holds the directories in between. Deleting and editing rebuild the list
 * through SetItems, which loses focus and selection, so both read what they need first and set it
 * again afterwards. Enabled states flow from the list's item index to the actions, and from there
 * through change observers to the buttons.
 */
#include "settings/uFrmProjectsPath.h"

#include "platform/rtl/Classes.h"
#include "settings/uFrmSelectDir.h"

#include "ui_ProjectsPath.h"

TFrmProjectsPath::TFrmProjectsPath(TComponent* Owner)
    : TForm(Owner), FLayout(std::make_unique<Ui::TFrmProjectsPath>()) {
    FLayout->setupUi(Window());
    // The actions go first, so that the buttons bound to them are freed before them.
    alMain = new TActionList(this);
    acDelete = new TAction(this);
    acEdit = new TAction(this);
    acNew = new TAction(this);
    GroupBox1 = new TGroupBox(this, FLayout->GroupBox1);
    lbDirs = new TListBox(this, FLayout->lbDirs);
    btnNew = new TButton(this, FLayout->btnNew);
    btnEdit = new TButton(this, FLayout->btnEdit);
    btnDelete = new TButton(this, FLayout->btnDelete);
    btnOK = new TButton(this, FLayout->btnOK);
    btnCancel = new TButton(this, FLayout->btnCancel);
    alMain->SetName("alMain");
    acDelete->SetName("acDelete");
    acEdit->SetName("acEdit");
    acNew->SetName("acNew");

    acDelete->SetCaption("&Delete");
    acDelete->OnExecute = Handler(this, &TFrmProjectsPath::acDeleteExecute);
    acDelete->OnUpdate = Handler(this, &TFrmProjectsPath::acDeleteUpdate);
    acEdit->SetCaption("&Edit...");
    acEdit->OnExecute = Handler(this, &TFrmProjectsPath::acEditExecute);
    acEdit->OnUpdate = Handler(this, &TFrmProjectsPath::acEditUpdate);
    acNew->SetCaption("&New...");
    // No OnUpdate here: adding needs no focused item, so acNew is not tied to the list.
    acNew->OnExecute = Handler(this, &TFrmProjectsPath::acNewExecute);
    for (TAction* Action : {acDelete, acEdit, acNew}) Action->SetActionList(alMain);
    Bind(btnNew, acNew);
    Bind(btnEdit, acEdit);
    Bind(btnDelete, acDelete);

    // Delete takes all selected items, while edit works on the one at the item index.
    lbDirs->SetMultiSelect(true);
    // The actions follow the list's item index, as the platform's idle updates would.
    lbDirs->OnClick = [this](TObject*) { alMain->UpdateActions(); };
    SetUpOKCancel(btnOK, btnCancel);

    SetWidth(315);
    SetHeight(345);
    SetBorderIcons(biSystemMenu);
    SetPosition(poScreenCenter);
    alMain->UpdateActions();
}

TFrmProjectsPath::~TFrmProjectsPath() {
    // The observers hold plain pointers to the buttons. They are removed here, while buttons and
    // actions still exist, so that no action can call back into a freed button during the base
    // class's cleanup.
    for (auto [Action, Id] : FObservers) Action->RemoveChangeObserver(Id);
}

void TFrmProjectsPath::Bind(TButton* Button, TAction* Action) {
    const auto Follow = [Button, Action] {
        Button->SetCaption(Action->Caption());
        Button->SetEnabled(Action->Enabled());
    };
    Follow();
    FObservers.emplace_back(Action, Action->AddChangeObserver([Follow](TComponent*, TChange What) {
        if (What == TChange::Properties) Follow();
    }));
    Button->OnClick = [this, Action](TObject*) {
        Action->Execute();
        // Execute can move the item index without a click on the list, so the enabled states are
        // worked out again.
        alMain->UpdateActions();
    };
}

std::string TFrmProjectsPath::Paths() const {
    TStringList List;
    for (const std::string& Dir : Items()) List.Add(Dir);
    return List.CommaText();
}

void TFrmProjectsPath::SetPaths(const std::string& Value) {
    TStringList List;
    List.SetCommaText(Value);
    SetItems(std::vector<std::string>(List.begin(), List.end()));
    alMain->UpdateActions();
}

std::vector<std::string> TFrmProjectsPath::Items() const {
    std::vector<std::string> Result;
    for (int I = 0; I < lbDirs->Count(); ++I) Result.push_back(lbDirs->Items(I));
    return Result;
}

// Leaves no item selected and none focused.
void TFrmProjectsPath::SetItems(const std::vector<std::string>& Items) {
    TListBoxUpdate Update(*lbDirs);
    lbDirs->Clear();
    for (const std::string& Dir : Items) lbDirs->AddItem(Dir);
}

void TFrmProjectsPath::acDeleteExecute(TObject* Sender) {
    // Read before SetItems loses it. The item that moves up into the place gets the focus: with A,
    // B, C, D, index 1 and B and C selected, A and D stay and index 1 is D. Past the end it
    // becomes the last item, and -1 once the list is empty.
    const int Index = lbDirs->ItemIndex();
    std::vector<std::string> Kept;
    for (int I = 0; I < lbDirs->Count(); ++I)
        if (!lbDirs->Selected(I)) Kept.push_back(lbDirs->Items(I));
    SetItems(Kept);
    lbDirs->SetItemIndex(Index < lbDirs->Count() ? Index : lbDirs->Count() - 1);
}

void TFrmProjectsPath::acDeleteUpdate(TObject* Sender) { acDelete->SetEnabled(lbDirs->ItemIndex() != -1); }

void TFrmProjectsPath::acEditExecute(TObject* Sender) {
    if (lbDirs->ItemIndex() < 0) return;
    TFormPtr<TFrmSelectDir> Dialog = TForm::Create<TFrmSelectDir>(nullptr);
    Dialog->SetDirectory(lbDirs->Items(lbDirs->ItemIndex()));
    if (Dialog->ShowModal() != mrOk) return;
    // Asked again after the modal dialog, so that the text goes to the item focused now; without
    // one the edit is dropped.
    const int Index = lbDirs->ItemIndex();
    if (Index < 0) return;
    std::vector<std::string> Dirs = Items();
    Dirs[size_t(Index)] = Dialog->Directory();
    // Only the text changes: the focused item and the selection stay.
    const std::vector<int> Selected = lbDirs->SelectedItems();
    SetItems(Dirs);
    lbDirs->SetItemIndex(Index);
    // Clears whatever selection setting the index made, so that an item that was focused but not
    // selected does not end up selected; the loop then restores the saved ones.
    lbDirs->SetSelected(Index, false);
    for (int Item : Selected) lbDirs->SetSelected(Item, true);
}

void TFrmProjectsPath::acEditUpdate(TObject* Sender) { acEdit->SetEnabled(lbDirs->ItemIndex() != -1); }

void TFrmProjectsPath::acNewExecute(TObject* Sender) {
    TFormPtr<TFrmSelectDir> Dialog = TForm::Create<TFrmSelectDir>(nullptr);
    if (Dialog->ShowModal() != mrOk) return;
    lbDirs->AddItem(Dialog->Directory());
    // The folder just added is the one the user goes on with, to edit or delete it.
    lbDirs->SetItemIndex(lbDirs->Count() - 1);
}
