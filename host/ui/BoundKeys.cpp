/*
 * Turns the host's key bindings into window shortcuts and makes sure they win over the focused
 * widget. Rebuild creates the shortcuts, each of which sends its key to the host; the
 * application-wide event filter asks IsBound whether a key is among them and, if so, keeps the
 * widget from claiming it.
 */
#include "host/ui/BoundKeys.h"

#include "host/model/HostIDE.h"
#include "host/ui/KeyTranslation.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Menus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

#include <algorithm>
#include <set>

BoundKeys::BoundKeys(THostIDE& Host, QWidget* Window) : QObject(Window), FHost(Host), FWindow(Window) {
    qApp->installEventFilter(this);
}

BoundKeys::~BoundKeys() { qApp->removeEventFilter(this); }

void BoundKeys::Rebuild() {
    // The shortcuts are children of the window, so they have to be deleted by hand before the list
    // is made anew.
    for (QShortcut* shortcut : FShortcuts) delete shortcut;
    FShortcuts.clear();
    // Shared by all bindings: the first one with a key wins. Two shortcuts on one sequence would
    // be ambiguous to Qt, and activated would not be emitted.
    std::set<TShortCut> seen;
    for (const TKeyboardBindingInfo& binding : FHost.KeyBindings()) {
        for (const TKeyBinding& key : binding.Keys) {
            // The IDE runs one key at a time; a sequence of several keys has nothing to run here.
            if (key.Keys.size() != 1 || !seen.insert(key.Keys[0]).second) continue;
            QKeySequence sequence = KeySequenceOf(key.Keys[0]);
            if (sequence.isEmpty()) continue;
            auto* shortcut = new QShortcut(sequence, FWindow);
            shortcut->setContext(Qt::WindowShortcut);
            TShortCut pressed = key.Keys[0];
            connect(shortcut, &QShortcut::activated, this, [this, pressed] {
                FHost.PressShortCut(pressed);
                emit Pressed();
            });
            FShortcuts.push_back(shortcut);
        }
    }
}

QString BoundKeys::KeyText(TMenuItem* Item) const {
    if (Item->Name().empty()) return {};
    for (const TKeyboardBindingInfo& binding : FHost.KeyBindings())
        for (const TKeyBinding& key : binding.Keys)
            if (!key.KeyProc && key.Keys.size() == 1 && SameText(key.MenuItemName, Item->Name()))
                return KeySequenceOf(key.Keys[0]).toString(QKeySequence::NativeText);
    return {};
}

bool BoundKeys::IsBound(QKeyCombination Keys) const {
    // Ctrl and the keypad's plus arrive with an extra keypad modifier, which would keep them from
    // equalling a shortcut on Ctrl++.
    QKeySequence pressed(QKeyCombination(Keys.keyboardModifiers() & ~Qt::KeypadModifier, Keys.key()));
    return std::any_of(FShortcuts.begin(), FShortcuts.end(),
                       [&pressed](const QShortcut* shortcut) { return shortcut->key() == pressed; });
}

bool BoundKeys::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() != QEvent::ShortcutOverride) return false;
    // Left unaccepted, the key goes to the shortcuts instead of the widget.
    auto* widget = qobject_cast<QWidget*>(Watched);
    auto* key = static_cast<QKeyEvent*>(Event);
    if (!widget || widget->window() != FWindow || !IsBound(key->keyCombination())) return false;
    key->ignore();
    return true;
}
