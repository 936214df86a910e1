#pragma once
// Actions and action lists.
//
// Execute runs the update handler first; a disabled action does not run.
// Observers (TComponent::AddChangeObserver) hear of every property change, so
// menu items and windows bound to an action follow it.

#include "platform/vcl/Component.h"

#include <cstdint>
#include <string>
#include <vector>

using TShortCut = uint16_t;
class TCustomActionList;

class PLATFORM_API TBasicAction : public TComponent {
public:
    explicit TBasicAction(TComponent* Owner);
    std::string ClassName() const override { return "TBasicAction"; }

    // Runs OnExecute; true when there was a handler to run.
    virtual bool Execute();
    // Runs OnUpdate; true when there was a handler to run.
    virtual bool Update();

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;
};

class PLATFORM_API TAction : public TBasicAction {
public:
    explicit TAction(TComponent* Owner);
    ~TAction() override;
    std::string ClassName() const override { return "TAction"; }

    // Updates first, then runs OnExecute if the action is enabled.
    bool Execute() override;

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    const std::string& Category() const { return FCategory; }
    void SetCategory(const std::string& Value);
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);

    TCustomActionList* ActionList() const { return FActionList; }
    // Moves the action into that list (none: out of every list).
    void SetActionList(TCustomActionList* List);

private:
    friend class TCustomActionList;
    template <class T>
    void SetProperty(T& Field, const T& Value);

    std::string FCaption;
    std::string FCategory;
    std::string FHint;
    int FImageIndex = -1;
    bool FEnabled = true;
    bool FVisible = true;
    bool FChecked = false;
    TShortCut FShortCut = 0;
    TCustomActionList* FActionList = nullptr;
};

// Holds actions without owning them; an action destroyed elsewhere leaves it.
class PLATFORM_API TCustomActionList : public TComponent {
public:
    explicit TCustomActionList(TComponent* Owner);
    ~TCustomActionList() override;
    std::string ClassName() const override { return "TCustomActionList"; }

    int ActionCount() const { return int(FActions.size()); }
    TAction* Actions(int Index) const;
    // Runs Update on every action in the list.
    void UpdateActions();

private:
    friend class TAction;
    void AddAction(TAction* Action);
    void RemoveAction(TAction* Action);

    std::vector<TAction*> FActions;
};

class PLATFORM_API TActionList : public TCustomActionList {
public:
    explicit TActionList(TComponent* Owner) : TCustomActionList(Owner) {}
    std::string ClassName() const override { return "TActionList"; }
};
