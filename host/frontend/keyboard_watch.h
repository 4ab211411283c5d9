#pragma once
#include <bitset>
#include <functional>

class QObject;
class QWidget;

// The keyboard belongs to the picture area of the window in use; menus and dialogs only
// borrow it. A program tells where that is now.
struct KeyboardHome {
  std::function<QWidget*()> window;   // the main window, or the full-screen one while in use
  std::function<QWidget*()> picture;  // that window's picture area
  std::bitset<256>* keysDown = nullptr;
};

// Watches every menu and dialog of the program: while one is open, key-downs seen earlier
// no longer count, and once the last one closes, the keyboard goes back to the picture.
// The watch lives as long as owner.
void watchKeyboardHome(QObject* owner, KeyboardHome home);
// Activates home and focuses picture; leaves things alone while a menu, a modal dialog or
// another of the program's windows has the keyboard.
void returnKeyboardTo(QWidget* home, QWidget* picture);
