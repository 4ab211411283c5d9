/*
 * Checks the key translation helpers. virtualKeyFromQtKey turns a Qt key plus a keypad flag into a
 * Windows virtual-key code. virtualKeyCode does the same for a whole QKeyEvent: it reads the
 * keypad flag from the event's modifiers and, when the event carries a native scan code, the key's
 * place on the keyboard. shiftState folds Shift, Ctrl and Alt into a small bit mask. Each test is
 * table-driven, so a new mapping is one more row, and the failure messages print the Qt key in hex
 * so a broken row can be found.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "host/input/key_codes.h"

namespace {

// One row of the table. An expected code of 0 means the helper has no translation for that key, as
// the unknown, dead, accented and volume keys at the end show.
struct KeyCase {
  int qtKey;
  bool keypad;
  int code;
};

TEST(InputKeyCodes, QtKeysGiveWindowsVirtualKeyCodes) {
  // Letters and main-row digits give their own uppercase ASCII values. F1..F24 run on from 0x70,
  // so F12 is 0x70 + 11 = 0x7B and F24 is 0x87. Keypad digits start at 0x60, so keypad 5 is 0x65.
  // Shifted punctuation gives the key that types it: Colon shares 0xBA with Semicolon and Exclam
  // gives '1'. Return and keypad Enter both give 13, Backtab gives Tab's 9, keypad Home and Insert
  // keep their main codes, and keypad Comma shares 0x6E with Period.
  const KeyCase cases[] = {
      {Qt::Key_A, false, 'A'},
      {Qt::Key_Z, false, 'Z'},
      {Qt::Key_0, false, '0'},
      {Qt::Key_9, false, '9'},
      {Qt::Key_F1, false, 0x70},
      {Qt::Key_F5, false, 0x74},
      {Qt::Key_F12, false, 0x7B},
      {Qt::Key_F24, false, 0x87},
      {Qt::Key_Left, false, 37},
      {Qt::Key_Up, false, 38},
      {Qt::Key_Right, false, 39},
      {Qt::Key_Down, false, 40},
      {Qt::Key_Return, false, 13},
      {Qt::Key_Enter, true, 13},
      {Qt::Key_Escape, false, 27},
      {Qt::Key_Tab, false, 9},
      {Qt::Key_Backtab, false, 9},
      {Qt::Key_Backspace, false, 8},
      {Qt::Key_Space, false, 32},
      {Qt::Key_Pause, false, 19},
      {Qt::Key_Insert, false, 45},
      {Qt::Key_Delete, false, 46},
      {Qt::Key_Home, false, 36},
      {Qt::Key_End, false, 35},
      {Qt::Key_PageUp, false, 33},
      {Qt::Key_PageDown, false, 34},
      {Qt::Key_Shift, false, 16},
      {Qt::Key_Control, false, 17},
      {Qt::Key_Alt, false, 18},
      {Qt::Key_0, true, 0x60},
      {Qt::Key_5, true, 0x65},
      {Qt::Key_9, true, 0x69},
      {Qt::Key_Asterisk, true, 0x6A},
      {Qt::Key_Plus, true, 0x6B},
      {Qt::Key_Minus, true, 0x6D},
      {Qt::Key_Period, true, 0x6E},
      {Qt::Key_Comma, true, 0x6E},
      {Qt::Key_Slash, true, 0x6F},
      {Qt::Key_Home, true, 36},
      {Qt::Key_Insert, true, 45},
      {Qt::Key_Semicolon, false, 0xBA},
      {Qt::Key_Colon, false, 0xBA},
      {Qt::Key_Equal, false, 0xBB},
      {Qt::Key_Plus, false, 0xBB},
      {Qt::Key_Comma, false, 0xBC},
      {Qt::Key_Less, false, 0xBC},
      {Qt::Key_Minus, false, 0xBD},
      {Qt::Key_Underscore, false, 0xBD},
      {Qt::Key_Period, false, 0xBE},
      {Qt::Key_Greater, false, 0xBE},
      {Qt::Key_Slash, false, 0xBF},
      {Qt::Key_Question, false, 0xBF},
      {Qt::Key_QuoteLeft, false, 0xC0},
      {Qt::Key_AsciiTilde, false, 0xC0},
      {Qt::Key_BracketLeft, false, 0xDB},
      {Qt::Key_BraceLeft, false, 0xDB},
      {Qt::Key_Backslash, false, 0xDC},
      {Qt::Key_Bar, false, 0xDC},
      {Qt::Key_BracketRight, false, 0xDD},
      {Qt::Key_BraceRight, false, 0xDD},
      {Qt::Key_Apostrophe, false, 0xDE},
      {Qt::Key_QuoteDbl, false, 0xDE},
      {Qt::Key_Exclam, false, '1'},
      {Qt::Key_At, false, '2'},
      {Qt::Key_AsciiCircum, false, '6'},
      {Qt::Key_Asterisk, false, '8'},
      {Qt::Key_ParenLeft, false, '9'},
      {Qt::Key_ParenRight, false, '0'},
      {Qt::Key_unknown, false, 0},
      {Qt::Key_Dead_Grave, false, 0},
      {Qt::Key_Adiaeresis, false, 0},
      {Qt::Key_VolumeUp, false, 0},
  };
  // EXPECT_EQ does not stop the test, so every row is checked even after one fails.
  for (const KeyCase& c : cases) {
    EXPECT_EQ(virtualKeyFromQtKey(c.qtKey, c.keypad), c.code)
        << "Qt key 0x" << std::hex << c.qtKey << (c.keypad ? " on the keypad" : "");
  }
}

// Only KeypadModifier separates the two fives: the same Qt::Key_5 gives 0x65 with it and '5'
// without it. The Shift-held colon still gives 0xBA, so the code names the key that was pressed,
// not the shifted character.
TEST(InputKeyCodes, EventsUseTheKeypadModifier) {
  const QKeyEvent keypadFive(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier, "5");
  const QKeyEvent mainFive(QEvent::KeyRelease, Qt::Key_5, Qt::NoModifier, "5");
  const QKeyEvent keypadEnter(QEvent::KeyRelease, Qt::Key_Enter, Qt::KeypadModifier);
  const QKeyEvent shiftedColon(QEvent::KeyPress, Qt::Key_Colon, Qt::ShiftModifier, ":");
  EXPECT_EQ(virtualKeyCode(keypadFive), 0x65);
  EXPECT_EQ(virtualKeyCode(mainFive), '5');
  EXPECT_EQ(virtualKeyCode(keypadEnter), 13);
  EXPECT_EQ(virtualKeyCode(shiftedColon), 0xBA);
}

// Key events as X11 and Wayland report them: the layout's character as the key, and the
// key's place on the keyboard as the XKB key code (evdev code + 8).
struct PlacedKeyCase {
  // Used only in the failure message.
  const char* layout;
  int qtKey;
  // Given to QKeyEvent as its native scan code; 0 is the row for a platform that reports no key
  // code.
  quint32 scanCode;
  Qt::KeyboardModifiers modifiers;
  int code;
};

// On a non-Latin layout the Qt key is a Cyrillic, Greek or Hebrew letter with no code of its own,
// so the key's place decides: key code 52 gives 'Z' for US, Russian, Greek and Hebrew alike. In
// the French and German rows a Latin letter wins over its place, so German Z at 29 stays 'Z'.
// Digit-row keys give digits whatever they type, such as French Eacute at 11 giving '2'.
TEST(InputKeyCodes, LetterAndDigitKeysMapByTheirPlaceOnNonLatinLayouts) {
  const PlacedKeyCase cases[] = {
      {"US", Qt::Key_Z, 52, Qt::NoModifier, 'Z'},
      {"US", Qt::Key_Exclam, 10, Qt::ShiftModifier, '1'},
      {"US", Qt::Key_Escape, 9, Qt::NoModifier, 27},
      {"US", Qt::Key_Comma, 59, Qt::NoModifier, 0xBC},
      {"Russian", 0x042F, 52, Qt::NoModifier, 'Z'},     // Я
      {"Russian", 0x0427, 53, Qt::NoModifier, 'X'},     // Ч
      {"Russian", 0x0424, 38, Qt::NoModifier, 'A'},     // Ф
      {"Russian", 0x042B, 39, Qt::ShiftModifier, 'S'},  // Ы
      {"Russian", 0x0419, 24, Qt::NoModifier, 'Q'},     // Й
      {"Russian", 0x0414, 46, Qt::NoModifier, 'L'},     // Д
      {"Russian", 0x042C, 58, Qt::NoModifier, 'M'},     // Ь
      {"Russian", Qt::Key_QuoteDbl, 11, Qt::ShiftModifier, '2'},
      {"Greek", 0x0396, 52, Qt::NoModifier, 'Z'},   // Ζ
      {"Greek", 0x03A7, 53, Qt::NoModifier, 'X'},   // Χ
      {"Greek", 0x03A0, 33, Qt::NoModifier, 'P'},   // Π
      {"Hebrew", 0x05D6, 52, Qt::NoModifier, 'Z'},  // ז
      // Latin layouts keep the letters they write; their digit row still gives digits.
      {"French", Qt::Key_A, 24, Qt::NoModifier, 'A'},
      {"French", Qt::Key_W, 52, Qt::NoModifier, 'W'},
      {"French", Qt::Key_Ampersand, 10, Qt::NoModifier, '1'},
      {"French", Qt::Key_Eacute, 11, Qt::NoModifier, '2'},
      {"French", Qt::Key_Comma, 58, Qt::NoModifier, 0xBC},
      {"German", Qt::Key_Z, 29, Qt::NoModifier, 'Z'},
      // The keypad keeps its own codes, and a platform that gives no key code changes nothing.
      {"US", Qt::Key_1, 87, Qt::KeypadModifier, 0x61},
      {"Russian", 0x042F, 0, Qt::NoModifier, 0},
  };
  for (const PlacedKeyCase& c : cases) {
    // Each row runs as both a press and a release, so the mapping must not depend on the event
    // type.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      // This constructor sets the native scan code and leaves the native virtual key and native
      // modifiers at 0.
      const QKeyEvent event(type, c.qtKey, c.modifiers, c.scanCode, 0, 0);
      EXPECT_EQ(virtualKeyCode(event), c.code)
          << c.layout << " key 0x" << std::hex << c.qtKey << " at " << std::dec << c.scanCode;
    }
  }
}

struct ShiftCase {
  QEvent::Type type;
  int key;
  Qt::KeyboardModifiers modifiers;
  // Expected mask: Shift adds 1, Ctrl 2 and Alt 4.
  int shift;
};

// The mask comes from the event's modifiers with Meta and Keypad ignored, so Shift|Ctrl gives 1 +
// 2 = 3 and all three give 7. A modifier key's own event is corrected for the key itself: pressing
// Shift with no modifiers listed still gives 1, releasing Shift gives 0, pressing Ctrl while Shift
// is held gives 3, and releasing Alt with Alt|Ctrl listed gives 6 - 4 = 2.
TEST(InputKeyCodes, ShiftStateCountsShiftCtrlAlt) {
  const ShiftCase cases[] = {
      {QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier, 0},
      {QEvent::KeyRelease, Qt::Key_Backspace, Qt::ShiftModifier, 1},
      {QEvent::KeyRelease, Qt::Key_Backspace, Qt::ShiftModifier | Qt::ControlModifier, 3},
      {QEvent::KeyPress, Qt::Key_A, Qt::AltModifier, 4},
      {QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, 7},
      {QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier, 0},
      {QEvent::KeyPress, Qt::Key_A, Qt::MetaModifier, 0},
      // A modifier key counts as held on its own press and as released on its release.
      {QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, 1},
      {QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, 0},
      {QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier, 3},
      {QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier | Qt::ControlModifier, 2},
  };
  for (const ShiftCase& c : cases) {
    const QKeyEvent event(c.type, c.key, c.modifiers);
    EXPECT_EQ(shiftState(event), c.shift) << "key 0x" << std::hex << c.key;
  }
}

}  // namespace
