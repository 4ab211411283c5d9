#pragma once

struct DesktopApp;

// picScreen's keyboard: key codes are Windows virtual-key codes, shift is 1 Shift, 2 Ctrl,
// 4 Alt added together. Commands run on key-up, pads on both.
void onKeyDown(DesktopApp& app, int code, int shift);
void onKeyUp(DesktopApp& app, int code, int shift);
// Typed characters of the main window's picture area (Tab toggles "&No throttle").
void onKeyPress(DesktopApp& app, int character);
// The command part of a key-up; false when the key-up ends there (F1 opening the dialog).
bool runCommandKeyUp(DesktopApp& app, int code, int shift);
