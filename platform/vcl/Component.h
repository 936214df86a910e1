#pragma once
// The component library's base classes: TObject and TComponent ownership.
//
// A component frees the components it owns when it is destroyed; a component
// destroyed by anyone else first leaves its owner's list, so nothing is freed
// twice. Components that asked for a free notification hear of each other's end.

#include "platform/rtl/Platform.h"

#include <functional>
#include <string>
#include <vector>

class PLATFORM_API TObject {
public:
    virtual ~TObject() = default;
    // The class's own name ("TComponent", "TFrmUnitFinder"); subclasses override it.
    virtual std::string ClassName() const { return "TObject"; }
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// An event bound to a method of Object, as the IDE's events are bound to a form's handlers:
// btnOK->OnClick = Handler(this, &TFrmUnitFinder::btnOKClick). A virtual method is called virtually.
template <class T, class C, class... Args>
std::function<void(Args...)> Handler(T* Object, void (C::*Method)(Args...)) {
    return [Object, Method](Args... Arguments) { (Object->*Method)(Arguments...); };
}

enum TOperation { opInsert, opRemove };

class TComponent;

// What a change observer is told about: properties (caption, enabled, ...),
// the list of sub-items, or the end of the component. A component being
// destroyed may be used as a key only.
enum class TChange { Properties, Items, Destroying };
using TChangeObserver = std::function<void(TComponent* Sender, TChange What)>;

class PLATFORM_API TComponent : public TObject {
public:
    explicit TComponent(TComponent* Owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    std::string ClassName() const override { return "TComponent"; }

    TComponent* Owner() const { return FOwner; }
    const std::string& Name() const { return FName; }
    virtual void SetName(const std::string& Value);

    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int Index) const;
    // The owned component of that name (ASCII letter case ignored), or none.
    TComponent* FindComponent(const std::string& Name) const;
    int ComponentIndex() const;

    // Moves the component to another owner (none: owned by no one).
    void InsertComponent(TComponent* Component);
    void RemoveComponent(TComponent* Component);

    // Component will be told by Notification(this, opRemove) when this one is
    // destroyed, and the other way round.
    void FreeNotification(TComponent* Component);
    void RemoveFreeNotification(TComponent* Component);

    // Observers of this component's changes (a window following an action or a
    // menu); the id removes the observer again.
    int AddChangeObserver(TChangeObserver Observer);
    void RemoveChangeObserver(int Id);

protected:
    // Told about components inserted into or removed from this owner, and the
    // end of components that asked for a free notification.
    virtual void Notification(TComponent* Component, TOperation Operation) {}
    void Changed(TChange What = TChange::Properties);

private:
    TComponent* FOwner = nullptr;
    std::string FName;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    std::vector<std::pair<int, TChangeObserver>> FObservers;
    int FNextObserverId = 1;
};
