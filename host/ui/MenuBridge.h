#pragma once
// The menu bar as the IDE's main menu shows it.
//
// The main menu is the model's; the bar follows it: items inserted, removed or
// changed there (an expert's submenu, the reopen list, an action's enabled
// state) show here at once. Opening a menu first runs the update handlers of
// the actions behind its items; choosing an item clicks it, and an exception
// from the click is shown as the IDE shows exceptions.

#include <QObject>
#include <QPointer>

#include <functional>
#include <unordered_map>

class QAction;
class QMenu;
class QMenuBar;
class TCustomImageList;
class TMainMenu;
class TMenuItem;

class MenuBridge : public QObject {
    Q_OBJECT
public:
    // The text shown beside an item whose key is bound elsewhere ("Ctrl+U"); empty for none.
    using KeyTextFunc = std::function<QString(TMenuItem* Item)>;

    MenuBridge(TMainMenu* Menu, TCustomImageList* Images, QMenuBar* Bar, QObject* Parent = nullptr);
    ~MenuBridge() override;

    void SetKeyText(KeyTextFunc KeyText);
    // Shows the key texts again, after key bindings changed.
    void RefreshKeyTexts();

    // What shows the item: its action in the bar or menu, and its submenu if it has one.
    QAction* ActionOf(TMenuItem* Item) const;
    QMenu* MenuOf(TMenuItem* Item) const;

    // Runs the update handlers of the actions behind the sub-items of Item.
    static void UpdateSubItems(TMenuItem* Item);
    // Clicks the item; an exception is shown, EAbort silently.
    static void ClickItem(TMenuItem* Item);

private:
    struct Node {
        int Observer = 0;
        QPointer<QAction> Action;  // a leaf
        QPointer<QMenu> Menu;      // an item with sub-items, or a top-level item
    };

    void Observe(TMenuItem* Item);
    void Forget(TMenuItem* Item);
    void ItemChanged(TMenuItem* Item, int What);
    QAction* ShownAction(TMenuItem* Item);
    void RebuildSubItems(TMenuItem* Item);
    void Sync(TMenuItem* Item);
    bool IsTopLevel(TMenuItem* Item) const;

    TMainMenu* FMenu;
    TCustomImageList* FImages;
    QPointer<QMenuBar> FBar;
    KeyTextFunc FKeyText;
    std::unordered_map<TMenuItem*, Node> FNodes;
};
