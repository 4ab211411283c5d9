#include "host/desktop/presentation.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <cmath>

#include "core/machine.h"
#include "core/still_frame.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"
#include "host/platform/modeless_dialog.h"

void presentFrame(DesktopApp& app) {
  Machine& machine = app.machine;
  // The last frame end of a loop that is ending: the idle picture is back already.
  if (!machine.running) return;
  if (machine.quirks.halfRatePresent) {
    const bool draw = !app.presentToggle;
    app.presentToggle = !app.presentToggle;
    if (!draw) return;
  }
  app.presenting = true;
  pictureInUse(app)->repaint();
  app.presenting = false;
}

void showLoadedPicture(DesktopApp& app) {
  Machine& machine = app.machine;
  if (!machine.running || !machine.paused) return;
  redrawStillFrame(machine);
  app.presenting = true;
  pictureInUse(app)->repaint();
  app.presenting = false;
}

int chooseZoom(int requested, int screenHeight, bool tooLargeStepsDown) {
  auto fits = [screenHeight](int z) { return 192 * z + 144 <= screenHeight; };
  if (requested >= 1 && requested <= 4) {
    if (fits(requested)) return requested;
    if (tooLargeStepsDown) return requested - 1;
  }
  int z = 0;
  while (fits(z + 1)) ++z;
  return z;
}

int logicalLength(int devicePixels, double devicePixelRatio) {
  if (!(devicePixelRatio > 0.0)) return devicePixels;
  // A hair of tolerance: 1620 device pixels at 1.5 are 1080 units, not 1079.
  return static_cast<int>(std::floor(devicePixels / devicePixelRatio + 1e-6));
}

int screenHeightLogical(const DesktopApp& app) {
  // The display mode counts device pixels; the window is sized in logical units.
  return logicalLength(app.screenHeightPixels, app.window->devicePixelRatioF());
}

void raiseOpenDialogs(DesktopApp&) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && qobject_cast<QDialog*>(window)) window->raise();
  }
}

void toggleFullScreen(DesktopApp& app) {
  const std::optional<DisplayMode> mode =
      app.program.fullScreenMode ? app.program.fullScreenMode(app) : std::nullopt;
  if (!app.fullScreenActive) {
    app.windowPosition = app.window->pos();
    app.window->hide();
    if (mode) setDisplayMode(app.displayModes, *mode);
    enterFullScreen(*app.fullScreen, app.window.get());
    app.fullScreenActive = true;
    raiseOpenDialogs(app);
  } else {
    app.fullScreen->hide();
    app.fullScreenActive = false;
    if (mode) {
      setDisplayMode(app.displayModes, DisplayMode{app.screenWidthPixels, app.screenHeightPixels});
    }
    QApplication::restoreOverrideCursor();
    // Moved before it is shown again, so the window manager takes the place as asked for
    // instead of placing the window anew.
    app.window->move(app.windowPosition);
    app.window->show();
    // Some window managers place a window anew whenever it is shown; move it back then.
    waitUntilExposed(app.window.get());
    if (app.window->pos() != app.windowPosition) app.window->move(app.windowPosition);
    app.window->activateWindow();
    app.window->picScreen()->setFocus();
    // The main window was shown anew, above everything of the program: tool windows still
    // open go back on top of it.
    raiseOpenDialogs(app);
  }
}

void waitUntilExposed(QWidget* window) {
  const QWindow* handle = window->windowHandle();
  QElapsedTimer waited;
  waited.start();
  while (handle && window->isVisible() && !handle->isExposed() && waited.elapsed() < 2000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  QCoreApplication::processEvents();
}

void centreOnMainWindow(DesktopApp& app, QWidget* window) {
  centreOnWindow(window, app.window.get());
}
