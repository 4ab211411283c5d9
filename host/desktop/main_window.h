#pragma once
#include <QMainWindow>
#include <QWidget>

struct DesktopApp;

// picScreen: draws the console's picture (or the idle picture) scaled to its whole area and
// takes the keyboard for the pads and the command keys.
class PictureArea : public QWidget {
  Q_OBJECT
 public:
  // The full-screen window's area passes key presses and releases on, but not characters.
  PictureArea(DesktopApp& app, bool takesCharacters, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;  // Tab is a command key, not focus movement

 private:
  DesktopApp& app_;
  bool takesCharacters_;
};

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
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  DesktopApp& app_;
  PictureArea* picScreen_;
};

// frmFullScreen: covers the screen; the picture sits centred at the largest whole zoom.
class FullScreenWindow : public QWidget {
  Q_OBJECT
 public:
  explicit FullScreenWindow(DesktopApp& app);
  PictureArea* picScreen() const { return picScreen_; }
  void placePicture();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  DesktopApp& app_;
  PictureArea* picScreen_;
};

// The picture shown while no game is loaded, drawn at the console's resolution.
QImage makeIdlePicture();
