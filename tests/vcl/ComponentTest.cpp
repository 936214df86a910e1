// Component ownership, look-up by name and free notification.
#include "platform/vcl/Component.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace {
// Counts how often each tracked object's destructor ran.
// Keyed by address only: the objects are gone when the counts are read.
std::map<uintptr_t, int> Destroyed;

// Tests take the key while the object lives, then look up the number after the delete without
// touching the dead pointer.
uintptr_t Key(const void* P) { return reinterpret_cast<uintptr_t>(P); }

class TTracked : public TComponent {
public:
    explicit TTracked(TComponent* Owner) : TComponent(Owner) {}
    // A leaked object stays at 0 and one freed twice reaches 2, so a test that expects 1 catches
    // both.
    ~TTracked() override { ++Destroyed[reinterpret_cast<uintptr_t>(this)]; }
};

class TWatcher : public TComponent {
public:
    explicit TWatcher(TComponent* Owner = nullptr) : TComponent(Owner) {}
    // The pointers may belong to components that are already destroyed; tests compare them and
    // never follow them.
    std::vector<std::pair<TComponent*, TOperation>> Heard;

protected:
    void Notification(TComponent* Component, TOperation Operation) override {
        Heard.emplace_back(Component, Operation);
    }
};

class ComponentTest : public ::testing::Test {
protected:
    // A new object can get the address of one freed in an earlier test, so old counts would be
    // added to its own.
    void SetUp() override { Destroyed.clear(); }
};

TEST_F(ComponentTest, OwnerFreesWhatItOwnsOnce) {
    auto* owner = new TTracked(nullptr);
    auto* a = new TTracked(owner);
    auto* b = new TTracked(a);  // owned in turn by an owned component
    auto* c = new TTracked(owner);
    // Only direct children count: b belongs to a, so the owner has two components, not three.
    ASSERT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->Components(0), a);
    EXPECT_EQ(b->Owner(), a);
    const std::vector<uintptr_t> all = {Key(owner), Key(a), Key(b), Key(c)};
    delete owner;
    for (uintptr_t p : all) EXPECT_EQ(Destroyed[p], 1);
}

TEST_F(ComponentTest, ComponentFreedElsewhereLeavesItsOwner) {
    TTracked owner(nullptr);
    auto* a = new TTracked(&owner);
    auto* b = new TTracked(&owner);
    delete a;
    ASSERT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0), b);
    // The indices close up: b was at 1 and moves to 0 once a is gone.
    EXPECT_EQ(b->ComponentIndex(), 0);
}

TEST_F(ComponentTest, FindComponentIgnoresLetterCase) {
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    a->SetName("FindUnit");
    new TComponent(&owner);  // unnamed: never found by the empty name
    EXPECT_EQ(owner.FindComponent("FINDUNIT"), a);
    EXPECT_EQ(owner.FindComponent("FindProject"), nullptr);
    EXPECT_EQ(owner.FindComponent(""), nullptr);
}

TEST_F(ComponentTest, InsertComponentMovesOwnership) {
    TComponent first(nullptr), second(nullptr);
    auto* a = new TComponent(&first);
    // The first owner must let go as the second takes over. Both are destroyed at the end of the
    // test, and a component still listed in each would be freed twice.
    second.InsertComponent(a);
    EXPECT_EQ(first.ComponentCount(), 0);
    EXPECT_EQ(a->Owner(), &second);
}

TEST_F(ComponentTest, OwnerHearsOfInsertAndRemove) {
    TWatcher owner;
    auto* a = new TComponent(&owner);
    delete a;
    ASSERT_EQ(owner.Heard.size(), 2u);
    EXPECT_EQ(owner.Heard[0].second, opInsert);
    // The cast gives make_pair the type that Heard stores. The pointer is stale here and only its
    // value is compared.
    EXPECT_EQ(owner.Heard[1], std::make_pair(static_cast<TComponent*>(a), opRemove));
}

TEST_F(ComponentTest, FreeNotificationWorksBothWaysAndOnlyOnce) {
    TWatcher watcher;
    auto* watched = new TComponent(nullptr);
    watched->FreeNotification(&watcher);
    delete watched;
    ASSERT_EQ(watcher.Heard.size(), 1u);
    EXPECT_EQ(watcher.Heard[0].first, watched);

    // The watcher going first must not leave the watched one a dangling link.
    auto* first = new TWatcher;
    TWatcher second;
    // Here first asks to hear of the end of second. The link is held on both sides, so deleting
    // first tells second, which drops it and will not notify a dead object when it is destroyed
    // itself.
    second.FreeNotification(first);
    delete first;
    EXPECT_EQ(second.Heard.size(), 1u);
}

TEST_F(ComponentTest, ObserversMayRemoveThemselvesWhileTold) {
    TComponent subject(nullptr);
    std::vector<TChange> heard;
    // Declared before the lambda, which captures it by reference. The number arrives when
    // AddChangeObserver returns, before any change can call the observer.
    int self = 0;
    self = subject.AddChangeObserver([&](TComponent*, TChange What) {
        heard.push_back(What);
        subject.RemoveChangeObserver(self);
    });
    int calls = 0;
    subject.AddChangeObserver([&](TComponent*, TChange) { ++calls; });
    // The first name reaches both observers, though one removes itself during the round and the
    // list shrinks while it is being walked. The second name reaches only the counter, so heard
    // has one entry and calls is 2.
    subject.SetName("A");
    subject.SetName("B");
    EXPECT_EQ(heard, std::vector<TChange>{TChange::Properties});
    EXPECT_EQ(calls, 2);
}

TEST_F(ComponentTest, ObserversHearTheEnd) {
    auto* subject = new TComponent(nullptr);
    // Starts at the other value, so the check passes only if the observer was really called with
    // Destroying.
    TChange last = TChange::Properties;
    subject->AddChangeObserver([&](TComponent*, TChange What) { last = What; });
    delete subject;
    EXPECT_EQ(last, TChange::Destroying);
}
}  // namespace
