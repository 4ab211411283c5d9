#include "host/desktop/presentation.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <cmath>

#include "core/machine.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"
#include "host/platform/modeless_dialog.h"

void presentFrame(DesktopApp& app) {
  Machine& machine = app.machine;
  // The last frame end of a loop that is ending: the idle picture is back already.
  if (!machine.running) return;
  if (machine.isGameGear) clearGgBorder(machine.frame);
  PictureArea* target =
      app.fullScreenActive ? app.fullScreen->picScreen() : app.window->picScreen();
  if (machine.quirks.halfRatePresent) {
    const bool draw = !app.presentToggle;
    app.presentToggle = !app.presentToggle;
    if (!draw) return;
  }
  app.presenting = true;
  target->repaint();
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

void sizeWindow(DesktopApp& app, int zoom) {
  // The display mode counts device pixels; the window is sized in logical units.
  const int screenHeight = logicalLength(app.screenHeightPixels, app.window->devicePixelRatioF());
  const int z = chooseZoom(zoom, screenHeight, app.edition.zoomTooLargeStepsDown);
  app.window->setPictureSize(256 * z, 192 * z);
  app.settings.zoomSetting = z;
}

void enumerateDisplayModes(DesktopApp& app) {
  app.resolutions.clear();
  if (app.displayModes.listModes)
    app.resolutions = distinctDisplayModes(app.displayModes.listModes());
  // A layer that lists nothing still has the desktop it runs on.
  if (app.resolutions.empty()) {
    app.resolutions.push_back(DisplayMode{app.screenWidthPixels, app.screenHeightPixels});
  }
}

void selectResolution(DesktopApp& app, int index) {
  if (index < 0 || index >= static_cast<int>(app.resolutions.size())) return;
  app.settings.fullScreenWidth = app.resolutions[index].width;
  app.settings.fullScreenHeight = app.resolutions[index].height;
}

void toggleFullScreen(DesktopApp& app) {
  if (!app.fullScreenActive) {
    app.windowPosition = app.window->pos();
    app.window->hide();
    setDisplayMode(app.displayModes,
                   DisplayMode{app.settings.fullScreenWidth, app.settings.fullScreenHeight});
    enterFullScreen(*app.fullScreen, app.window.get());
    app.fullScreenActive = true;
  } else {
    app.fullScreen->hide();
    app.fullScreenActive = false;
    setDisplayMode(app.displayModes, DisplayMode{app.screenWidthPixels, app.screenHeightPixels});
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
