/*
 * Splits a packed short-cut into key and shift state, maps the key to Qt's code and joins the
 * modifiers to it. Apart from that, it tells by modifiers and text whether a pressed key is a
 * command.
 */
#include "host/ui/KeyTranslation.h"

#include "platform/vcl/Keys.h"
#include "platform/vcl/Menus.h"

#include <QKeyEvent>

namespace {
// Zero means no counterpart; KeySequenceOf turns that into an empty sequence.
int QtKeyOf(uint16_t Key) {
    if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9')) return Key;  // Qt uses the same codes
    // Both ranges run without gaps, so the offset carries over: VK_F1 + 4 gives Qt::Key_F1 + 4,
    // which is F5.
    if (Key >= VK_F1 && Key < VK_F1 + 24) return Qt::Key_F1 + (Key - VK_F1);
    switch (Key) {
        case VK_BACK:
            return Qt::Key_Backspace;
        case VK_TAB:
            return Qt::Key_Tab;
        case VK_RETURN:
            return Qt::Key_Return;
        case VK_ESCAPE:
            return Qt::Key_Escape;
        case VK_SPACE:
            return Qt::Key_Space;
        case VK_PRIOR:
            return Qt::Key_PageUp;
        case VK_NEXT:
            return Qt::Key_PageDown;
        case VK_END:
            return Qt::Key_End;
        case VK_HOME:
            return Qt::Key_Home;
        case VK_LEFT:
            return Qt::Key_Left;
        case VK_UP:
            return Qt::Key_Up;
        case VK_RIGHT:
            return Qt::Key_Right;
        case VK_DOWN:
            return Qt::Key_Down;
        case VK_INSERT:
            return Qt::Key_Insert;
        case VK_DELETE:
            return Qt::Key_Delete;
        default:
            return 0;
    }
}
}  // namespace

QKeySequence KeySequenceOf(TShortCut ShortCut) {
    uint16_t key;
    TShiftState shift;
    ShortCutToKey(ShortCut, key, shift);
    int qtKey = QtKeyOf(key);
    // Left before the modifiers are added, so that Ctrl with an unmapped key gives no sequence at
    // all.
    if (!qtKey) return {};
    Qt::KeyboardModifiers modifiers;
    if (shift.Contains(ssShift)) modifiers |= Qt::ShiftModifier;
    if (shift.Contains(ssCtrl)) modifiers |= Qt::ControlModifier;
    if (shift.Contains(ssAlt)) modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(qtKey)));
}

// Alt with an arrow key carries no text and is false here too.
bool IsAltCommand(const QKeyEvent& Event) {
    Qt::KeyboardModifiers modifiers = Event.modifiers();
    return modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier) &&
           !modifiers.testFlag(Qt::GroupSwitchModifier) && !Event.text().isEmpty();
}
