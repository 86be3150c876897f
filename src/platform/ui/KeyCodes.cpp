/*
 * Turns a Qt key, its modifiers and its text into one numeric key code, and Qt modifiers into a
 * bit mask. The lookup goes from the specific to the general: keypad keys, then letters and
 * digits, function keys, the table of named keys, and last the typed character. The first step
 * that yields a nonzero code wins, so 0 means "no match" in both helper tables. No state is kept
 * between calls.
 */
#include "platform/ui/KeyCodes.h"

#include <QKeyEvent>
#include <QString>

namespace ui {

namespace {

// Keys of the numeric keypad that have their own codes.
int KeypadCode(int key)
{
    // Keypad 7 gives 96 + 7 = 103, while the 7 of the main row stays 55.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return vbKeyNumpad0 + (key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Asterisk: return vbKeyMultiply;
    case Qt::Key_Plus: return vbKeyAdd;
    case Qt::Key_Minus: return vbKeySubtract;
    case Qt::Key_Period:
    case Qt::Key_Comma: return vbKeyDecimal;
    case Qt::Key_Slash: return vbKeyDivide;
    // Other keypad keys, such as Enter or the arrows, fall through to the caller's later steps.
    default: return 0;
    }
}

int NamedKeyCode(int key)
{
    switch (key) {
    case Qt::Key_Backspace: return vbKeyBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vbKeyTab;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Shift: return vbKeyShift;
    case Qt::Key_Control: return vbKeyControl;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return vbKeyMenu;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Space: return vbKeySpace;
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return vbKeyInsert;
    case Qt::Key_Delete: return vbKeyDelete;
    case Qt::Key_Meta: return 91;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    // punctuation, by the key that types it on a US keyboard
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    // shifted digits
    case Qt::Key_ParenRight: return '0';
    // Qt reports the typed symbol as the key, so Shift+1 on a US keyboard arrives as Key_Exclam
    // and gives 49, the same code as a plain 1.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    default: return 0;
    }
}

} // namespace

int VirtualKeyCode(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // This must come first: plus, minus, asterisk, comma, period and slash are in NamedKeyCode
    // too, with other codes. Plus is 107 here but 187 there.
    if (modifiers & Qt::KeypadModifier)
        if (const int code = KeypadCode(key))
            return code;
    // Qt's values for these keys equal their ASCII codes, so they pass unchanged.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return vbKeyF1 + (key - Qt::Key_F1);
    // Runs before the text step, which would turn a semicolon into its character code 59 instead
    // of 186.
    if (const int code = NamedKeyCode(key))
        return code;
    // other typing keys (accented letters...): the upper-case character when it has a code
    if (!text.isEmpty() && text.at(0).isPrint()) {
        // Only the first character counts: é becomes É, 201, while ÿ becomes Ÿ, 376, which is over
        // 255 and so gives 229.
        const QChar upper = text.at(0).toUpper();
        return upper.unicode() < 256 ? upper.unicode() : 229;
    }
    return 0;
}

int VirtualKeyCode(const QKeyEvent& event)
{
    return VirtualKeyCode(event.key(), event.modifiers(), event.text());
}

int ShiftState(Qt::KeyboardModifiers modifiers)
{
    // The bits add up, so Ctrl+Shift gives 3; other modifiers, such as Meta or keypad, leave no
    // trace.
    int shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= vbShiftMask;
    if (modifiers & Qt::ControlModifier)
        shift |= vbCtrlMask;
    if (modifiers & Qt::AltModifier)
        shift |= vbAltMask;
    return shift;
}

} // namespace ui
