#include "editions/brannock_plus/brannock_window.h"

#include <QCloseEvent>
#include <QMenuBar>

#include "editions/brannock_plus/brannock_app.h"
#include "editions/brannock_plus/brannock_commands.h"
#include "host/frontend/game_drop.h"

BrannockWindow::BrannockWindow(BrannockApp& app)
    : app_(app), picScreen_(new PictureArea(app.pictureHooks, true, this)) {
  setObjectName("frmSMS");
  setWindowTitle(kBrannockName);
  setCentralWidget(picScreen_);
  buildBrannockMenus(app, menuBar());
  picScreen_->setFocus();
  // A dropped game loads as "load rom..." loads the file chosen, but never over a running one.
  BrannockApp* a = &app;
  takeGameDrops(this, GameDrop{[a] { return !gameRuns(*a); },
                               [a](const QString& path) { loadRom(*a, path); }});
}

void BrannockWindow::setPictureSize(int width, int height) { sizeForPicture(*this, width, height); }

void BrannockWindow::closeEvent(QCloseEvent* event) {
  // The program ends with its window; quitting hides it once the settings are written.
  event->ignore();
  quitBrannock(app_);
}
