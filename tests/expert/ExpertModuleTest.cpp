// The real libtolvane.so loaded into the host IDE model.
#include "tests/support/LoadedExpert.h"
#include "tests/support/TempDir.h"

#include "host/model/HostIDE.h"
#include "host/model/Module.h"
#include "host/model/ModuleFileEditor.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Keys.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Mutex.h"

#include <QImage>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace {
// Checks what the real expert module leaves in a model of the host IDE: a submenu, its actions and
// images, the key bindings, the wizard and the mutex. Tests on the shared fixture start with the
// module loaded, while the anchor, unloading and refusal tests build their own THostIDE, because
// they arrange the IDE before the load or call the entry point by hand. The helpers find menu
// items and actions by name or category, so those strings tie the checks together. The last test
// needs no IDE and reads the module's symbol table from the file.
const std::string ResourcesDir = std::string(TOLVANE_FIXTURES) + "/../../resources";

TWizardInitProc EntryPoint() {
    // RTLD_NODELETE keeps the library mapped for the life of the process, so the returned function
    // pointer stays valid although the handle is never closed. RTLD_NOW makes an unresolved symbol
    // fail here, with its text in dlerror, and not at some later call.
    void* handle = dlopen(TolvaneModuleFile.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    EXPECT_NE(handle, nullptr) << dlerror();
    // A failed load is recorded as a test failure but still returns null, so the caller has to
    // check before calling.
    return handle ? reinterpret_cast<TWizardInitProc>(dlsym(handle, WizardEntryPoint)) : nullptr;
}

// Goes by position, so the File menu must be the first item of the main menu. The refusal cases,
// which take away the main menu or the File menu, can't use it.
TMenuItem* FileMenu(THostIDE& IDE) { return IDE.GetMainMenu()->Items()->Items(0); }

// Ignores letter case, which the anchor test relies on when it renames the item to lower case. The
// first match wins, and -1 means there is none, so check it before adding 1: otherwise a missing
// anchor would quietly point at item 0.
int IndexOfName(TMenuItem* Menu, const std::string& Name) {
    for (int i = 0; i < Menu->Count(); ++i)
        if (SameText(Menu->Items(i)->Name(), Name)) return i;
    return -1;
}

// Keeps the order of the IDE's action list, which the test of the six names compares exactly.
std::vector<TAction*> TolvaneActions(THostIDE& IDE) {
    std::vector<TAction*> result;
    for (int i = 0; i < IDE.ActionList()->ActionCount(); ++i)
        if (IDE.ActionList()->Actions(i)->Category() == "Tolvane") result.push_back(IDE.ActionList()->Actions(i));
    return result;
}

// Looks only at the Tolvane category and, unlike IndexOfName, minds letter case. Returns null when
// nothing matches.
TAction* ActionNamed(THostIDE& IDE, const std::string& Name) {
    for (TAction* action : TolvaneActions(IDE))
        if (action->Name() == Name) return action;
    return nullptr;
}

using ExpertLoaded = TLoadedExpert;

TEST_F(ExpertLoaded, SubmenuSitsBehindTheReopenItem) {
    TMenuItem* file = FileMenu(IDE);
    int anchor = IndexOfName(file, "FileClosedFilesItem");
    ASSERT_GE(anchor, 0);
    TMenuItem* submenu = file->Items(anchor + 1);
    EXPECT_EQ(submenu->Caption(), "Tolvane");
    EXPECT_EQ(submenu->Name(), "");
    EXPECT_EQ(submenu->ShortCut(), 0);
    EXPECT_FALSE(submenu->Checked());
    EXPECT_TRUE(submenu->Enabled());
    EXPECT_FALSE(submenu->OnClick);
    EXPECT_EQ(submenu->HelpContext(), 0);
    EXPECT_EQ(submenu->Action(), nullptr);

    // The order shown in the menu, which is not that of the action list: there AddUnit comes
    // before FindProject.
    const std::pair<const char*, const char*> items[] = {
        {"FindUnit", "Find U&nit..."},
        {"FindProject", "Find &Project..."},
        {"AddUnit", "&Add Unit..."},
        {"RenameUnit", "&Rename Unit..."},
        {"ConfigureTolvane", "&Configure Tolvane..."},
        {"FindDeclaration", "Find &Declaration..."},
    };
    ASSERT_EQ(submenu->Count(), 6);
    for (int i = 0; i < 6; ++i) {
        TMenuItem* item = submenu->Items(i);
        EXPECT_EQ(item->Name(), items[i].first);
        EXPECT_EQ(item->Caption(), items[i].second);
        // The items belong to Application while their actions belong to the main form. The refusal
        // check depends on this when it looks for a left-over item through Application.
        EXPECT_EQ(item->Owner(), Application);
        ASSERT_NE(item->Action(), nullptr);
        EXPECT_EQ(item->Action()->Name(), item->Name());
    }
}

TEST_F(ExpertLoaded, SixActionsInTheIDEsListOwnedByItsMainForm) {
    std::vector<std::string> names;
    for (TAction* action : TolvaneActions(IDE)) {
        names.push_back(action->Name());
        EXPECT_EQ(action->Owner(), IDE.MainForm());
        EXPECT_EQ(action->Owner(), Application->MainForm());
        EXPECT_TRUE(action->OnExecute);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"FindUnit", "AddUnit", "FindProject", "RenameUnit", "ConfigureTolvane",
                                               "FindDeclaration"}));
    EXPECT_TRUE(ActionNamed(IDE, "AddUnit")->OnUpdate);
    EXPECT_TRUE(ActionNamed(IDE, "FindDeclaration")->OnUpdate);
    EXPECT_TRUE(ActionNamed(IDE, "RenameUnit")->OnUpdate);
    EXPECT_FALSE(ActionNamed(IDE, "FindUnit")->OnUpdate);
}

TEST_F(ExpertLoaded, OnlyFindUnitAndAddUnitHaveImagesMaskedByTheirTopLeftPixel) {
    EXPECT_EQ(ActionNamed(IDE, "FindProject")->ImageIndex(), -1);
    EXPECT_EQ(ActionNamed(IDE, "RenameUnit")->ImageIndex(), -1);
    EXPECT_EQ(ActionNamed(IDE, "ConfigureTolvane")->ImageIndex(), -1);
    // Pairs each action with the bitmap its image must come from.
    for (auto [action, file] : {std::pair{"FindUnit", "VINTREL.bmp"}, std::pair{"AddUnit", "ADDUNIT.bmp"}}) {
        int index = ActionNamed(IDE, action)->ImageIndex();
        ASSERT_GE(index, 0) << action;
        // The menu item must show the same picture as its action, so both have to carry the same
        // index.
        EXPECT_EQ(IDE.GetMainMenu()->FindItemByName(action)->ImageIndex(), index);
        QImage shown = IDE.ImageList()->Image(index);
        QImage source(QString::fromStdString(ResourcesDir + "/" + file));
        // Stops the test on another size, because the loop below reads the source at fixed
        // coordinates from 0 to 15.
        ASSERT_EQ(source.size(), QSize(16, 16));
        const QRgb mask = source.pixel(0, 0);
        EXPECT_EQ(ColorFromQRgb(mask), clTeal);
        // Each pixel of the mask colour must be fully transparent (alpha 0) and each other one
        // fully opaque (255). Pixel (0, 0) supplies the mask, so it has to be transparent, and so
        // does a pixel of that colour inside the picture.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(qAlpha(shown.pixel(x, y)), source.pixel(x, y) == mask ? 0 : 255) << action << x << "," << y;
    }
    EXPECT_NE(ActionNamed(IDE, "FindUnit")->ImageIndex(), ActionNamed(IDE, "AddUnit")->ImageIndex());
}

TEST_F(ExpertLoaded, FourShortCutsBoundToMenuItemsByName) {
    auto bindings = IDE.KeyBindings();
    // All four shortcuts are registered under one binding, not one binding each.
    ASSERT_EQ(bindings.size(), 1u);
    EXPECT_EQ(bindings[0].Name, "QZ.Tolvane");
    EXPECT_EQ(bindings[0].DisplayName, "Tolvane Shortucuts");
    const std::pair<TShortCut, const char*> expected[] = {
        {ShortCut('U', ssCtrl), "FindUnit"},
        {ShortCut(VK_F11, ssAlt), "AddUnit"},
        {ShortCut('U', ssCtrl | ssAlt), "FindProject"},
        {ShortCut('A', ssCtrl | ssShift), "FindDeclaration"},
    };
    ASSERT_EQ(bindings[0].Keys.size(), 4u);
    // The commands' own dialogs are not what this shows: each action records
    // that its menu item ran it.
    std::string ran;
    for (TAction* action : TolvaneActions(IDE)) {
        // Replaces the module's own update rule, which would leave AddUnit disabled here because
        // no editor is open.
        action->OnUpdate = [action](TObject*) { action->SetEnabled(true); };
        action->OnExecute = [&ran, action](TObject*) { ran = action->Name(); };
    }
    for (size_t i = 0; i < 4; ++i) {
        const TKeyBinding& key = bindings[0].Keys[i];
        EXPECT_EQ(key.Keys, std::vector<TShortCut>{expected[i].first});
        // With no key procedure, the menu item's name is the only link from the key to its
        // command.
        EXPECT_EQ(key.KeyProc, nullptr);
        EXPECT_EQ(key.Context, nullptr);
        EXPECT_EQ(key.Flags, 7);
        EXPECT_EQ(key.Keyboard, "QZ.Tolvane");
        EXPECT_EQ(key.MenuItemName, expected[i].second);
        EXPECT_NE(IDE.GetMainMenu()->FindItemByName(key.MenuItemName), nullptr);
        // Cleared before each press, so a key that runs nothing shows up as an empty name and not
        // as the one left by the previous key.
        ran.clear();
        EXPECT_TRUE(IDE.PressShortCut(expected[i].first));
        EXPECT_EQ(ran, expected[i].second);
    }
}

TEST_F(ExpertLoaded, TheWizard) {
    auto wizards = IDE.Wizards();
    ASSERT_EQ(wizards.size(), 1u);
    EXPECT_EQ(wizards[0]->GetIDString(), "QZ.Tolvane");
    EXPECT_EQ(wizards[0]->GetName(), "Tolvane");
    EXPECT_EQ(wizards[0]->GetState(), 0);
    wizards[0]->Execute();
    EXPECT_TRUE(MutexHeldByProcess("Vintrel100"));
    EXPECT_TRUE(MutexExists("Vintrel100"));
}

// The update rules read the IDE's current editor and module.
class UpdateRules : public ExpertLoaded {
protected:
    // Gives each file the same content, so only the file name can make the cases differ.
    std::string Write(const std::string& Name) { return FDir.File(Name, "unit X;\n"); }
    std::pair<bool, bool> Enabled() {
        TAction* addUnit = ActionNamed(IDE, "AddUnit");
        TAction* renameUnit = ActionNamed(IDE, "RenameUnit");
        // Update runs the action's OnUpdate handler. Without it, Enabled would return the state
        // left by an earlier file.
        addUnit->Update();
        renameUnit->Update();
        return {addUnit->Enabled(), renameUnit->Enabled()};
    }
    TTempDir FDir;
};

TEST_F(UpdateRules, AddUnitForPasPpAndDprEditorsRenameUnitForPasAndPpModules) {
    EXPECT_EQ(Enabled(), std::make_pair(false, false)) << "no editor";
    struct Case {
        const char* File;
        bool AddUnit, RenameUnit;
    };
    const Case cases[] = {
        {"Alpha.pas", true, true},
        {"Beta.PAS", true, true},
        {"Demo.dpr", true, false},
        {"Loud.DPR", true, false},
        {"Pack.dpk", false, false},
        {"Defs.inc", false, false},
        {"Notes.txt", false, false},
        {"Gamma.pas", true, true},
        // Free Pascal's units are as often .pp as .pas.
        {"Delta.pp", true, true},
        {"Loud.PP", true, true},
        {"Compiled.ppu", false, false},
        // A Lazarus program is a program file.
        {"Tally.lpr", true, false},
        {"Loud.LPR", true, false},
    };
    // The files are opened one after another in the same IDE, so each step also tests the change
    // from the one before: Gamma.pas must switch both actions on again after Notes.txt switched
    // them off.
    for (const Case& c : cases) {
        ASSERT_TRUE(IDE.OpenFile(Write(c.File))) << c.File;
        EXPECT_EQ(Enabled(), std::make_pair(c.AddUnit, c.RenameUnit)) << c.File;
    }
}

TEST_F(UpdateRules, AddUnitAsksTheTopBufferRenameUnitTheModule) {
    std::string unit = Write("Form1.pas");
    // Written before the unit is opened, so that the module finds its form file and counts two
    // files.
    FDir.File("Form1.dfm", "object Form1: TForm1\nend\n");
    ASSERT_TRUE(IDE.OpenFile(unit));
    InterfacePtr<IOTAModule> module = IDE.FindModule(unit);
    ASSERT_EQ(module->GetModuleFileCount(), 2);
    // The form file in front: the module is still the unit, but there is no edit buffer.
    IDE.SetFrontEditor(dynamic_cast<TModuleFileEditor*>(module->GetModuleFileEditor(1).get()));
    EXPECT_EQ(Enabled(), std::make_pair(false, true));

    // A Lazarus form unit: a .pp with its .lfm.
    std::string lazarus = Write("Form2.pp");
    FDir.File("Form2.lfm", "object Form2: TForm2\nend\n");
    ASSERT_TRUE(IDE.OpenFile(lazarus));
    InterfacePtr<IOTAModule> lazarusModule = IDE.FindModule(lazarus);
    ASSERT_EQ(lazarusModule->GetModuleFileCount(), 2);
    EXPECT_EQ(lazarusModule->GetModuleFileEditor(1)->GetFileName(), FDir / "Form2.lfm");
}

TEST(ExpertAnchor, SubmenuFollowsTheAnchorWhereverItIs) {
    struct Case {
        const char* Name;
        // Runs before the module is loaded, since the load is what looks for the anchor.
        std::function<void(TMenuItem* File)> Arrange;
    };
    const Case cases[] = {
        {"anchor in other letter case",
         [](TMenuItem* File) {
             File->Items(IndexOfName(File, "FileClosedFilesItem"))->SetName("fileclosedfilesitem");
         }},
        {"anchor is the last item",
         [](TMenuItem* File) {
             TMenuItem* anchor = File->Items(IndexOfName(File, "FileClosedFilesItem"));
             // Takes the item out and puts the same pointer back, so the item must outlive its
             // removal from the menu.
             File->Remove(anchor);
             File->Add(anchor);
         }},
        {"anchor is the first item",
         [](TMenuItem* File) {
             TMenuItem* anchor = File->Items(IndexOfName(File, "FileClosedFilesItem"));
             File->Remove(anchor);
             File->Insert(0, anchor);
         }},
    };
    for (const Case& c : cases) {
        THostIDE IDE;
        TMenuItem* file = FileMenu(IDE);
        c.Arrange(file);
        // Counted after the rearranging, so the load alone accounts for the one extra item. With
        // the anchor last among n items it sits at n - 1 and the submenu at n; with the anchor
        // first they sit at 0 and 1.
        int count = file->Count();
        ASSERT_TRUE(IDE.LoadExpert(TolvaneModuleFile)) << c.Name;
        int anchor = IndexOfName(file, "FileClosedFilesItem");
        ASSERT_EQ(file->Count(), count + 1) << c.Name;
        EXPECT_EQ(file->Items(anchor + 1)->Caption(), "Tolvane") << c.Name;
    }
}

TEST(ExpertUnloading, TerminateRemovesTheWizardAndTheBinding) {
    THostIDE IDE;
    // Calls the entry point directly instead of LoadExpert, because the test needs the terminate
    // procedure in its own hands.
    TWizardInitProc init = EntryPoint();
    ASSERT_NE(init, nullptr);
    TWizardTerminateProc terminate = nullptr;
    ASSERT_TRUE(init(&IDE, nullptr, terminate));
    ASSERT_NE(terminate, nullptr);
    ASSERT_EQ(IDE.Wizards().size(), 1u);
    ASSERT_EQ(IDE.KeyBindings().size(), 1u);
    terminate();
    EXPECT_TRUE(IDE.Wizards().empty());
    EXPECT_TRUE(IDE.KeyBindings().empty());
    EXPECT_FALSE(IDE.PressShortCut(ShortCut('U', ssCtrl)));
    // The actions and items stay with their owners, with nothing of the gone
    // wizard left to run.
    TAction* findUnit = ActionNamed(IDE, "FindUnit");
    ASSERT_NE(findUnit, nullptr);
    EXPECT_FALSE(findUnit->OnExecute);
    // Execute reports false because no handler is left to run.
    EXPECT_FALSE(findUnit->Execute());
    // Has no expectation of its own: the click must simply do nothing, without reaching into the
    // wizard that is gone.
    IDE.GetMainMenu()->FindItemByName("AddUnit")->Click();
}

// Each case in a fresh process of its own, so that no earlier load in this
// process has created the mutex already.
void ExpectRefusedLoad(THostIDEOptions Options) {
    THostIDE IDE(Options);
    // An ASSERT only leaves this function, not the child process. The caller still sees the
    // failure through HasFailure.
    ASSERT_FALSE(IDE.LoadExpert(TolvaneModuleFile));
    // A refused module stays in the IDE's list, with its error text, although it is not loaded.
    EXPECT_FALSE(IDE.Experts().back().Loaded);
    EXPECT_EQ(IDE.Experts().back().Error, "Assertion failure (uMain)");
    EXPECT_TRUE(IDE.Wizards().empty());
    EXPECT_TRUE(IDE.KeyBindings().empty());
    EXPECT_FALSE(MutexHeldByProcess("Vintrel100"));
    // What was built before the failure stays with its owner and runs nothing.
    std::vector<TAction*> actions = TolvaneActions(IDE);
    EXPECT_EQ(actions.size(), 6u);
    for (TAction* action : actions) {
        EXPECT_EQ(action->Owner(), IDE.MainForm());
        EXPECT_FALSE(action->OnExecute);
        EXPECT_FALSE(action->OnUpdate);
    }
    // The menu items went with the submenu that never reached the File menu.
    EXPECT_EQ(Application->FindComponent("FindUnit"), nullptr);

    TWizardTerminateProc terminate = nullptr;
    // LoadExpert turned the failure into an error text; called directly, the entry point lets the
    // exception out. It must do so before handing over a terminate procedure, so that variable
    // stays null.
    EXPECT_THROW(EntryPoint()(&IDE, nullptr, terminate), EAssertionFailed);
    EXPECT_EQ(terminate, nullptr);
    EXPECT_TRUE(IDE.Wizards().empty());
}

TEST(ExpertRefused, WithoutMainMenuFileMenuOrAnchor) {
    // The threadsafe style starts the test program anew for each death test instead of only
    // forking, so a child doesn't inherit modules or mutexes from tests that ran earlier.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each case takes away one thing on the path to the anchor and leaves the other options at
    // their defaults.
    const std::pair<const char*, THostIDEOptions> cases[] = {
        {"no main menu", {.MainMenu = false}},
        {"no File menu", {.Menus = {.FileMenu = false}}},
        {"no FileClosedFilesItem", {.Menus = {.ReopenItem = false}}},
    };
    for (const auto& [name, options] : cases) {
        SCOPED_TRACE(name);
        // Expectations that fail in the child are not counted in the parent, so they travel as the
        // exit code: 1 if there was a failure, 0 if not. The empty pattern accepts whatever the
        // child printed.
        EXPECT_EXIT(
            {
                ExpectRefusedLoad(options);
                std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
            },
            ::testing::ExitedWithCode(0), "")
            << name;
    }
}

// The module's defined dynamic symbols, each with its binding, from its dynamic symbol table.
std::vector<std::pair<std::string, int>> DefinedDynamicSymbols(const std::string& FileName) {
    std::ifstream In(FileName, std::ios::binary);
    const std::string Image((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    std::vector<std::pair<std::string, int>> Symbols;
    // A file that can't be read gives an empty image and so an empty list, which the caller must
    // treat as a failure.
    if (Image.size() < sizeof(Elf64_Ehdr)) return Symbols;
    // Header, sections and names all point into Image, so they hold only until this function
    // returns; the result keeps its own copies of the names.
    const auto* Header = reinterpret_cast<const Elf64_Ehdr*>(Image.data());
    const auto* Sections = reinterpret_cast<const Elf64_Shdr*>(Image.data() + Header->e_shoff);
    for (int I = 0; I < Header->e_shnum; ++I) {
        if (Sections[I].sh_type != SHT_DYNSYM) continue;
        // For a symbol table, sh_link is the index of the section with its names, and st_name is
        // an offset into that section.
        const char* Names = Image.data() + Sections[Sections[I].sh_link].sh_offset;
        const auto* Table = reinterpret_cast<const Elf64_Sym*>(Image.data() + Sections[I].sh_offset);
        // The entry count is the section size divided by the entry size: 240 bytes at 24 each make
        // 10 symbols. Undefined entries are imports and are skipped, as is the reserved entry 0,
        // which is undefined too.
        for (size_t J = 0; J < Sections[I].sh_size / sizeof(Elf64_Sym); ++J)
            if (Table[J].st_shndx != SHN_UNDEF && ELF64_ST_BIND(Table[J].st_info) != STB_LOCAL)
                Symbols.emplace_back(Names + Table[J].st_name, ELF64_ST_BIND(Table[J].st_info));
    }
    return Symbols;
}

// Besides the entry point, the module defines only its copies of the platform's type information
// and virtual tables, weak, so that the IDE's copies win at load.
TEST(ExpertModule, ExportsItsEntryPointAndNothingElse) {
    const auto Symbols = DefinedDynamicSymbols(TolvaneModuleFile);
    ASSERT_FALSE(Symbols.empty());
    std::vector<std::string> Strong;
    for (const auto& [Name, Binding] : Symbols) {
        if (Binding == STB_GLOBAL) {
            Strong.push_back(Name);
        } else {
            // These are the C++ ABI's prefixes for type information, type names and virtual
            // tables. A weak symbol of another kind, such as an inline function, fails here with
            // its name.
            EXPECT_TRUE(Name.starts_with("_ZTI") || Name.starts_with("_ZTS") || Name.starts_with("_ZTV")) << Name;
        }
    }
    // Comparing the whole list checks both that the entry point is exported and that no second
    // strong symbol is.
    EXPECT_EQ(Strong, std::vector<std::string>{WizardEntryPoint});
}

}  // namespace
