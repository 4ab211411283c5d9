#pragma once
#include <QMainWindow>
#include <QWidget>

#include "host/desktop/picture_area.h"

struct DesktopApp;

// frmSMS: the program's menu bar over its picture area.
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
