// Actions and action lists: execute and update, defaults, ownership, observers.
#include "platform/vcl/ActnList.h"

#include <gtest/gtest.h>

namespace {
TEST(Action, ExecuteUpdatesFirstAndADisabledActionDoesNotRun) {
    TAction action(nullptr);
    std::vector<std::string> calls;
    bool enable = true;
    // Puts the action in the state the test wants at the moment of asking, so the result of
    // Execute depends on the update having run first. The first call gives "update", "execute";
    // the second only "update", because the handler has just disabled the action.
    action.OnUpdate = [&](TObject*) {
        calls.push_back("update");
        action.SetEnabled(enable);
    };
    action.OnExecute = [&](TObject*) { calls.push_back("execute"); };
    EXPECT_TRUE(action.Execute());
    enable = false;
    EXPECT_FALSE(action.Execute());
    EXPECT_EQ(calls, (std::vector<std::string>{"update", "execute", "update"}));

    TAction bare(nullptr);
    EXPECT_FALSE(bare.Execute());  // nothing to run
    EXPECT_FALSE(bare.Update());
}

TEST(Action, Defaults) {
    TAction action(nullptr);
    EXPECT_EQ(action.ImageIndex(), -1);
    EXPECT_TRUE(action.Enabled());
    EXPECT_TRUE(action.Visible());
    EXPECT_EQ(action.ActionList(), nullptr);
}

TEST(ActionList, HoldsActionsWithoutOwningThem) {
    // Owns both actions and frees b at the end. The list is on the heap because the test deletes
    // it before the action.
    TComponent owner(nullptr);
    auto* list = new TActionList(nullptr);
    auto* a = new TAction(&owner);
    auto* b = new TAction(&owner);
    a->SetActionList(list);
    b->SetActionList(list);
    ASSERT_EQ(list->ActionCount(), 2);
    EXPECT_EQ(list->Actions(1), b);

    delete a;  // destroyed by anyone: leaves the list
    ASSERT_EQ(list->ActionCount(), 1);
    EXPECT_EQ(list->Actions(0), b);

    TActionList other(nullptr);
    // An action is in one list at a time: joining the second takes it out of the first, so the
    // counts become 0 and 1.
    b->SetActionList(&other);
    EXPECT_EQ(list->ActionCount(), 0);
    EXPECT_EQ(other.ActionCount(), 1);

    b->SetActionList(list);
    delete list;  // the action outlives its list
    EXPECT_EQ(b->ActionList(), nullptr);
    EXPECT_EQ(owner.ComponentCount(), 1);
}

TEST(Action, ObserversHearPropertyChangesOnly) {
    TAction action(nullptr);
    int changes = 0;
    action.AddChangeObserver([&](TComponent*, TChange) { ++changes; });
    action.SetCaption("A");
    action.SetCaption("A");  // no change
    action.SetEnabled(false);
    action.SetCategory("Tolvane");
    // Caption, enabled state and category give one change each; setting the same caption again
    // gives none.
    EXPECT_EQ(changes, 3);
}
}  // namespace
