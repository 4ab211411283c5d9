#pragma once

class QKeyEvent;

// Bindings and command keys are stored as Windows virtual-key codes, so a key keeps the
// same number in the settings whatever host reports it. Unknown keys give 0, which no
// binding matches.

// Virtual-key code of a Qt key; `keypad` is true when the key sits on the numeric keypad.
int virtualKeyFromQtKey(int qtKey, bool keypad);

// Virtual-key code of a key event (press or release).
int virtualKeyCode(const QKeyEvent& event);

// Modifier state as the key handlers take it: 1 Shift, 2 Ctrl, 4 Alt, added together.
int shiftState(const QKeyEvent& event);
