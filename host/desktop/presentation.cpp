#include "host/desktop/presentation.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/machine.h"
#include "core/still_frame.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"
#include "host/desktop/x11_picture.h"
#include "host/platform/modeless_dialog.h"

namespace {

// The picture handed to the window system to zoom, past Qt's painting, where it can take it:
// X11 with RENDER, the area shown at a whole zoom. Returns false when it was not sent.
bool sendToWindowSystem(DesktopApp& app) {
  X11Picture& x11 = app.x11Picture;
  if (!x11.started) startX11Picture(x11);
  if (!x11.connection) return false;
  PictureArea* area = pictureInUse(app);
  QWidget* window = area->window();
  const QWindow* handle = window->windowHandle();
  if (!area->isVisible() || !handle || !handle->isExposed()) return false;
  // The window system counts device pixels.
  const qreal ratio = handle->devicePixelRatio();
  const QPoint at = area->mapTo(window, QPoint(0, 0));
  const int width = static_cast<int>(std::lround(area->width() * ratio));
  const int height = static_cast<int>(std::lround(area->height() * ratio));
  const int zoom = width / kScreenWidth;
  if (zoom < 1 || width != zoom * kScreenWidth || height != zoom * kScreenHeight) return false;
  if (app.program.preparePicture) app.program.preparePicture(app);
  return drawX11Picture(x11, static_cast<uint32_t>(window->winId()),
                        static_cast<int>(std::lround(at.x() * ratio)),
                        static_cast<int>(std::lround(at.y() * ratio)), zoom,
                        app.machine.frame.pixels.data(), kScreenWidth);
}

void drawPicture(DesktopApp& app) {
  app.presenting = true;
  if (!sendToWindowSystem(app)) pictureInUse(app)->repaint();
  app.presenting = false;
}

}  // namespace

void presentFrame(DesktopApp& app) {
  Machine& machine = app.machine;
  // The last frame end of a loop that is ending: the idle picture is back already.
  if (!machine.running) return;
  if (machine.quirks.halfRatePresent) {
    const bool draw = !app.presentToggle;
    app.presentToggle = !app.presentToggle;
    if (!draw) return;
  }
  drawPicture(app);
}

void showLoadedPicture(DesktopApp& app) {
  Machine& machine = app.machine;
  if (!machine.running || !machine.paused) return;
  redrawStillFrame(machine);
  drawPicture(app);
}

void scaleNearest(const uint32_t* source, int sourceWidth, int sourceHeight, int sourceStride,
                  uint32_t* target, int targetWidth, int targetHeight, int targetStride) {
  if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return;
  constexpr uint32_t kOpaque = 0xFF000000u;
  const bool wholeZoom = targetWidth % sourceWidth == 0;
  const int zoom = targetWidth / sourceWidth;
  const auto sourceIndex = [](int at, int sourceLength, int targetLength) {
    return static_cast<int>((int64_t{2} * at + 1) * sourceLength / (int64_t{2} * targetLength));
  };
  int previousRow = -1;
  const uint32_t* previousOut = nullptr;
  for (int y = 0; y < targetHeight; ++y) {
    const int row = sourceIndex(y, sourceHeight, targetHeight);
    uint32_t* out = target + static_cast<ptrdiff_t>(y) * targetStride;
    if (row == previousRow) {
      std::memcpy(out, previousOut, sizeof(uint32_t) * static_cast<size_t>(targetWidth));
      continue;
    }
    const uint32_t* in = source + static_cast<ptrdiff_t>(row) * sourceStride;
    if (wholeZoom) {
      uint32_t* put = out;
      for (int x = 0; x < sourceWidth; ++x) {
        const uint32_t colour = in[x] | kOpaque;
        for (int i = 0; i < zoom; ++i) *put++ = colour;
      }
    } else {
      for (int x = 0; x < targetWidth; ++x) {
        out[x] = in[sourceIndex(x, sourceWidth, targetWidth)] | kOpaque;
      }
    }
    previousRow = row;
    previousOut = out;
  }
}

namespace {

bool takesOpaquePixels(QImage::Format format) {
  return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
         format == QImage::Format_ARGB32_Premultiplied;
}

// The image the painter draws into and where `area` lands in it, when the picture can be
// scaled straight into it: no rotation or shear, nothing of the area clipped away.
QImage* directTarget(QPainter& painter, const QRect& area, QRect& inImage) {
  QPaintEngine* engine = painter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) return nullptr;
  QPaintDevice* device = engine->paintDevice();
  if (!device || device->devType() != QInternal::Image) return nullptr;
  auto* image = static_cast<QImage*>(device);
  if (!takesOpaquePixels(image->format()) || painter.hasClipping()) return nullptr;
  const QTransform transform = painter.deviceTransform();
  if (transform.type() > QTransform::TxScale) return nullptr;
  inImage = transform.mapRect(QRectF(area)).toAlignedRect();
  if (!image->rect().contains(inImage)) return nullptr;
  const QRegion clip = engine->systemClip();
  if (!clip.isEmpty() && !clip.contains(inImage)) return nullptr;
  return image;
}

}  // namespace

void paintScaledPicture(QPainter& painter, const QRect& area, const QImage& picture,
                        QImage& scaled) {
  const auto* source = reinterpret_cast<const uint32_t*>(picture.constBits());
  const int sourceStride = static_cast<int>(picture.bytesPerLine() / 4);
  QRect inImage;
  if (QImage* image = directTarget(painter, area, inImage)) {
    const int stride = static_cast<int>(image->bytesPerLine() / 4);
    uint32_t* target = reinterpret_cast<uint32_t*>(image->bits()) +
                       static_cast<ptrdiff_t>(inImage.top()) * stride + inImage.left();
    scaleNearest(source, picture.width(), picture.height(), sourceStride, target, inImage.width(),
                 inImage.height(), stride);
    return;
  }
  // The painter may have more pixels than logical units (a high-density screen): the
  // picture is scaled to the device's pixels so that nothing scales it again.
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const int width = static_cast<int>(std::lround(area.width() * ratio));
  const int height = static_cast<int>(std::lround(area.height() * ratio));
  if (width <= 0 || height <= 0) return;
  if (scaled.width() != width || scaled.height() != height) {
    scaled = QImage(width, height, QImage::Format_RGB32);
  }
  scaled.setDevicePixelRatio(ratio);
  scaleNearest(source, picture.width(), picture.height(), sourceStride,
               reinterpret_cast<uint32_t*>(scaled.bits()), width, height,
               static_cast<int>(scaled.bytesPerLine() / 4));
  painter.drawImage(area.topLeft(), scaled);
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
