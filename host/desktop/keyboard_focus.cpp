/*
 * Points the keyboard watch at a DesktopApp. The home window and picture are looked up anew on
 * each call, following fullScreenActive. Keys still held in the picture are let go through
 * handlePadKeyUp.
 */
#include "host/desktop/keyboard_focus.h"

#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"
#include "host/frontend/keyboard_watch.h"
#include "host/input/input.h"

namespace {
QWidget* homeWindow(DesktopApp& app) {
  return app.fullScreenActive ? static_cast<QWidget*>(app.fullScreen.get())
                              : static_cast<QWidget*>(app.window.get());
}
QWidget* homePicture(DesktopApp& app) {
  return app.fullScreenActive ? app.fullScreen->picScreen() : app.window->picScreen();
}
}  // namespace

void watchKeyboardFocus(DesktopApp& app) {
  // Owned by the main window, so a test's second program does not inherit the first's.
  DesktopApp* a = &app;
  watchKeyboardHome(
      app.window.get(),
      KeyboardHome{[a] { return homeWindow(*a); }, [a] { return homePicture(*a); },
                   &app.keysDownInPicture, [a](int code) { handlePadKeyUp(a->input, code, 0); }});
}

void returnKeyboardToPicture(DesktopApp& app) {
  // homeWindow and homePicture dereference either window, so nothing happens unless both exist.
  if (!app.window || !app.fullScreen) return;
  returnKeyboardTo(homeWindow(app), homePicture(app));
}
