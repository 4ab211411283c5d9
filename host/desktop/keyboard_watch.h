#pragma once
#include <bitset>
#include <functional>

class QObject;
class QWidget;
struct DesktopApp;

// The keyboard belongs to the picture area of the window in use; menus and dialogs only
// borrow it. A program tells where that is now.
struct KeyboardHome {
  std::function<QWidget*()> window;   // the main window, or the full-screen one while in use
  std::function<QWidget*()> picture;  // that window's picture area
  std::bitset<256>* keysDown = nullptr;
  // Lets go of the pad buttons a held key drives: its key-up will not reach the picture.
  std::function<void(int code)> releaseKey;
};

// Watches every menu and dialog of the program: when one opens, or the program loses the
// keyboard, the keys held down in the picture are let go and no longer count; once the last
// menu or dialog closes, the keyboard goes back to the picture.
// The watch lives as long as owner.
void watchKeyboardHome(QObject* owner, KeyboardHome home);
// Activates home and focuses picture; leaves things alone while a menu, a modal dialog or
// another of the program's windows has the keyboard.
void returnKeyboardTo(QWidget* home, QWidget* picture);

// The same for a desktop program: its main window, or the full-screen window while in use;
// keys held when the keyboard goes elsewhere are let go on the program's pads.
void watchKeyboardFocus(DesktopApp& app);
void returnKeyboardToPicture(DesktopApp& app);
