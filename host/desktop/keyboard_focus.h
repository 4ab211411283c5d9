#pragma once

struct DesktopApp;

// The keyboard belongs to the picture area of the window in use; menus and dialogs only
// borrow it.

// Watches every menu and dialog of the program: while one is open, key-downs seen earlier
// no longer count, and once the last one closes, the keyboard goes back to the picture.
void watchKeyboardFocus(DesktopApp& app);
// Activates the main window, or the full-screen window while it is in use, and focuses its
// picture area; leaves things alone while a menu, a modal dialog or another of the
// program's windows has the keyboard.
void returnKeyboardToPicture(DesktopApp& app);
