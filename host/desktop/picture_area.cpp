/*
 * Widgets that show the console picture and route its keys through PictureHooks. A PictureArea
 * paints through the hook and records each key-down it sees in the shared keysDown set. A key-up
 * then goes to keyUp only if its key-down was seen, and to strayKeyUp otherwise. FullScreenWindow
 * is a frameless black window whose picture sits centred at the largest whole multiple of 256×192
 * that fits its height. sizeForPicture leaves room for a menu bar drawn inside the window.
 */
#include "host/desktop/picture_area.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>

#include "host/input/key_codes.h"

namespace {
bool inKeyRange(int code, const std::bitset<256>& keys) {
  // Code 0 and codes at or past the set's size are never recorded; with 256 bits, 256 is out.
  return code > 0 && code < static_cast<int>(keys.size());
}
}  // namespace

PictureArea::PictureArea(const PictureHooks& hooks, bool inMainWindow, QWidget* parent)
    : QWidget(parent), hooks_(hooks), inMainWindow_(inMainWindow) {
  setObjectName("picScreen");
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);  // every paint covers the whole area
}

void PictureArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (hooks_.paint) hooks_.paint(painter, rect(), inMainWindow_);
}

void PictureArea::keyPressEvent(QKeyEvent* event) {
  const int code = virtualKeyCode(*event);
  if (hooks_.keysDown && inKeyRange(code, *hooks_.keysDown)) hooks_.keysDown->set(code);
  if (hooks_.keyDown) hooks_.keyDown(code, shiftState(*event));
  // Only the first UTF-16 unit of the typed text is passed on.
  if (inMainWindow_ && hooks_.character && !event->text().isEmpty()) {
    hooks_.character(event->text().at(0).unicode());
  }
}

void PictureArea::keyReleaseEvent(QKeyEvent* event) {
  // X11 repeats a held key as press/release pairs; only the real release counts.
  if (event->isAutoRepeat()) return;
  const int code = virtualKeyCode(*event);
  std::bitset<256>* keys = hooks_.keysDown;
  const bool pressedHere = keys && inKeyRange(code, *keys) && keys->test(code);
  if (pressedHere) {
    keys->reset(code);
    if (hooks_.keyUp) hooks_.keyUp(code, shiftState(*event));
  } else if (hooks_.strayKeyUp) {
    hooks_.strayKeyUp(code, shiftState(*event));
  }
}

bool PictureArea::focusNextPrevChild(bool) { return false; }

FullScreenWindow::FullScreenWindow(const PictureHooks& hooks, const QString& title,
                                   std::function<bool()> leave)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      picScreen_(new PictureArea(hooks, false, this)),
      leave_(std::move(leave)) {
  setObjectName("frmFullScreen");
  setWindowTitle(title);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
}

void FullScreenWindow::placePicture() {
  // For a height of 1080 the zoom is 5 and the picture is 1280×960; on a 1920-wide screen it sits
  // at (320, 60).
  const int z = fullScreenZoom(height());
  const int w = 256 * z;
  const int h = 192 * z;
  picScreen_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void FullScreenWindow::resizeEvent(QResizeEvent*) { placePicture(); }

void FullScreenWindow::showEvent(QShowEvent*) {
  placePicture();
  picScreen_->setFocus();
}

void FullScreenWindow::closeEvent(QCloseEvent* event) {
  // Closed by the window system: leave full screen the ordinary way, restoring the display.
  if (leave_ && leave_()) {
    // Ignoring the close keeps the window, since leave_ has already left full screen its own way.
    event->ignore();
  } else {
    event->accept();
  }
}

void enterFullScreen(FullScreenWindow& window, QWidget* from) {
  QApplication::setOverrideCursor(Qt::BlankCursor);
  // Whether or not the mode changed, the window covers the screen as it now is. The
  // geometry is set as well for desktops without a window manager to honour the request.
  if (const QScreen* screen = from->screen()) window.setGeometry(screen->geometry());
  window.showFullScreen();
  window.placePicture();
  window.raise();
  window.activateWindow();
  window.picScreen()->setFocus();
}

int fullScreenZoom(int clientHeight) {
  int z = 0;
  while (192 * (z + 1) <= clientHeight) ++z;
  return z;
}

void sizeForPicture(QMainWindow& window, int width, int height) {
  QMenuBar* bar = window.menuBar();
  int barHeight = 0;
  // A native menu bar lies outside the window and adds no height.
  if (!bar->isNativeMenuBar()) {
    barHeight = bar->heightForWidth(width);
    // A negative answer means the bar's height does not depend on its width, so its size hint is
    // used.
    if (barHeight < 0) barHeight = bar->sizeHint().height();
  }
  window.resize(width, height + barHeight);
}
