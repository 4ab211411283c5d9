#include "host/desktop/main_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>

#include "core/machine.h"
#include "host/desktop/commands.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/game_drop.h"
#include "host/desktop/key_dispatch.h"
#include "host/desktop/presentation.h"
#include "host/input/key_codes.h"

PictureArea::PictureArea(DesktopApp& app, bool takesCharacters, QWidget* parent)
    : QWidget(parent), app_(app), takesCharacters_(takesCharacters) {
  setObjectName("picScreen");
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);  // every paint covers the whole area
}

void PictureArea::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (app_.idlePictureVisible) {
    if (takesCharacters_) {
      painter.drawImage(rect(), app_.idlePicture);
    } else {
      painter.fillRect(rect(), Qt::black);
    }
    return;
  }
  Machine& machine = app_.machine;
  // A repaint the window system asks for while paused stands for a presented frame.
  if (!app_.presenting && machine.running && machine.paused && machine.quirks.halfRatePresent) {
    app_.presentToggle = !app_.presentToggle;
  }
  if (machine.isGameGear) clearGgBorder(machine.frame);
  painter.drawImage(rect(), app_.frameImage);
}

void PictureArea::keyPressEvent(QKeyEvent* event) {
  const int code = virtualKeyCode(*event);
  if (code > 0 && code < static_cast<int>(app_.keysDownInPicture.size())) {
    app_.keysDownInPicture.set(code);
  }
  onKeyDown(app_, code, shiftState(*event));
  if (takesCharacters_ && !event->text().isEmpty()) onKeyPress(app_, event->text().at(0).unicode());
}

void PictureArea::keyReleaseEvent(QKeyEvent* event) {
  // X11 repeats a held key as press/release pairs; only the real release counts.
  if (event->isAutoRepeat()) return;
  const int code = virtualKeyCode(*event);
  const bool pressedHere = code > 0 && code < static_cast<int>(app_.keysDownInPicture.size()) &&
                           app_.keysDownInPicture.test(code);
  // A key-up whose key-down went elsewhere (a dialog closed by it) still lets go of the
  // pads, but runs no command.
  if (pressedHere) {
    app_.keysDownInPicture.reset(code);
    onKeyUp(app_, code, shiftState(*event));
  } else {
    handlePadKeyUp(app_.input, code, shiftState(*event));
  }
}

bool PictureArea::focusNextPrevChild(bool) { return false; }

MainWindow::MainWindow(DesktopApp& app) : app_(app), picScreen_(new PictureArea(app, true, this)) {
  setObjectName("frmSMS");
  setCentralWidget(picScreen_);
  buildMainMenus(app, menuBar());
  picScreen_->setFocus();
  setAcceptDrops(true);
}

void MainWindow::setPictureSize(int width, int height) {
  QMenuBar* bar = menuBar();
  int barHeight = 0;
  if (!bar->isNativeMenuBar()) {
    barHeight = bar->heightForWidth(width);
    if (barHeight < 0) barHeight = bar->sizeHint().height();
  }
  resize(width, height + barHeight);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closeRequest(app_)) {
    event->accept();
  } else {
    event->ignore();
  }
}

// Refused drags show the desktop's no-drop cursor, as a disabled "&Load game..." would.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (acceptsGameDrop(app_, event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (acceptsGameDrop(app_, event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void MainWindow::dropEvent(QDropEvent* event) {
  if (!acceptsGameDrop(app_, event->mimeData())) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  dropGame(app_, droppedGamePath(event->mimeData()));
}

FullScreenWindow::FullScreenWindow(DesktopApp& app)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      app_(app),
      picScreen_(new PictureArea(app, false, this)) {
  setObjectName("frmFullScreen");
  setWindowTitle(productName());
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
}

void FullScreenWindow::placePicture() {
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
  if (app_.fullScreenActive) {
    event->ignore();
    toggleFullScreen(app_);
  } else {
    event->accept();
  }
}

QImage makeIdlePicture() {
  QImage image(256, 192, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, 118);
  sky.setColorAt(0.0, QColor(12, 16, 48));
  sky.setColorAt(1.0, QColor(150, 50, 110));
  painter.fillRect(QRect(0, 0, 256, 118), sky);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 196, 80));
  painter.setClipRect(QRect(0, 0, 256, 118));
  painter.drawEllipse(QPointF(128, 118), 34, 34);
  painter.setClipping(false);
  // A floor of tiles running to the horizon, the console's own building blocks.
  painter.fillRect(QRect(0, 118, 256, 74), QColor(24, 8, 40));
  painter.setPen(QColor(240, 110, 170));
  for (int x = -384; x <= 640; x += 48) painter.drawLine(QPointF(128, 118), QPointF(x, 192));
  for (int y = 120, step = 3; y < 192; y += step, step += 3) painter.drawLine(0, y, 256, y);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(28);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 18, 256, 40), Qt::AlignCenter, productName());
  font.setBold(false);
  font.setPixelSize(10);
  painter.setFont(font);
  painter.setPen(QColor(210, 210, 235));
  painter.drawText(QRect(0, 52, 256, 16), Qt::AlignCenter, "Game > Load game... (F1)");
  return image;
}
