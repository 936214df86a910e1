// Menu items' ownership and indices, items following their actions, StripHotkey and short-cuts.
#include "platform/vcl/Keys.h"
#include "platform/vcl/Menus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace {
// Keyed by address only: the objects are gone when the counts are read.
std::map<uintptr_t, int> Destroyed;

// Taken before an object is deleted, so its count can be looked up afterwards without using the
// dead pointer.
uintptr_t Key(const void* P) { return reinterpret_cast<uintptr_t>(P); }

class TTrackedItem : public TMenuItem {
public:
    explicit TTrackedItem(TComponent* Owner, const std::string& Caption = "") : TMenuItem(Owner) {
        SetCaption(Caption);
    }
    // Counting, instead of setting a flag, lets the tests tell an item freed twice from one freed
    // once.
    ~TTrackedItem() override { ++Destroyed[reinterpret_cast<uintptr_t>(this)]; }
};

class MenusTest : public ::testing::Test {
protected:
    // Memory is reused, so an item may have the address of one counted in an earlier test.
    void SetUp() override { Destroyed.clear(); }
};

TEST_F(MenusTest, ParentFreesItsItemsAndTheyLeaveTheirOwner) {
    TComponent owner(nullptr);
    auto* parent = new TTrackedItem(nullptr);
    auto* a = new TTrackedItem(&owner);
    auto* b = new TTrackedItem(&owner);
    parent->Add(a);
    // Owner and parent are separate links: b is owned by owner but sits in a. Deleting the top
    // item frees a, which in turn frees b.
    a->Add(b);
    const uintptr_t keyA = Key(a), keyB = Key(b);
    delete parent;
    EXPECT_EQ(Destroyed[keyA], 1);
    EXPECT_EQ(Destroyed[keyB], 1);
    // Both items left their owner as they were destroyed; otherwise the owner would free them
    // again at the end of the test.
    EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST_F(MenusTest, OwnerFreesItemsAndTheyLeaveTheirParent) {
    TMenuItem parent(nullptr);
    auto* owner = new TComponent(nullptr);
    // Has no owner, so the parent frees it. It shows that only the owned item goes when the owner
    // is deleted.
    auto* before = new TTrackedItem(nullptr, "Before");
    auto* owned = new TTrackedItem(owner, "Owned");
    parent.Add(before);
    parent.Add(owned);
    const uintptr_t keyOwned = Key(owned);
    delete owner;
    EXPECT_EQ(Destroyed[keyOwned], 1);
    ASSERT_EQ(parent.Count(), 1);
    EXPECT_EQ(parent.Items(0), before);
}

TEST_F(MenusTest, OwnerOfBothParentAndItemsFreesEachOnce) {
    // The owner frees the items last-created first: the submenu after its
    // items in one order, before them in the other.
    for (bool parentFirst : {true, false}) {
        Destroyed.clear();
        auto* owner = new TComponent(nullptr);
        // With the parent created first, the items go before it and must leave its list. Created
        // last, it is freed first and takes a and b with it, so they must leave the owner before
        // the owner gets to them. Either way a link left behind would mean a second delete.
        TTrackedItem* parent = parentFirst ? new TTrackedItem(owner) : nullptr;
        auto* a = new TTrackedItem(owner);
        auto* b = new TTrackedItem(owner);
        if (!parentFirst) parent = new TTrackedItem(owner);
        parent->Add(a);
        parent->Add(b);
        const std::vector<uintptr_t> all = {Key(parent), Key(a), Key(b)};
        delete owner;
        for (uintptr_t p : all) EXPECT_EQ(Destroyed[p], 1) << parentFirst;
    }
}

TEST_F(MenusTest, MainMenuFreesItsTree) {
    auto* menu = new TMainMenu(nullptr);
    auto* file = new TTrackedItem(nullptr, "&File");
    auto* open = new TTrackedItem(nullptr, "&Open");
    menu->Items()->Add(file);
    file->Add(open);
    open->SetName("FileOpenItem");
    // The search goes below the top level, as this item sits inside another, and it ignores letter
    // case.
    EXPECT_EQ(menu->FindItemByName("fileopenitem"), open);
    const uintptr_t keyFile = Key(file), keyOpen = Key(open);
    delete menu;
    EXPECT_EQ(Destroyed[keyFile], 1);
    EXPECT_EQ(Destroyed[keyOpen], 1);
}

TEST_F(MenusTest, InsertDeleteAndIndices) {
    TMenuItem menu(nullptr);
    auto* a = new TMenuItem(nullptr);
    auto* b = new TMenuItem(nullptr);
    auto* c = new TMenuItem(nullptr);
    a->SetCaption("&Open...");
    b->SetCaption("Save &As");
    c->SetCaption("Clo&se");
    menu.Add(a);
    menu.Add(c);
    // Goes in between the two, so c moves from index 1 to 2.
    menu.Insert(1, b);
    EXPECT_EQ(menu.IndexOf(b), 1);
    EXPECT_EQ(c->MenuIndex(), 2);
    EXPECT_EQ(b->Parent(), &menu);
    // Captions are compared without hotkey markers and letter case, on both sides: "save as"
    // matches "Save &As", and "&Close" matches "Clo&se".
    EXPECT_EQ(menu.Find("save as"), b);
    EXPECT_EQ(menu.Find("&Close"), c);
    EXPECT_EQ(menu.Find("Print"), nullptr);

    EXPECT_THROW(menu.Insert(0, b), EMenuError);  // already in a menu
    // With three items, 0 to 3 are valid positions and 4 is too far. The new item is owned by
    // menu, so it is still freed although the insertion fails.
    EXPECT_THROW(menu.Insert(4, new TMenuItem(&menu)), EMenuError);
    // b is already inside menu, so this would make a loop in the tree.
    EXPECT_THROW(b->Add(&menu), EMenuError);

    menu.Remove(b);  // taken out, not freed
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(b->MenuIndex(), -1);
    EXPECT_EQ(menu.Count(), 2);
    // Possible only because Remove cleared the parent; an item that still has one is refused. It
    // is appended, hence index 2.
    menu.Add(b);
    EXPECT_EQ(b->MenuIndex(), 2);
}

TEST_F(MenusTest, ItemFollowsItsAction) {
    TComponent owner(nullptr);
    auto* action = new TAction(&owner);
    action->SetCaption("Find U&nit...");
    action->SetImageIndex(3);
    TMenuItem item(nullptr);
    int changes = 0;
    item.AddChangeObserver([&](TComponent*, TChange) { ++changes; });
    item.SetAction(action);
    EXPECT_EQ(item.Caption(), "Find U&nit...");
    EXPECT_EQ(item.ImageIndex(), 3);
    action->SetEnabled(false);
    EXPECT_FALSE(item.Enabled());
    action->SetCaption("Other");
    EXPECT_EQ(item.Caption(), "Other");
    // Binding the action, disabling it and renaming it count as one change each, although the
    // binding brings in a caption and an image index together.
    EXPECT_EQ(changes, 3);

    // The action's end unbinds the item instead of leaving it a dangling action.
    delete action;
    EXPECT_EQ(item.Action(), nullptr);
    // With neither an action nor a handler, a click does nothing and must not reach the deleted
    // action.
    item.Click();
}

TEST_F(MenusTest, ClickExecutesTheActionWhichUpdatesFirst) {
    TAction action(nullptr);
    bool allowed = false;
    int runs = 0;
    // The handler sets the state at each click, so the first click stops after the update and runs
    // stays 0.
    action.OnUpdate = [&](TObject*) { action.SetEnabled(allowed); };
    action.OnExecute = [&](TObject* Sender) {
        // The sender is the action and not the menu item that was clicked.
        EXPECT_EQ(Sender, &action);
        ++runs;
    };
    auto* item = new TMenuItem(nullptr);
    item->SetAction(&action);
    item->Click();
    EXPECT_EQ(runs, 0);
    allowed = true;
    item->Click();  // the item still shows the stale disabled state
    EXPECT_EQ(runs, 1);
    // This time the item goes first. It must stop following the action, or the caption change
    // below would notify a freed item.
    delete item;
    action.SetCaption("after the item is gone");
}

TEST_F(MenusTest, ClickWithoutActionRespectsEnabled) {
    TMenuItem item(nullptr);
    int clicks = 0;
    item.OnClick = [&](TObject*) { ++clicks; };
    item.Click();
    item.SetEnabled(false);
    item.Click();
    EXPECT_EQ(clicks, 1);
}

TEST(StripHotkey, RemovesMarkersKeepsDoubledAmpersands) {
    // Read from the left, a doubled ampersand gives one literal "&" and a single one is dropped.
    // So "&&&A" is a pair and then a marker before A, giving "&A"; a marker at the end has no
    // letter and disappears too.
    const std::pair<const char*, const char*> cases[] = {
        {"Find U&nit...", "Find Unit..."},
        {"&Configure Tolvane...", "Configure Tolvane..."},
        {"Plain", "Plain"},
        {"Save && Close", "Save & Close"},
        {"&&&A", "&A"},
        {"Trailing&", "Trailing"},
        {"", ""},
    };
    for (auto [text, expected] : cases) EXPECT_EQ(StripHotkey(text), expected) << text;
}

TEST(ShortCut, EncodesKeyAndModifiers) {
    struct Case {
        uint16_t Key;
        TShiftState Shift;
        TShortCut Code;
        const char* Text;
    };
    // The key is in the low byte and the modifiers are bits above it: Shift 0x2000, Ctrl 0x4000,
    // Alt 0x8000. 'U' is 0x55, so Ctrl+Alt+U is 0x4000 + 0x8000 + 0x55 = 0xC055. In the text Shift
    // comes before Ctrl, and Ctrl before Alt.
    const Case cases[] = {
        {'U', ssCtrl, 0x4055, "Ctrl+U"},
        {VK_F11, ssAlt, 0x807A, "Alt+F11"},
        {'U', ssCtrl | ssAlt, 0xC055, "Ctrl+Alt+U"},
        {VK_DELETE, ssShift | ssCtrl, 0x602E, "Shift+Ctrl+Del"},
        {VK_RETURN, {}, 0x000D, "Enter"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShortCut(c.Key, c.Shift), c.Code) << c.Text;
        EXPECT_EQ(ShortCutToText(c.Code), c.Text);
        EXPECT_EQ(TextToShortCut(c.Text), c.Code) << c.Text;
        uint16_t key;
        TShiftState shift;
        // Splits the code again, so each case is checked in both directions, as text and as key
        // with modifiers.
        ShortCutToKey(c.Code, key, shift);
        EXPECT_EQ(key, c.Key);
        EXPECT_EQ(shift, c.Shift);
    }
    // A key above 0xFF does not fit the low byte and would run into the bits above it. The result
    // is 0, the same value that unknown text gives below.
    EXPECT_EQ(ShortCut(0x100, ssCtrl), 0);  // not a virtual key
    EXPECT_EQ(TextToShortCut("Ctrl+Nothing"), 0);
}
}  // namespace
