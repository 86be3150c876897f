// Windows virtual-key codes and shift-state bits, as the program's key
// handlers receive and change them, made from Qt key events.
#pragma once

#include <Qt>

class QKeyEvent;

namespace ui {

enum KeyCode : int {
    vbKeyBack = 8,
    vbKeyTab = 9,
    vbKeyReturn = 13,
    vbKeyShift = 16,
    vbKeyControl = 17,
    vbKeyMenu = 18, // Alt
    vbKeyEscape = 27,
    vbKeySpace = 32,
    vbKeyPageUp = 33,
    vbKeyPageDown = 34,
    vbKeyEnd = 35,
    vbKeyHome = 36,
    vbKeyLeft = 37,
    vbKeyUp = 38,
    vbKeyRight = 39,
    vbKeyDown = 40,
    vbKeyInsert = 45,
    vbKeyDelete = 46,
    vbKeyA = 65,       // letters: 65..90, digits: 48..57
    vbKeyNumpad0 = 96, // keypad digits: 96..105
    vbKeyMultiply = 106,
    vbKeyAdd = 107,
    vbKeySubtract = 109,
    vbKeyDecimal = 110,
    vbKeyDivide = 111,
    vbKeyF1 = 112, // F1..F24: 112..135
    vbKeyF2 = 113,
    vbKeyF3 = 114,
    vbKeyF4 = 115,
    vbKeyF9 = 120,
};

// Shift state bits.
enum ShiftMask : int { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };

// The virtual-key code of a key event; 0 for a key that has none.
int VirtualKeyCode(const QKeyEvent& event);
// The same from a Qt key, its modifiers (keypad) and the text it types.
int VirtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);
// Shift state bits of Qt modifiers.
int ShiftState(Qt::KeyboardModifiers modifiers);

} // namespace ui
