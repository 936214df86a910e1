/*
 * Mirrors a tree of TMenuItem objects into a QMenuBar. FNodes keeps one node per observed item,
 * with its observer and the QAction or QMenu that shows it; the root has a node too, but the bar
 * itself stands for it. The constructor walks the tree once, and from then on change notices reach
 * ItemChanged, which forgets, syncs or rebuilds. In the other direction, Qt's signals lead to
 * ClickItem and UpdateSubItems.
 */
#include "host/ui/MenuBridge.h"

#include "host/ui/KeyTranslation.h"

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <vector>

namespace {
QString Q(const std::string& S) { return QString::fromUtf8(S.data(), qsizetype(S.size())); }
}  // namespace

MenuBridge::MenuBridge(TMainMenu* Menu, TCustomImageList* Images, QMenuBar* Bar, QObject* Parent)
    : QObject(Parent), FMenu(Menu), FImages(Images), FBar(Bar) {
    Observe(FMenu->Items());
    RebuildSubItems(FMenu->Items());
}

MenuBridge::~MenuBridge() {
    // Items that are still alive keep no observer that points back here.
    for (auto& [item, node] : FNodes) item->RemoveChangeObserver(node.Observer);
}

void MenuBridge::SetKeyText(KeyTextFunc KeyText) {
    FKeyText = std::move(KeyText);
    RefreshKeyTexts();
}

void MenuBridge::RefreshKeyTexts() {
    for (auto& entry : FNodes)
        if (entry.first != FMenu->Items()) Sync(entry.first);
}

QAction* MenuBridge::ActionOf(TMenuItem* Item) const {
    auto it = FNodes.find(Item);
    if (it == FNodes.end()) return nullptr;
    if (it->second.Menu) return it->second.Menu->menuAction();
    return it->second.Action;
}

QMenu* MenuBridge::MenuOf(TMenuItem* Item) const {
    auto it = FNodes.find(Item);
    return it == FNodes.end() ? nullptr : it->second.Menu.data();
}

void MenuBridge::UpdateSubItems(TMenuItem* Item) {
    // Collect first: an update handler may change the menu it is asked about.
    std::vector<TBasicAction*> actions;
    for (int i = 0; i < Item->Count(); ++i)
        if (TBasicAction* action = Item->Items(i)->Action()) actions.push_back(action);
    for (TBasicAction* action : actions) {
        // Each handler has its own try block, so one that throws does not keep the rest from
        // running.
        try {
            action->Update();
        } catch (...) {
            Application->HandleException();
        }
    }
}

void MenuBridge::ClickItem(TMenuItem* Item) {
    try {
        Item->Click();
    } catch (...) {
        Application->HandleException();
    }
}

// Rebuilds call this again for known items. A node holds just one observer number, so a second
// observer could not be removed later.
void MenuBridge::Observe(TMenuItem* Item) {
    if (FNodes.count(Item)) return;
    Node& node = FNodes[Item];
    // The item is taken from here, not from the sender: an item being destroyed
    // is no longer a menu item when it says so.
    node.Observer = Item->AddChangeObserver([this, Item](TComponent*, TChange What) { ItemChanged(Item, int(What)); });
}

// Called when the item is being destroyed, so the pointer serves only as a key and the observer is
// not removed.
void MenuBridge::Forget(TMenuItem* Item) {
    auto it = FNodes.find(Item);
    if (it == FNodes.end()) return;
    // Later, not now: the item's own action may be the one being triggered.
    if (it->second.Action) it->second.Action->deleteLater();
    if (it->second.Menu) it->second.Menu->deleteLater();
    FNodes.erase(it);
}

void MenuBridge::ItemChanged(TMenuItem* Item, int What) {
    switch (TChange(What)) {
        case TChange::Destroying:
            Forget(Item);
            break;
        case TChange::Properties:
            Sync(Item);
            break;
        case TChange::Items: {
            if (Item == FMenu->Items()) {
                RebuildSubItems(Item);
                break;
            }
            // An item that gains its first sub-item becomes a submenu, and back.
            bool shownAsMenu = FNodes[Item].Menu != nullptr;
            bool wantsMenu = IsTopLevel(Item) || Item->Count() > 0;
            // The parent's widget still holds the action of the old form, so the parent is rebuilt
            // to take the new one. When a leaf goes from 0 to 1 sub-items, shownAsMenu is false
            // and wantsMenu true, and the parent's rebuild swaps its QAction for a QMenu.
            if (shownAsMenu != wantsMenu && Item->Parent()) RebuildSubItems(Item->Parent());
            if (wantsMenu) RebuildSubItems(Item);
            break;
        }
    }
}

bool MenuBridge::IsTopLevel(TMenuItem* Item) const { return Item->Parent() == FMenu->Items(); }

// A node keeps one form at a time: making the menu drops the action, and the reverse. Top-level
// items are menus even when empty.
QAction* MenuBridge::ShownAction(TMenuItem* Item) {
    Node& node = FNodes[Item];
    bool wantsMenu = IsTopLevel(Item) || Item->Count() > 0;
    if (wantsMenu && !node.Menu) {
        if (node.Action) node.Action->deleteLater();
        node.Action = nullptr;
        node.Menu = new QMenu(FBar);
        connect(node.Menu, &QMenu::aboutToShow, this, [this, Item] {
            // A menu dropped by Forget lives on until the event loop deletes it and could still
            // signal; the lookup keeps a dead Item from being used.
            if (FNodes.count(Item)) UpdateSubItems(Item);
        });
    } else if (!wantsMenu && !node.Action) {
        if (node.Menu) node.Menu->deleteLater();
        node.Menu = nullptr;
        node.Action = new QAction(this);
        connect(node.Action, &QAction::triggered, this, [this, Item] {
            if (FNodes.count(Item)) ClickItem(Item);
        });
    }
    return wantsMenu ? node.Menu->menuAction() : node.Action.data();
}

void MenuBridge::RebuildSubItems(TMenuItem* Item) {
    QWidget* target = Item == FMenu->Items() ? static_cast<QWidget*>(FBar.data()) : nullptr;
    if (!target) {
        ShownAction(Item);
        target = FNodes[Item].Menu;
    }
    if (!target) return;
    QList<QAction*> wanted;
    for (int i = 0; i < Item->Count(); ++i) {
        TMenuItem* sub = Item->Items(i);
        Observe(sub);
        // ShownAction must come before Sync, which finds the action through the node and does
        // nothing while there is none.
        wanted.append(ShownAction(sub));
        Sync(sub);
        if (sub->Count() > 0 || IsTopLevel(sub)) RebuildSubItems(sub);
    }
    // An unchanged list stays in place, so a menu that may be open keeps its actions. Otherwise
    // all are taken out, which deletes none, and added again in model order.
    if (target->actions() == wanted) return;
    for (QAction* action : target->actions()) target->removeAction(action);
    target->addActions(wanted);
}

void MenuBridge::Sync(TMenuItem* Item) {
    QAction* action = ActionOf(Item);
    if (!action) return;
    bool separator = Item->Caption() == "-";
    action->setSeparator(separator);
    QString text = Q(Item->Caption());
    QKeySequence keys;
    if (Item->ShortCut() != scNone) keys = KeySequenceOf(Item->ShortCut());
    action->setShortcut(keys);
    // A key bound by a key binding runs the item without being the item's own short-cut.
    if (keys.isEmpty() && FKeyText) {
        // Qt shows text after a tab in the short-cut column, so "Undo" bound to "Ctrl+U" reads
        // like an item with its own key.
        QString bound = FKeyText(Item);
        if (!bound.isEmpty()) text += '\t' + bound;
    }
    if (!separator) action->setText(text);
    action->setEnabled(Item->Enabled());
    action->setVisible(Item->Visible());
    // An item is checkable only while checked, so that no style draws an empty check box beside
    // the others.
    action->setCheckable(Item->Checked());
    action->setChecked(Item->Checked());
    action->setIcon(FImages && Item->ImageIndex() >= 0 ? FImages->Icon(Item->ImageIndex()) : QIcon());
}
