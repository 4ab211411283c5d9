#include "host/input/key_codes.h"

#include <QKeyEvent>

namespace {

// Printable keys: the US-layout key that carries the character, shifted or not, so a
// key pressed with Shift and released without it still reports one code.
int virtualKeyFromCharacter(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 0xDE;
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Space: return 32;
    default: return 0;
  }
}

int virtualKeyFromKeypad(int qtKey) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x60 + (qtKey - Qt::Key_0);
  switch (qtKey) {
    case Qt::Key_Asterisk: return 0x6A;
    case Qt::Key_Plus: return 0x6B;
    case Qt::Key_Minus: return 0x6D;
    case Qt::Key_Period:
    case Qt::Key_Comma: return 0x6E;  // decimal key, either locale
    case Qt::Key_Slash: return 0x6F;
    default: return -1;  // navigation keys with Num Lock off: same codes as off the keypad
  }
}

bool isModifierKey(int qtKey, int& bit) {
  switch (qtKey) {
    case Qt::Key_Shift: bit = 1; return true;
    case Qt::Key_Control: bit = 2; return true;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: bit = 4; return true;
    default: return false;
  }
}

// The letter or digit the US layout puts on a key, from the key's XKB key code (the evdev
// code + 8, what Qt reports as the native scan code on X11 and Wayland); 0 elsewhere.
int virtualKeyAtPosition(quint32 scanCode) {
  static constexpr char kDigitRow[] = "1234567890";  // key codes 10..19
  static constexpr char kTopRow[] = "QWERTYUIOP";    // 24..33
  static constexpr char kHomeRow[] = "ASDFGHJKL";    // 38..46
  static constexpr char kBottomRow[] = "ZXCVBNM";    // 52..58
  struct Row {
    quint32 first;
    const char* keys;
    quint32 count;
  };
  static constexpr Row kRows[] = {
      {10, kDigitRow, 10}, {24, kTopRow, 10}, {38, kHomeRow, 9}, {52, kBottomRow, 7}};
  for (const Row& row : kRows) {
    if (scanCode >= row.first && scanCode < row.first + row.count) {
      return row.keys[scanCode - row.first];
    }
  }
  return 0;
}

}  // namespace

int virtualKeyFromQtKey(int qtKey, bool keypad) {
  if (keypad) {
    const int code = virtualKeyFromKeypad(qtKey);
    if (code >= 0) return code;
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // same values as 'A'..'Z'
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print:
    case Qt::Key_SysReq: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return 0x5B;
    case Qt::Key_Super_R: return 0x5C;
    case Qt::Key_Menu: return 0x5D;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    default: return virtualKeyFromCharacter(qtKey);
  }
}

int virtualKeyCode(const QKeyEvent& event) {
  const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
  const int code = virtualKeyFromQtKey(event.key(), keypad);
  if (keypad) return code;
  // Letter and digit keys keep the codes of their place on the keyboard whatever the
  // layout writes on them: the digit row always gives its digits (an AZERTY "&" is 1), and
  // a letter key gives its US letter when the layout's own is not a Latin one (Cyrillic,
  // Greek), so the default bindings work there too. Latin layouts keep their own letters.
  const int positional = virtualKeyAtPosition(event.nativeScanCode());
  if (positional >= '0' && positional <= '9') return positional;
  if (positional != 0 && code == 0) return positional;
  return code;
}

int shiftState(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  int state = 0;
  if (modifiers.testFlag(Qt::ShiftModifier)) state |= 1;
  if (modifiers.testFlag(Qt::ControlModifier)) state |= 2;
  if (modifiers.testFlag(Qt::AltModifier)) state |= 4;
  // X11 reports the modifiers as they were before the event; a modifier key's own press
  // already counts as held and its release no longer does.
  int bit = 0;
  if (isModifierKey(event.key(), bit)) {
    if (event.type() == QEvent::KeyPress) {
      state |= bit;
    } else {
      state &= ~bit;
    }
  }
  return state;
}
