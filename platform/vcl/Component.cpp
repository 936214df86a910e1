/*
 * Keeps two kinds of links between components, owner to owned and free-notification pairs, and
 * tells observers of changes. Links are recorded on both sides, and both sides are updated before
 * Notification runs, so a handler sees lists that already agree.
 */
#include "platform/vcl/Component.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {
template <class T>
void Erase(std::vector<T>& List, const T& Item) {
    auto it = std::find(List.begin(), List.end(), Item);
    if (it != List.end()) List.erase(it);
}
}  // namespace

TComponent::TComponent(TComponent* Owner) {
    // The owner's Notification runs from here, while the new component is still a bare TComponent
    // with an empty name.
    if (Owner) Owner->InsertComponent(this);
}

TComponent::~TComponent() {
    Changed(TChange::Destroying);
    FObservers.clear();
    // Each side of a free notification forgets the other before it hears of
    // this end, so neither is told twice.
    std::vector<TComponent*> notifies;
    notifies.swap(FFreeNotifies);
    for (TComponent* c : notifies) Erase(c->FFreeNotifies, static_cast<TComponent*>(this));
    // Derived destructors have already run, so a handler may compare this pointer but must not use
    // it as its former class.
    for (TComponent* c : notifies) c->Notification(this, opRemove);
    // The last owned first, as the platform does; a component taken out first
    // does not come back to this list while it is destroyed.
    while (!FComponents.empty()) {
        TComponent* c = FComponents.back();
        FComponents.pop_back();
        // With no owner set, the child's destructor skips RemoveComponent, so this owner gets no
        // opRemove for it. Children inserted as A, B, C are freed C, B, A.
        c->FOwner = nullptr;
        delete c;
    }
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::SetName(const std::string& Value) {
    if (FName == Value) return;
    FName = Value;
    Changed();
}

TComponent* TComponent::Components(int Index) const {
    if (Index < 0 || Index >= ComponentCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FComponents[Index];
}

TComponent* TComponent::FindComponent(const std::string& Name) const {
    if (Name.empty()) return nullptr;
    // Names are not kept unique; among duplicates the earliest inserted wins.
    for (TComponent* c : FComponents)
        if (SameText(c->FName, Name)) return c;
    return nullptr;
}

int TComponent::ComponentIndex() const {
    if (!FOwner) return -1;
    auto& list = FOwner->FComponents;
    return int(std::find(list.begin(), list.end(), this) - list.begin());
}

void TComponent::InsertComponent(TComponent* Component) {
    if (!Component || Component->FOwner == this) return;
    // The old owner hears opRemove before the new one hears opInsert.
    if (Component->FOwner) Component->FOwner->RemoveComponent(Component);
    FComponents.push_back(Component);
    Component->FOwner = this;
    Notification(Component, opInsert);
}

void TComponent::RemoveComponent(TComponent* Component) {
    if (!Component || Component->FOwner != this) return;
    Erase(FComponents, Component);
    Component->FOwner = nullptr;
    Notification(Component, opRemove);
}

void TComponent::FreeNotification(TComponent* Component) {
    if (!Component || Component == this) return;
    // Checking one list is enough, because pairs are added and removed on both sides together.
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), Component) == FFreeNotifies.end()) {
        FFreeNotifies.push_back(Component);
        Component->FFreeNotifies.push_back(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent* Component) {
    if (!Component) return;
    Erase(FFreeNotifies, Component);
    Erase(Component->FFreeNotifies, static_cast<TComponent*>(this));
}

int TComponent::AddChangeObserver(TChangeObserver Observer) {
    int id = FNextObserverId++;
    FObservers.emplace_back(id, std::move(Observer));
    return id;
}

void TComponent::RemoveChangeObserver(int Id) {
    std::erase_if(FObservers, [Id](const auto& entry) { return entry.first == Id; });
}

void TComponent::Changed(TChange What) {
    if (FObservers.empty()) return;
    // An observer may remove itself, or others, while it is told.
    std::vector<int> ids;
    // Ids are never reused, so the snapshot stays unambiguous: with 1, 2 and 3 registered, if 1
    // removes 2, then 3 is still told. Observers added meanwhile wait for the next change.
    for (const auto& entry : FObservers) ids.push_back(entry.first);
    for (int id : ids) {
        auto it = std::find_if(FObservers.begin(), FObservers.end(), [id](const auto& e) { return e.first == id; });
        if (it == FObservers.end()) continue;
        // The copy keeps the callable alive if it removes its own entry while running.
        TChangeObserver observer = it->second;
        observer(this, What);
    }
}
