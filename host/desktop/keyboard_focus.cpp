#include "host/desktop/keyboard_focus.h"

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

// A menu bar left in keyboard mode by Esc, or a closed dialog the window manager hands no
// successor, would otherwise keep the game's keys from the picture area.
class KeyboardFocusWatch : public QObject {
 public:
  KeyboardFocusWatch(DesktopApp& app, QObject* owner) : QObject(owner), app_(app) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && isMenuOrDialog(watched)) {
      if (type == QEvent::Show) {
        app_.keysDownInPicture.reset();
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
