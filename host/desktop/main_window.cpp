#include "host/desktop/main_window.h"

#include <QCloseEvent>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>

#include "core/machine.h"
#include "host/desktop/commands.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/game_drop.h"
#include "host/desktop/key_dispatch.h"
#include "host/desktop/presentation.h"

PictureHooks desktopPictureHooks(DesktopApp& app) {
  DesktopApp* a = &app;
  PictureHooks hooks;
  hooks.paint = [a](QPainter& painter, const QRect& area, bool inMainWindow) {
    DesktopApp& app = *a;
    if (app.idlePictureVisible) {
      if (inMainWindow) {
        painter.drawImage(area, app.idlePicture);
      } else {
        painter.fillRect(area, Qt::black);
      }
      return;
    }
    Machine& machine = app.machine;
    // A repaint the window system asks for while paused stands for a presented frame.
    if (!app.presenting && machine.running && machine.paused && machine.quirks.halfRatePresent) {
      app.presentToggle = !app.presentToggle;
    }
    if (machine.isGameGear) clearGgBorder(machine.frame);
    painter.drawImage(area, app.frameImage);
  };
  hooks.keyDown = [a](int code, int shift) { onKeyDown(*a, code, shift); };
  hooks.keyUp = [a](int code, int shift) { onKeyUp(*a, code, shift); };
  hooks.strayKeyUp = [a](int code, int shift) { handlePadKeyUp(a->input, code, shift); };
  hooks.character = [a](int character) { onKeyPress(*a, character); };
  hooks.keysDown = &app.keysDownInPicture;
  return hooks;
}

MainWindow::MainWindow(DesktopApp& app)
    : app_(app), picScreen_(new PictureArea(app.pictureHooks, true, this)) {
  setObjectName("frmSMS");
  setCentralWidget(picScreen_);
  buildMainMenus(app, menuBar());
  picScreen_->setFocus();
  takeGameDrops(this, desktopGameDrop(app));
}

void MainWindow::setPictureSize(int width, int height) { sizeForPicture(*this, width, height); }

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closeRequest(app_)) {
    event->accept();
  } else {
    event->ignore();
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
