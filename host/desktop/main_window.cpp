/*
 * Keeps a picture area as the main window's central widget and gives it the keyboard at once;
 * closeRequest decides whether a close goes ahead.
 */
#include "host/desktop/main_window.h"

#include <QCloseEvent>

#include "host/desktop/desktop_app.h"

MainWindow::MainWindow(DesktopApp& app)
    : app_(app), picScreen_(new PictureArea(app.pictureHooks, true, this)) {
  setObjectName("frmSMS");
  setCentralWidget(picScreen_);
  picScreen_->setFocus();
}

void MainWindow::setPictureSize(int width, int height) { sizeForPicture(*this, width, height); }

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closeRequest(app_)) {
    event->accept();
  } else {
    event->ignore();
  }
}
