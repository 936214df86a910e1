/*
 * Connects six commands to the IDE and disconnects them when the wizard goes. The exported entry
 * point builds one TExpert, whose constructor makes an action and a menu item for each command,
 * hangs the submenu in the File menu, registers the shortcuts and offers fixes on compiler
 * messages. An action's execute handler shows a picker, asks for settings or starts a worker on
 * the current editor or module, and its update handler, where it has one, decides when the command
 * is enabled. Shortcuts reach commands by menu item name, so captions and key bindings have to
 * change together. The destructor withdraws what was registered with IDE services, and the handler
 * list then clears the callbacks.
 */
#include "expert/uMain.h"

#include "editing/uAddUnitHelper.h"
#include "editing/uRenameUnitHelper.h"
#include "finder/DeclarationFinder.h"
#include "finder/uProjectFinder.h"
#include "finder/uUnitAdder.h"
#include "finder/uUnitFinder.h"
#include "ide/uIDEHelpers.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Keys.h"
#include "platform/win/Mutex.h"
#include "scanning/DeclarationReader.h"
#include "scanning/uUsesParser.h"
#include "settings/SettingsStore.h"
#include "settings/uFrmConfigure.h"

#include <algorithm>
#include <vector>

// Set once AddWizard has returned; TerminateWizard hands the same index back.
int WizardIndex = -1;

namespace {
const char* const CategoryName = "Tolvane";
const char* const KeyboardName = "QZ.Tolvane";
// Name of the File menu item the submenu goes under; it is matched without regard to letter case,
// and loading fails an assertion when no item has it.
const char* const AnchorItemName = "FileClosedFilesItem";
const char* const MutexName = "Vintrel100";

// An action's name is its caption without hot-key marker, blanks and dots.
std::string ActionName(const std::string& Caption) {
    // "Find U&nit..." becomes "FindUnit", which is the name BindKeyboard uses for that command.
    // Rewording a caption therefore breaks its shortcut unless the binding is changed as well.
    std::string name = StripHotkey(Caption);
    std::erase(name, ' ');
    std::erase(name, '.');
    return name;
}

InterfacePtr<INTAServices> NTAServices() { return IDEService<INTAServices>(); }

// X of the compiler's 'Identifier not found "X"'; "" for any other message.
std::string MissingIdentifier(const std::string& Message) {
    const std::string Said = "Identifier not found \"";
    const size_t At = Message.find(Said);
    if (At == std::string::npos) return "";
    // For a message that is just Identifier not found "Foo", From is 22 and To is 25, which leaves
    // Foo. A message cut off before the closing quote gives "", so no offer is made on half a
    // name.
    const size_t From = At + Said.size(), To = Message.find('"', From);
    return To == std::string::npos ? "" : Message.substr(From, To - From);
}

// The offset of the 1-based line and column in Text, lines ending in LF.
int OffsetOf(const std::string& Text, int Line, int Column) {
    size_t At = 0;
    for (int L = 1; L < Line && At < Text.size(); ++L) {
        const size_t Break = Text.find('\n', At);
        At = Break == std::string::npos ? Text.size() : Break + 1;
    }
    return int(std::min(Text.size(), At + size_t(std::max(Column - 1, 0))));
}

// Adds Unit to the file the message names, in the part of it where the message points.
void AddUnitWhereTheMessagePoints(const std::string& FileName, int Line, int Column, const std::string& Unit) {
    // Runs later, when the user takes an offer, so failures are dealt with here: a cancelled move
    // ends silently and other exceptions are shown.
    try {
        OpenFileInEditor(FileName);
        InterfacePtr<IOTASourceEditor> Editor = GetCurrentSourceEditor();
        // Opening may leave another file's editor in front, or none; the unit must not be written
        // into a file the message was not about.
        if (!Editor || !SameFile(Editor->GetFileName(), FileName)) return;
        TAddUnitHelper Helper(Editor);
        int Section = 2;
        if (!IsProgramFileName(FileName)) {
            const std::string Text = ReadEditorText(Editor->CreateReader());
            // The uses clause has to match the part where the identifier is missing: one missing
            // in the interface part needs the unit in the interface clause, since the
            // implementation clause comes too late for it.
            Section = IsInInterfacePart(Text, OffsetOf(Text, Line, Column)) ? 0 : 1;
        }
        Helper.AddUnitToUses(Unit, Section);
    } catch (const EAbort&) {
    } catch (const std::exception& E) {
        Application->ShowException(E);
    }
}

// On a compiler's 'Identifier not found "X"', the units that declare X.
class TMissingIdentifierOffers : public TNotifierObject, public virtual IOTAMessageOfferProvider {
public:
    std::vector<TMessageOffer> GetOffers(const std::string& FileName, int Line, int Column,
                                         const std::string& Message) override {
        const std::string Identifier = MissingIdentifier(Message);
        if (Identifier.empty() || FileName.empty()) return {};
        // A unit cannot use itself, so the file's own name is left out of the offers, whatever its
        // letter case.
        const std::string Own = ChangeFileExt(ExtractFileName(FileName), "");
        std::vector<TMessageOffer> Offers;
        // Each offer's action captures copies of the file name, place and unit, because it can run
        // after this call's arguments are gone.
        for (const std::string& Unit : TFrmDeclarationFinder::UnitsDeclaring(Identifier))
            if (!SameText(Unit, Own))
                Offers.push_back({"Add " + Unit + " (declares " + Identifier + ")",
                                  [=] { AddUnitWhereTheMessagePoints(FileName, Line, Column, Unit); }});
        return Offers;
    }
};
}  // namespace

// The wizard's handlers live in this module; the actions that hold them do
// not. Taking the handlers off when the wizard goes means an action left in the
// IDE neither runs freed code nor holds code of an unloaded module.
class TActionHandlers : public TComponent {
public:
    TActionHandlers() : TComponent(nullptr) {}
    ~TActionHandlers() override {
        // Only actions that still exist are in the list here, since Notification takes out those
        // destroyed earlier.
        for (TAction* action : FActions) {
            action->OnExecute = nullptr;
            action->OnUpdate = nullptr;
        }
    }
    void Watch(TAction* Action) {
        FActions.push_back(Action);
        // Asks the action to report its own destruction, which arrives in Notification. Without it
        // the destructor could write to a freed action.
        Action->FreeNotification(this);
    }

protected:
    void Notification(TComponent* Component, TOperation Operation) override {
        if (Operation == opRemove) std::erase(FActions, Component);
    }

private:
    // Not owned: CreateAction gives the actions to the main form, which may free them before or
    // after this object.
    std::vector<TAction*> FActions;
};

// --- TExpert ----------------------------------------------------------------------

TExpert::TExpert() : FHandlers(std::make_unique<TActionHandlers>()) {
    // CreateAction hands each action to FHandlers, which is why that member is set in the
    // initializer list. Only the actions with an update handler are kept in fields, as those
    // handlers need them to switch the command on and off.
    TAction* findUnit =
        CreateAction("Find U&nit...", CategoryName, Handler(this, &TExpert::UnitFinderExecute), nullptr);
    FAddUnitAction = CreateAction("&Add Unit...", CategoryName, Handler(this, &TExpert::UnitAdderExecute),
                                  Handler(this, &TExpert::UnitAdderUpdate));
    TAction* findProject =
        CreateAction("Find &Project...", CategoryName, Handler(this, &TExpert::ProjectFinderExecute), nullptr);
    FRenameUnitAction = CreateAction("&Rename Unit...", CategoryName, Handler(this, &TExpert::RenameUnitExecute),
                                     Handler(this, &TExpert::RenameUnitUpdate));
    TAction* configure =
        CreateAction("&Configure Tolvane...", CategoryName, Handler(this, &TExpert::ConfigureExecute), nullptr);
    FFindDeclarationAction =
        CreateAction("Find &Declaration...", CategoryName, Handler(this, &TExpert::DeclarationFinderExecute),
                     Handler(this, &TExpert::DeclarationFinderUpdate));

    {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->LoadFromResourceName(HInstance, "VINTREL");
        // The top left pixel gives the mask colour, so the bitmap's background has to reach that
        // corner.
        findUnit->SetImageIndex(NTAServices()->AddMasked(bitmap.get(), bitmap->Pixel(0, 0), "VINTRELIMAGE"));
        bitmap->LoadFromResourceName(HInstance, "ADDUNIT");
        FAddUnitAction->SetImageIndex(NTAServices()->AddMasked(bitmap.get(), bitmap->Pixel(0, 0), "ADDUNITIMAGE"));
        findProject->SetImageIndex(-1);
    }

    TMenuItem* findUnitItem = CreateMenuItem(findUnit);
    TMenuItem* addUnitItem = CreateMenuItem(FAddUnitAction);
    TMenuItem* findProjectItem = CreateMenuItem(findProject);
    TMenuItem* renameUnitItem = CreateMenuItem(FRenameUnitAction);
    TMenuItem* configureItem = CreateMenuItem(configure);
    TMenuItem* findDeclarationItem = CreateMenuItem(FFindDeclarationAction);
    // Until it is in the File menu the submenu is ours, and freeing it frees
    // its items.
    auto submenu = std::make_unique<TMenuItem>(nullptr);
    submenu->SetCaption("Tolvane");
    // The system's five in their order, then the command of this project's own.
    for (TMenuItem* item :
         {findUnitItem, findProjectItem, addUnitItem, renameUnitItem, configureItem, findDeclarationItem})
        submenu->Add(item);

    TMainMenu* mainMenu = NTAServices()->GetMainMenu();
    Assert(mainMenu != nullptr, "uMain");
    Assert(mainMenu->Items()->Count() > 0, "uMain");
    // The File menu is taken to be the first top-level menu, whatever its caption; the search for
    // the anchor then confirms it.
    TMenuItem* fileMenu = mainMenu->Items()->Items(0);
    int anchor = -1;
    for (int i = 0; i < fileMenu->Count() && anchor < 0; ++i)
        if (SameText(fileMenu->Items(i)->Name(), AnchorItemName)) anchor = i;
    Assert(anchor >= 0, "uMain");
    // Released only after Insert has returned, so that an exception before or during it still
    // frees the submenu and its items.
    fileMenu->Insert(anchor + 1, submenu.get());
    submenu.release();

    // Constructing the object is what registers it. The reference kept here lets the destructor
    // unregister it.
    FKeyboardBinding = InterfacePtr<IOTAKeyboardBinding>(new TVintrelKeyb);
    // The message offers are optional: in an IDE without the service the rest of the wizard still
    // loads.
    if (auto offers = IDEService<IOTAMessageOfferServices>())
        FMessageOffers =
            offers->AddMessageOfferProvider(InterfacePtr<IOTAMessageOfferProvider>(new TMissingIdentifierOffers));
}

TExpert::~TExpert() {
    if (FMessageOffers >= 0)
        if (auto offers = IDEService<IOTAMessageOfferServices>()) offers->RemoveMessageOfferProvider(FMessageOffers);
    // Unregistered explicitly, since the IDE may hold a reference of its own and dropping ours
    // would then not run the binding's destructor. FHandlers clears the actions' callbacks after
    // this body, when the members are destroyed.
    if (auto* binding = dynamic_cast<TVintrelKeyb*>(FKeyboardBinding.get())) binding->Unregister();
}

TAction* TExpert::CreateAction(const std::string& Caption, const std::string& Category, TNotifyEvent ExecuteEvent,
                               TNotifyEvent UpdateEvent) {
    // Owned by the main form, so the action can outlive this wizard; Watch below covers that case.
    auto* action = new TAction(Application->MainForm());
    action->SetActionList(NTAServices()->GetActionList());
    action->SetCategory(Category);
    action->SetCaption(Caption);
    action->SetName(ActionName(Caption));
    action->OnExecute = std::move(ExecuteEvent);
    action->OnUpdate = std::move(UpdateEvent);
    FHandlers->Watch(action);
    return action;
}

TMenuItem* TExpert::CreateMenuItem(TAction* Action) {
    auto* item = new TMenuItem(Application);
    item->SetAction(Action);
    // Action and item can share a name because they have different owners, and component names
    // need be unique only within one owner. The key bindings look for this name.
    item->SetName(Action->Name());
    return item;
}

std::string TExpert::GetIDString() { return "QZ.Tolvane"; }
std::string TExpert::GetName() { return "Tolvane"; }
TWizardState TExpert::GetState() { return 0; }
// Nothing to run here: the commands are reached through their actions.
void TExpert::Execute() {}

void TExpert::UnitFinderExecute(TObject* Sender) {
    TFormPtr<TFrmUnitFinder> Finder = TForm::Create<TFrmUnitFinder>(nullptr);
    if (Finder->ShowModal() != mrOk) return;
    for (const std::string& FileName : Finder->ChosenPaths()) OpenFileInEditor(FileName);
}
void TExpert::UnitAdderExecute(TObject* Sender) {
    TFormPtr<TFrmUnitAdder> Adder = TForm::Create<TFrmUnitAdder>(nullptr);
    TAddUnitHelper Helper;  // goes before the picker
    // The section comes from the cursor's place and is only a proposal; the loop below uses the
    // one the picker holds when it closes.
    Adder->SetTargetSection(Helper.GetDefaultSection());
    if (Adder->ShowModal() != mrOk) return;
    InterfacePtr<IOTASourceEditor> Source = GetCurrentSourceEditor();
    for (const std::string& Path : Adder->ChosenPaths()) {
        const std::string Unit = ChosenUnitName(Path), Spelled = CompilerSpelling(Unit);
        // AddUnitToUses also returns normally when the user declines or a clause error was offered
        // for the clipboard. Comparing the text before and after tells whether the name was really
        // written, so the message below never reports a change that did not happen.
        const std::string Before = Source ? ReadEditorText(Source->CreateReader()) : "";
        // An exception, such as the one for a unit already used, leaves the loop: units added
        // before it stay, and those after it are not tried.
        Helper.AddUnitToUses(Spelled, Adder->TargetSection());
        // Not the system's: where the spelling the compiler takes is not the one chosen, the
        // message view says which was written.
        if (Spelled != Unit && Source && ReadEditorText(Source->CreateReader()) != Before)
            if (InterfacePtr<IOTAMessageServices> Messages = IDEService<IOTAMessageServices>())
                Messages->AddToolMessage(Source->GetFileName(),
                                         "Wrote " + Spelled + " as the compiler finds it, not " + Unit, "Add Unit", 0,
                                         0);
    }
}
void TExpert::DeclarationFinderExecute(TObject* Sender) {
    TAddUnitHelper Helper;  // goes before the picker
    // For a unit this value only rules out a program file; the choice between 0 and 1 is made
    // again below from where the identifier is used.
    int Section = Helper.GetDefaultSection();
    InterfacePtr<IOTASourceEditor> Editor = GetCurrentSourceEditor();
    InterfacePtr<IOTAEditBuffer> Buffer = Supports<IOTAEditBuffer>(Editor);
    Assert(Buffer && Buffer->GetTopView(), "uMain");
    InterfacePtr<IOTAEditView> View = Buffer->GetTopView();
    TOTAEditPos EditPos = View->GetCursorPos();
    TOTACharPos CharPos;
    // The cursor is in screen columns, which differ from character positions where a line has
    // tabs, so it is converted before being turned into an offset in Text.
    View->ConvertPos(true, EditPos, CharPos);
    const std::string Text = ReadEditorText(Editor->CreateReader());

    TFormPtr<TFrmDeclarationFinder> Finder = TForm::Create<TFrmDeclarationFinder>(nullptr);
    Finder->SetIdentifier(IdentifierAt(Text, View->CharPosToPos(CharPos)));
    if (Finder->ShowModal() != mrOk) return;
    const std::optional<TDeclarationHit> Hit = Finder->ChosenDeclaration();
    if (!Hit) return;
    // The interface part's clause when the identifier is used there, as the compiler needs it.
    if (Section != 2) {
        const int32_t Use = FirstUseOf(Text, Hit->Name);
        // A first use past the interface part gives 1. A first use inside it gives 0, and so does
        // a name not found in the text at all, where Use is negative.
        Section = Use >= 0 && !IsInInterfacePart(Text, Use) ? 1 : 0;
    }
    Helper.AddUnitToUses(Hit->Unit, Section);
}
void TExpert::ProjectFinderExecute(TObject* Sender) {
    TFormPtr<TFrmProjectFinder> Finder = TForm::Create<TFrmProjectFinder>(nullptr);
    if (Finder->ShowModal() != mrOk) return;
    // Only the first chosen path is opened, and an OK result has to come with at least one.
    const std::string FileName = Finder->ChosenPaths()[0];
    InterfacePtr<IOTAActionServices> Actions = IDEService<IOTAActionServices>();
    // A project group is opened as a file, anything else as a project.
    if (SameText(ExtractFileExt(FileName), ".bpg"))
        Actions->OpenFile(FileName);
    else
        Actions->OpenProject(FileName, true);
}
void TExpert::RenameUnitExecute(TObject* Sender) {
    InterfacePtr<IOTAModuleServices> moduleServices = IDEService<IOTAModuleServices>();
    InterfacePtr<IOTAModule> module = moduleServices ? moduleServices->CurrentModule() : nullptr;
    // Fails both without the module service and without a current module. RenameUnitUpdate
    // disables the command in those cases.
    Assert(bool(module), "uMain");
    TRenameUnitHelper helper(module);
    helper.Run();
}
void TExpert::ConfigureExecute(TObject* Sender) {
    // Stored with a dot before every extension, edited without.
    std::string text = ReadFindExtensions();
    // Stored ".pas,.dpr" is edited as "pas,dpr". On the way back the leading dot and the replaced
    // commas restore ".pas,.dpr". Cancelling stores nothing.
    std::erase(text, '.');
    if (!TFrmConfigure::EditExtensions(text)) return;
    WriteFindExtensions("." + StringReplace(text, ",", ",.", rfReplaceAll));
}

void TExpert::UnitAdderUpdate(TObject* Sender) {
    InterfacePtr<IOTAEditor> editor = GetCurrentEditor();
    // The helper's constructor asserts that there is a source editor, so the command is off
    // without an editor and for files that are neither a unit nor a program.
    FAddUnitAction->SetEnabled(editor &&
                               (IsUnitFileName(editor->GetFileName()) || IsProgramFileName(editor->GetFileName())));
}

void TExpert::DeclarationFinderUpdate(TObject* Sender) {
    InterfacePtr<IOTAEditor> editor = GetCurrentEditor();
    FFindDeclarationAction->SetEnabled(
        editor && (IsUnitFileName(editor->GetFileName()) || IsProgramFileName(editor->GetFileName())));
}

void TExpert::RenameUnitUpdate(TObject* Sender) {
    InterfacePtr<IOTAModuleServices> moduleServices = IDEService<IOTAModuleServices>();
    InterfacePtr<IOTAModule> module = moduleServices ? moduleServices->CurrentModule() : nullptr;
    // Asks the module and not the editor, as the rename works on the whole module. Program files
    // are left out, unlike in the other two update handlers.
    FRenameUnitAction->SetEnabled(module && IsUnitFileName(module->GetFileName()));
}

// --- TVintrelKeyb -------------------------------------------------------------------

TVintrelKeyb::TVintrelKeyb() {
    // The reference the IDE takes is the first; holding one meanwhile keeps the
    // object from being freed inside its own constructor should the IDE drop it.
    _AddRef();
    FBindingIndex = IDEService<IOTAKeyboardServices>()->AddKeyboardBinding(InterfacePtr<IOTAKeyboardBinding>(this));
    // If the IDE kept a reference the count is at least 2 and ours can go. At 1 ours is the last,
    // and releasing it would destroy the object while it is being constructed.
    if (RefCount() > 1) _Release();
}

TVintrelKeyb::~TVintrelKeyb() { Unregister(); }

void TVintrelKeyb::Unregister() {
    if (FBindingIndex < 0) return;
    // The index is cleared before the call, so if removal drops the last reference, the
    // destructor's own Unregister finds -1 and returns. The same guard makes a second call do
    // nothing.
    int index = std::exchange(FBindingIndex, -1);
    if (auto keyboardServices = IDEService<IOTAKeyboardServices>()) keyboardServices->RemoveKeyboardBinding(index);
}

// Partial: the shortcuts are added to the keymap in use and do not replace it.
TBindingType TVintrelKeyb::GetBindingType() { return btPartial; }
// The system's own text, misspelling and all: the IDE shows it and users may look for it.
std::string TVintrelKeyb::GetDisplayName() { return "Tolvane Shortucuts"; }
std::string TVintrelKeyb::GetName() { return KeyboardName; }

void TVintrelKeyb::BindKeyboard(const InterfacePtr<IOTAKeyBindingServices>& BindingServices) {
    const int flags = kfImplicitShift | kfImplicitModifier | kfImplicitKeypad;
    // No key procedure is given; the last argument names the menu item to run, spelt as ActionName
    // makes it. Rename Unit and Configure have no shortcut.
    BindingServices->AddKeyBinding({ShortCut('U', ssCtrl)}, nullptr, nullptr, flags, KeyboardName, "FindUnit");
    BindingServices->AddKeyBinding({ShortCut(VK_F11, ssAlt)}, nullptr, nullptr, flags, KeyboardName, "AddUnit");
    BindingServices->AddKeyBinding({ShortCut('U', ssCtrl | ssAlt)}, nullptr, nullptr, flags, KeyboardName,
                                   "FindProject");
    BindingServices->AddKeyBinding({ShortCut('A', ssCtrl | ssShift)}, nullptr, nullptr, flags, KeyboardName,
                                   "FindDeclaration");
}

// --- Loading and unloading ------------------------------------------------------------

void TerminateWizard() {
    if (auto wizardServices = IDEService<IOTAWizardServices>()) wizardServices->RemoveWizard(WizardIndex);
}

extern "C" bool INITWIZARD0001(IBorlandIDEServices* Services, TWizardRegisterProc RegisterProc,
                               TWizardTerminateProc& Terminate) {
    // Built before it is registered, so an exception from the constructor leaves no wizard behind
    // in the IDE's list. If the assertion below fails, this reference goes and the destructor
    // undoes the registrations.
    InterfacePtr<IOTAWizard> wizard(new TExpert);
    InterfacePtr<IOTAWizardServices> wizardServices = Supports<IOTAWizardServices>(Services);
    Assert(bool(wizardServices), "uMain");
    WizardIndex = wizardServices->AddWizard(wizard);
    Terminate = TerminateWizard;
    CreateMutex(MutexName);
    return true;
}
