#pragma once
#include <QMainWindow>
#include <QWidget>

#include "host/frontend/picture_area.h"

struct DesktopApp;

// frmSMS; also takes games dropped onto it.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(DesktopApp& app);
  PictureArea* picScreen() const { return picScreen_; }
  // Sizes the window so the picture area is exactly this big.
  void setPictureSize(int width, int height);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  DesktopApp& app_;
  PictureArea* picScreen_;
};

// The picture areas' painting and keys, wired to the program's commands.
PictureHooks desktopPictureHooks(DesktopApp& app);

// The picture shown while no game is loaded, drawn at the console's resolution.
QImage makeIdlePicture();
