#include "host/desktop/keyboard_watch.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QTimer>

#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"

namespace {

bool isMenuOrDialog(QObject* object) {
  if (!object->isWidgetType() || !static_cast<QWidget*>(object)->isWindow()) return false;
  return qobject_cast<QDialog*>(object) || qobject_cast<QMenu*>(object);
}

// The key-ups of keys held while the keyboard goes elsewhere never reach the picture, so
// their pad buttons are let go now rather than staying pressed.
void releaseKeysHeld(const KeyboardHome& home) {
  if (!home.keysDown) return;
  if (home.releaseKey) {
    for (size_t code = 1; code < home.keysDown->size(); ++code) {
      if (home.keysDown->test(code)) home.releaseKey(static_cast<int>(code));
    }
  }
  home.keysDown->reset();
}

// A menu bar left in keyboard mode by Esc, or a closed dialog the window manager hands no
// successor, would otherwise keep the game's keys from the picture area.
class KeyboardFocusWatch : public QObject {
 public:
  KeyboardFocusWatch(KeyboardHome home, QObject* owner) : QObject(owner), home_(std::move(home)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::ApplicationDeactivate) releaseKeysHeld(home_);
    if ((type == QEvent::Show || type == QEvent::Hide) && isMenuOrDialog(watched)) {
      if (type == QEvent::Show) {
        releaseKeysHeld(home_);
      } else {
        // After the closing menu or dialog has finished its own key handling.
        QTimer::singleShot(0, this, [this] { returnKeyboardTo(home_.window(), home_.picture()); });
      }
    }
    return false;
  }

 private:
  KeyboardHome home_;
};

}  // namespace

void watchKeyboardHome(QObject* owner, KeyboardHome home) {
  qApp->installEventFilter(new KeyboardFocusWatch(std::move(home), owner));
}

void returnKeyboardTo(QWidget* home, QWidget* picture) {
  if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return;
  if (!home || !home->isVisible() || !picture) return;
  const QWidget* active = QApplication::activeWindow();
  if (active && active != home && active->isVisible()) return;
  home->activateWindow();
  picture->setFocus(Qt::OtherFocusReason);
}

namespace {
QWidget* homeWindow(DesktopApp& app) {
  return app.fullScreenActive ? static_cast<QWidget*>(app.fullScreen.get())
                              : static_cast<QWidget*>(app.window.get());
}
}  // namespace

void watchKeyboardFocus(DesktopApp& app) {
  // Owned by the main window, so a test's second program does not inherit the first's.
  DesktopApp* a = &app;
  watchKeyboardHome(app.window.get(), KeyboardHome{[a] { return homeWindow(*a); },
                                                   [a]() -> QWidget* { return pictureInUse(*a); },
                                                   &app.keysDownInPicture,
                                                   [a](int code) {
                                                     if (a->program.padKeyUp)
                                                       a->program.padKeyUp(*a, code, 0);
                                                   }});
}

void returnKeyboardToPicture(DesktopApp& app) {
  if (!app.window || !app.fullScreen) return;
  returnKeyboardTo(homeWindow(app), pictureInUse(app));
}
