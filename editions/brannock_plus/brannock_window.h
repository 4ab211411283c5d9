#pragma once
#include <QMainWindow>

#include "host/frontend/picture_area.h"

struct BrannockApp;

// frmSMS: the lower-case menu bar over the picture area; also takes games dropped onto it.
class BrannockWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit BrannockWindow(BrannockApp& app);
  PictureArea* picScreen() const { return picScreen_; }
  // Sizes the window so the picture area is exactly this big.
  void setPictureSize(int width, int height);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  BrannockApp& app_;
  PictureArea* picScreen_;
};
