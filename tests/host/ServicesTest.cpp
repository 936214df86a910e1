// The services object: the global, the menus, key bindings, wizards, the
// message view, environment options, and calls from a scan thread.
#include "host/model/EnvironmentOptions.h"
#include "host/model/HostIDE.h"
#include "host/model/Module.h"
#include "host/model/Project.h"
#include "host/model/ProjectGroup.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Keys.h"
#include "platform/vcl/Menus.h"
#include "tests/support/PrivateRegistry.h"
#include "tests/support/ScriptedUser.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

// Takes the direct children in menu order and does not enter submenus, so comparing the result
// with a literal list checks both the names and their order.
std::vector<std::string> ItemNames(const TMenuItem* Menu) {
    std::vector<std::string> Names;
    for (int I = 0; I < Menu->Count(); ++I) Names.push_back(Menu->Items(I)->Name());
    return Names;
}

// A binding as an expert writes one: it binds its keys to menu items by name
// and removes itself from its destructor.
class TTestBinding : public TNotifierObject, public virtual IOTAKeyboardBinding {
public:
    // Destroyed must outlive the binding, because the destructor writes through it.
    TTestBinding(std::vector<std::pair<TShortCut, std::string>> Keys, bool* Destroyed)
        : FKeys(std::move(Keys)), FDestroyed(Destroyed) {}
    ~TTestBinding() override {
        *FDestroyed = true;
        // The service is looked up at destruction instead of being kept, so the last reference has
        // to go while a THostIDE is still there to answer.
        IDEService<IOTAKeyboardServices>()->RemoveKeyboardBinding(FIndex);
    }
    TBindingType GetBindingType() override { return btPartial; }
    std::string GetDisplayName() override { return "Test keys"; }
    std::string GetName() override { return "Test.Keys"; }
    void BindKeyboard(const InterfacePtr<IOTAKeyBindingServices>& Services) override {
        // Each pair becomes a binding of a single key. Both pointer arguments are null, which
        // leaves the menu item's name as the thing that gives the key its effect. The 7 is read
        // back as Flags in the shortcut test.
        for (auto& [Key, Item] : FKeys) Services->AddKeyBinding({Key}, nullptr, nullptr, 7, "Test.Keys", Item);
    }
    // Set by the test after AddKeyboardBinding, since the index is not known at construction. A
    // test that ignores the index leaves -1 here, and the destructor then asks to remove -1, so
    // that call has to accept an index that names nothing.
    int FIndex = -1;

private:
    std::vector<std::pair<TShortCut, std::string>> FKeys;
    bool* FDestroyed;
};

class TTestWizard : public TNotifierObject, public virtual IOTAWizard {
public:
    // The flag is how a test sees the moment the last reference to the wizard goes; as with the
    // binding, it must outlive the object.
    explicit TTestWizard(bool* Destroyed) : FDestroyed(Destroyed) {}
    ~TTestWizard() override { *FDestroyed = true; }
    std::string GetIDString() override { return "Test.Wizard"; }
    std::string GetName() override { return "Test"; }
    TWizardState GetState() override { return 0; }
    void Execute() override {}

private:
    bool* FDestroyed;
};

}  // namespace

TEST(Services, OneObjectOffersEveryServiceThroughTheGlobal) {
    {
        // The inner block ends the IDE's life early, so that the checks after it can look at the
        // globals once the destructor has run.
        THostIDE IDE;
        EXPECT_EQ(BorlandIDEServices, static_cast<IBorlandIDEServices*>(&IDE));
        EXPECT_TRUE(IDEService<IOTAWizardServices>());
        EXPECT_TRUE(IDEService<IOTAModuleServices>());
        EXPECT_TRUE(IDEService<IOTAEditorServices>());
        EXPECT_TRUE(IDEService<IOTAActionServices>());
        EXPECT_TRUE(IDEService<IOTAServices>());
        EXPECT_TRUE(IDEService<IOTAMessageServices>());
        EXPECT_TRUE(IDEService<INTAServices>());
        EXPECT_TRUE(IDEService<IOTAKeyboardServices>());
        EXPECT_EQ(Application->MainForm(), IDE.MainForm());
        // With nothing open there is no current module, buffer or group.
        EXPECT_FALSE(IDE.CurrentModule());
        EXPECT_FALSE(IDE.TopBuffer());
        EXPECT_FALSE(IDE.TopView());
        // Index 0 is already past the end of an empty module list; the answer is an empty pointer,
        // not an exception.
        EXPECT_FALSE(IDE.GetModule(0));
    }
    EXPECT_EQ(BorlandIDEServices, nullptr);
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST(Services, MainMenuStartsWithTheFileMenu) {
    THostIDE IDE;
    TMainMenu* Menu = IDE.GetMainMenu();
    ASSERT_TRUE(Menu);
    EXPECT_EQ(ItemNames(Menu->Items()),
              (std::vector<std::string>{"FileMenu", "EditMenu", "SearchMenu", "ViewMenu", "ProjectMenu", "ToolsMenu"}));
    TMenuItem* File = Menu->Items()->Items(0);
    EXPECT_EQ(ItemNames(File), (std::vector<std::string>{"FileNewUnitItem", "FileOpenItem", "FileOpenProjectItem",
                                                         "FileClosedFilesItem", "FileSaveItem", "FileSaveAsItem",
                                                         "FileSaveAllItem", "FileCloseItem", "FileExitItem"}));
    // Index 3 is FileClosedFilesItem in the list above. Code finds the item by that name, while
    // the user reads "Reopen".
    EXPECT_EQ(File->Items(3)->Caption(), "&Reopen");
    EXPECT_EQ(IDE.GetActionList()->ActionCount(), 0);
    EXPECT_EQ(IDE.GetImageList()->Count(), 0);

    // A test may take items away before it loads an expert.
    delete Menu->FindItemByName("FileClosedFilesItem");
    // Deleting the item also takes it out of its parent: nine items before, eight now.
    EXPECT_EQ(File->Count(), 8);
    Menu->Items()->Clear();
    EXPECT_EQ(Menu->Items()->Count(), 0);
}

TEST(Services, HostsWithoutMainMenuFileMenuOrReopenItem) {
    THostIDEOptions Options;
    // Without a main menu the getter answers null, unlike the next case, where a menu exists but
    // has no items.
    Options.MainMenu = false;
    {
        THostIDE IDE(Options);
        EXPECT_EQ(IDE.GetMainMenu(), nullptr);
    }
    // Back to the defaults, so that each case differs from them in one setting.
    Options = {};
    Options.Menus.FileMenu = false;
    {
        THostIDE IDE(Options);
        ASSERT_TRUE(IDE.GetMainMenu());
        // Turning off the File menu leaves no top-level menu at all, not the other five.
        EXPECT_EQ(IDE.GetMainMenu()->Items()->Count(), 0);
    }
    Options = {};
    Options.Menus.ReopenItem = false;
    {
        THostIDE IDE(Options);
        EXPECT_FALSE(IDE.GetMainMenu()->FindItemByName("FileClosedFilesItem"));
        EXPECT_EQ(IDE.GetMainMenu()->Items()->Items(0)->Count(), 8);
    }
}

TEST(Services, ShortCutRunsTheBoundMenuItemThroughItsAction) {
    THostIDE IDE;
    int Runs = 0;
    bool Enabled = true;
    auto* Action = new TAction(IDE.MainForm());
    Action->SetActionList(IDE.ActionList());
    Action->OnExecute = [&](TObject*) { ++Runs; };
    // Enabled is captured by reference, so changing the local further down takes effect at the
    // action's next update, with no call on the action itself.
    Action->OnUpdate = [&](TObject*) { Action->SetEnabled(Enabled); };
    auto* Item = new TMenuItem(Application);
    Item->SetAction(Action);
    Item->SetName("FindUnit");
    IDE.GetMainMenu()->Items()->Items(0)->Add(Item);

    bool BindingDestroyed = false;
    const TShortCut CtrlU = ShortCut('U', ssCtrl);
    // The first name differs from "FindUnit" in case, so the presses below work only if names are
    // matched without regard to it. The second names no item: the key is still recorded, but has
    // nothing to run.
    auto* Binding = new TTestBinding({{CtrlU, "finDUNIT"}, {ShortCut(VK_F11, ssAlt), "NoSuchItem"}}, &BindingDestroyed);
    // The temporary InterfacePtr hands the binding over. From here the raw Binding pointer is good
    // only as long as the IDE holds its reference.
    Binding->FIndex = IDE.AddKeyboardBinding(InterfacePtr<IOTAKeyboardBinding>(Binding));

    std::vector<TKeyboardBindingInfo> Bindings = IDE.KeyBindings();
    // Keys are grouped under the binding that added them: one binding with two keys, not two
    // entries.
    ASSERT_EQ(Bindings.size(), 1u);
    EXPECT_EQ(Bindings[0].Name, "Test.Keys");
    ASSERT_EQ(Bindings[0].Keys.size(), 2u);
    EXPECT_EQ(Bindings[0].Keys[0].Keys, std::vector<TShortCut>{CtrlU});
    EXPECT_EQ(Bindings[0].Keys[0].Flags, 7);
    EXPECT_EQ(Bindings[0].Keys[0].MenuItemName, "finDUNIT");
    EXPECT_FALSE(IDE.AddKeyBinding({CtrlU}, nullptr, nullptr, 0, "", "FindUnit"));  // outside BindKeyboard

    EXPECT_TRUE(IDE.PressShortCut(CtrlU));
    EXPECT_EQ(Runs, 1);
    Enabled = false;  // the update runs first and disables it
    // True means that the key led to a menu item, not that the command ran: the count stays at 1
    // because the update disabled the action first.
    EXPECT_TRUE(IDE.PressShortCut(CtrlU));
    EXPECT_EQ(Runs, 1);
    // Two ways to get false: Alt+F11 is bound to an item that does not exist, and Alt+U is not
    // bound.
    EXPECT_FALSE(IDE.PressShortCut(ShortCut(VK_F11, ssAlt)));
    EXPECT_FALSE(IDE.PressShortCut(ShortCut('U', ssAlt)));

    // Removing releases the binding, whose destructor removes it once more.
    IDE.RemoveKeyboardBinding(Binding->FIndex);
    EXPECT_TRUE(BindingDestroyed);
    EXPECT_TRUE(IDE.KeyBindings().empty());
    EXPECT_FALSE(IDE.PressShortCut(CtrlU));
}

TEST(Services, FailingCommandIsShownAsTheIDEShowsExceptions) {
    // Declared before the IDE, so it is destroyed after it and can still answer while the IDE
    // shuts down.
    TScriptedUser User;
    THostIDE IDE;
    auto* Action = new TAction(IDE.MainForm());
    Action->OnExecute = [](TObject*) { throw Exception("command failed"); };
    auto* Item = new TMenuItem(Application);
    Item->SetAction(Action);
    Item->SetName("Failing");
    IDE.GetMainMenu()->Items()->Items(0)->Add(Item);
    bool Destroyed = false;
    IDE.AddKeyboardBinding(
        InterfacePtr<IOTAKeyboardBinding>(new TTestBinding({{ShortCut('K', ssCtrl), "Failing"}}, &Destroyed)));
    // The exception does not come out of PressShortCut. The key counts as handled and the text
    // goes to the user.
    EXPECT_TRUE(IDE.PressShortCut(ShortCut('K', ssCtrl)));
    EXPECT_EQ(User.Exceptions, std::vector<std::string>{"command failed"});
    // Destroyed is declared after IDE and so goes out of scope first. The binding has to be
    // released here, or its destructor would write to a dead flag while the IDE is being
    // destroyed.
    IDE.UnloadExperts();
    EXPECT_TRUE(Destroyed);
}

TEST(Services, WizardsAreHeldUntilRemoved) {
    THostIDE IDE;
    bool FirstGone = false, SecondGone = false;
    int First = IDE.AddWizard(InterfacePtr<IOTAWizard>(new TTestWizard(&FirstGone)));
    int Second = IDE.AddWizard(InterfacePtr<IOTAWizard>(new TTestWizard(&SecondGone)));
    EXPECT_NE(First, Second);
    EXPECT_EQ(IDE.Wizards().size(), 2u);
    IDE.RemoveWizard(First);
    EXPECT_TRUE(FirstGone);
    EXPECT_FALSE(SecondGone);
    IDE.RemoveWizard(First);  // once only
    // Releases the second wizard while its flag still exists, as the flags go out of scope before
    // the IDE does.
    IDE.UnloadExperts();
    EXPECT_TRUE(SecondGone);
}

TEST(Services, MessageViewKeepsEveryField) {
    THostIDE IDE;
    int Notified = 0;
    IDE.MessageView().AddObserver([&] { ++Notified; });
    IDEService<IOTAMessageServices>()->AddToolMessage("/p/Unit1.pas", "Replaced Unit1 with Unit2", "Rename Unit", 3, 7);
    ASSERT_EQ(IDE.MessageView().Messages().size(), 1u);
    // A copy, not a reference, so it does not depend on the list that is cleared below.
    TToolMessage Line = IDE.MessageView().Messages()[0];
    EXPECT_EQ(Line.FileName, "/p/Unit1.pas");
    EXPECT_EQ(Line.Message, "Replaced Unit1 with Unit2");
    EXPECT_EQ(Line.Prefix, "Rename Unit");
    EXPECT_EQ(Line.Line, 3);
    EXPECT_EQ(Line.Column, 7);
    IDE.ClearToolMessages();
    EXPECT_TRUE(IDE.MessageView().Messages().empty());
    // One call for the added message and one for the clearing; reading the messages causes none.
    EXPECT_EQ(Notified, 2);
}

TEST(Services, AddMaskedAnswersTheImageIndex) {
    THostIDE IDE;
    TBitmap Bitmap;
    Bitmap.SetImage(QImage(16, 16, QImage::Format_RGB32));
    EXPECT_EQ(IDE.AddMasked(&Bitmap, clTeal, "ONE"), 0);
    // The same bitmap under another name gets a new index, so equal pictures are not merged.
    EXPECT_EQ(IDE.AddMasked(&Bitmap, clTeal, "TWO"), 1);
    EXPECT_EQ(IDE.GetImageList()->Count(), 2);
}

TEST(EnvironmentOptions, LiveInTheRegistry) {
    // Built before the IDE and destroyed after it, so it is in place for the IDE's whole life.
    TPrivateRegistry Registry;
    THostIDE IDE;
    // Fetched before the paths are set. The later checks through this same pointer show that it
    // gives current values, not those at the time of the call.
    InterfacePtr<IOTAEnvironmentOptions> Options = IDE.GetEnvironmentOptions();
    EXPECT_EQ(Options->GetOptionValue("LibraryPath"), "");
    IDE.SetLibraryPath("$(BDS)/lib;/opt/units");
    IDE.SetBrowsingPath("$(BDS)/source");
    // The $(BDS) macro comes back as written; it is not expanded on the way in or out.
    EXPECT_EQ(Options->GetOptionValue("LibraryPath"), "$(BDS)/lib;/opt/units");
    EXPECT_EQ(Options->GetOptionValue("BrowsingPath"), "$(BDS)/source");

    // Reads the stored value through a separate registry object, so the check does not rest on
    // what the options object may hold in memory.
    TRegistry Store(KEY_READ);
    ASSERT_TRUE(Store.OpenKeyReadOnly(TEnvironmentOptions::RegistryKey));
    EXPECT_EQ(Store.ReadString("LibraryPath"), "$(BDS)/lib;/opt/units");
    EXPECT_EQ(IDE.LibraryPath(), "$(BDS)/lib;/opt/units");
    EXPECT_EQ(IDE.BrowsingPath(), "$(BDS)/source");
}

TEST(Services, RootIsTheFolderAboveTheExecutables) {
    THostIDE IDE;
    // Both sides are compared as text, so the expected path is first freed of symbolic links and
    // ".." parts.
    EXPECT_EQ(IDE.RootDir() + "/bin", std::filesystem::weakly_canonical(TOLVANE_BIN_DIR).string());
}

// The scan thread reads the module list, the group, the active project, its
// entries and the options while the main thread opens, renames and closes.
TEST(Services, ScanThreadCallsAreSafeWhileModulesChange) {
    TTempDir Disk;
    for (int I = 0; I < 8; ++I) Disk.File("U" + std::to_string(I) + ".pas", "unit U" + std::to_string(I) + ";");
    Disk.File("App.dpr", "program App; uses U0 in 'U0.pas', U1 in 'U1.pas'; begin end.");
    // Gives the project option that the scan checks in each round against "Shared".
    Disk.File("App.dof", "[Directories]\nUnitDir=Shared\n");
    TPrivateRegistry Registry;
    TScriptedUser User;
    THostIDE IDE;
    IDE.SetLibraryPath("/lib");
    ASSERT_TRUE(IDE.OpenProject(Disk / "App.dpr", true));
    ASSERT_TRUE(IDE.OpenFile(Disk / "U0.pas"));
    // U0 stays open throughout, because the loops below open and close U2 to U7. It is the module
    // that gets renamed.
    InterfacePtr<IOTAModule> Renamed = IDE.CurrentModule();

    std::atomic<bool> Stop{false};
    std::atomic<int> Rounds{0};
    // A plain string without a lock: the scan thread writes it, and the main thread reads it only
    // after join. It keeps the last failure, not the first.
    std::string Failure;
    std::thread Scan([&] {
        while (!Stop) {
            InterfacePtr<IOTAModuleServices> Modules = IDEService<IOTAModuleServices>();
            InterfacePtr<IOTAProjectGroup> Group;
            // The count is asked again at each step, and a module can still close between the
            // count and GetModule, so an empty pointer is normal here and is skipped.
            for (int I = 0; I < Modules->GetModuleCount(); ++I) {
                InterfacePtr<IOTAModule> Module = Modules->GetModule(I);
                if (Module && !Group) Group = Supports<IOTAProjectGroup>(Module);
                if (Module && Module->GetFileName().empty()) Failure = "module without a name";
            }
            // The answers of these two calls are dropped; they are made to run against the changes
            // on the main thread.
            Modules->CurrentModule();
            Modules->FindModule(Disk / "U3.pas");
            // While the project is being reopened there may be no group or no active project; the
            // round then skips this part without recording a failure.
            if (InterfacePtr<IOTAProject> Project = Group ? Group->GetActiveProject() : nullptr) {
                if (Project->GetProjectOptions()->GetOptionValue("UnitDir") != "Shared") Failure = "UnitDir";
                for (int I = 0; I < Project->GetModuleCount(); ++I)
                    if (InterfacePtr<IOTAModuleInfo> Info = Project->GetModule(I)) Info->GetFileName();
                Project->GetFileName();
            }
            if (IDEService<IOTAServices>()->GetEnvironmentOptions()->GetOptionValue("LibraryPath") != "/lib")
                Failure = "LibraryPath";
            ++Rounds;
        }
    });
    // Goes on until both sides have done enough: with 40 rounds done here but only 5 scans, the
    // loop continues until the scans reach 20.
    for (int Round = 0; Round < 40 || Rounds < 20; ++Round) {
        // The slash binds tighter than the plus, so for I = 2 this is the path ending in "U", then
        // "2", then ".pas".
        for (int I = 2; I < 8; ++I) IDE.OpenFile(Disk / "U" + std::to_string(I) + ".pas");
        // A rename changes the project's entries and the module's name under the scan.
        User.FileNames.push_back(Disk / (Round % 2 ? "U0.pas" : "Renamed.pas"));
        // Even rounds save as Renamed.pas and odd rounds go back to U0.pas, with one name queued
        // for each save. This must stay an EXPECT: an ASSERT would return with Scan still
        // joinable, and the destructor of std::thread would end the process.
        EXPECT_TRUE(Renamed->Save(true, true));
        for (int I = 2; I < 8; ++I) IDE.CloseFile(Disk / "U" + std::to_string(I) + ".pas");
        // Rounds 9, 19, 29 and so on are odd, so the unit has its first name again, the one
        // App.dpr was written with, when the project is reopened.
        if (Round % 10 == 9) IDE.OpenProject(Disk / "App.dpr", true);
    }
    // The flag is read at the top of the scan's loop, so a round already begun is finished before
    // join returns.
    Stop = true;
    Scan.join();
    EXPECT_EQ(Failure, "");
    EXPECT_TRUE(User.Exceptions.empty());
}
