#include "host/desktop/keyboard_focus.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QTimer>

#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"
#include "host/input/input.h"

namespace {

bool isMenuOrDialog(QObject* object) {
  if (!object->isWidgetType() || !static_cast<QWidget*>(object)->isWindow()) return false;
  return qobject_cast<QDialog*>(object) || qobject_cast<QMenu*>(object);
}

// The key-ups of keys held while the keyboard goes elsewhere never reach the picture, so
// their pad buttons are let go now rather than staying pressed.
void releaseKeysHeldInPicture(DesktopApp& app) {
  for (size_t code = 1; code < app.keysDownInPicture.size(); ++code) {
    if (app.keysDownInPicture.test(code)) handlePadKeyUp(app.input, static_cast<int>(code), 0);
  }
  app.keysDownInPicture.reset();
}

// A menu bar left in keyboard mode by Esc, or a closed dialog the window manager hands no
// successor, would otherwise keep the game's keys from the picture area.
class KeyboardFocusWatch : public QObject {
 public:
  KeyboardFocusWatch(DesktopApp& app, QObject* owner) : QObject(owner), app_(app) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::ApplicationDeactivate) releaseKeysHeldInPicture(app_);
    if ((type == QEvent::Show || type == QEvent::Hide) && isMenuOrDialog(watched)) {
      if (type == QEvent::Show) {
        releaseKeysHeldInPicture(app_);
      } else {
        // After the closing menu or dialog has finished its own key handling.
        QTimer::singleShot(0, this, [this] { returnKeyboardToPicture(app_); });
      }
    }
    return false;
  }

 private:
  DesktopApp& app_;
};

}  // namespace

void watchKeyboardFocus(DesktopApp& app) {
  // Owned by the main window, so a test's second program does not inherit the first's.
  qApp->installEventFilter(new KeyboardFocusWatch(app, app.window.get()));
}

void returnKeyboardToPicture(DesktopApp& app) {
  if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return;
  QWidget* home = app.fullScreenActive ? static_cast<QWidget*>(app.fullScreen.get())
                                       : static_cast<QWidget*>(app.window.get());
  if (!home || !home->isVisible()) return;
  const QWidget* active = QApplication::activeWindow();
  if (active && active != home && active->isVisible()) return;
  PictureArea* picture =
      app.fullScreenActive ? app.fullScreen->picScreen() : app.window->picScreen();
  home->activateWindow();
  picture->setFocus(Qt::OtherFocusReason);
}
