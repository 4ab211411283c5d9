/*
 * Qt widgets for the HalberdApp front end: HalberdPicture draws app.frameImage at the console's
 * fixed size over a black background, and HalberdWindow holds it with the file and vm menus. The
 * window routes key presses and releases to halberdKeyDown and halberdKeyUp and asks closeRequest
 * before it closes. Both widgets keep a reference to the HalberdApp, which must outlive them.
 */
#include "editions/halberd/halberd_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>

#include "core/machine.h"
#include "editions/halberd/halberd_app.h"

HalberdPicture::HalberdPicture(HalberdApp& app, QWidget* parent) : QWidget(parent), app_(app) {
  setObjectName("picScreen");
  setFixedSize(kScreenWidth, kScreenHeight);
  // With no game (or after one stops) the area is blank.
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
}

// Painting happens only while a game runs and either presenting is set or the machine is paused;
// otherwise the auto-filled black background is all that shows.
void HalberdPicture::paintEvent(QPaintEvent*) {
  const Machine& machine = app_.machine;
  // While running, the frame loop draws every frame itself; a paused game is redrawn here.
  if (!machine.running || !(app_.presenting || machine.paused)) return;
  QPainter painter(this);
  painter.drawImage(0, 0, app_.frameImage);
}

// picture_ is parented to the window, so Qt deletes it along with the window.
HalberdWindow::HalberdWindow(HalberdApp& app) : app_(app), picture_(new HalberdPicture(app, this)) {
  setObjectName("frmSMS");
  setWindowTitle("Halberd");
  setCentralWidget(picture_);
  setFocusPolicy(Qt::StrongFocus);

  QMenu* file = menuBar()->addMenu("file");
  loadRom_ = file->addAction("load rom...", [this] { loadRom(app_); });
  loadRom_->setShortcut(QKeySequence("Ctrl+L"));
  closeRom_ = file->addAction("close rom", [this] { closeRom(app_); });
  closeRom_->setShortcut(QKeySequence("Ctrl+C"));
  file->addSeparator();
  quit_ = file->addAction("quit", [this] { close(); });
  quit_->setShortcut(QKeySequence("Ctrl+Q"));

  QMenu* vm = menuBar()->addMenu("vm");
  reset_ = vm->addAction("reset", [this] { resetConsole(app_); });
  reset_->setShortcut(QKeySequence("Ctrl+R"));
  pause_ = vm->addAction("pause", [this] { togglePause(app_); });
  pause_->setShortcut(QKeySequence("Ctrl+P"));
  pause_->setCheckable(true);
}

// closeRequest decides; ignoring the event keeps the window open.
void HalberdWindow::closeEvent(QCloseEvent* event) {
  if (closeRequest(app_)) {
    event->accept();
  } else {
    event->ignore();
  }
}

// Auto-repeated presses are passed on as well; clearing a bit that is already clear changes
// nothing.
void HalberdWindow::keyPressEvent(QKeyEvent* event) { halberdKeyDown(app_, event->key()); }

void HalberdWindow::keyReleaseEvent(QKeyEvent* event) {
  // X11 repeats a held key as press/release pairs; only the real release counts.
  if (event->isAutoRepeat()) return;
  halberdKeyUp(app_, event->key());
}
