#pragma once
#include <QWidget>
#include <bitset>
#include <functional>

class QMainWindow;
class QPainter;

// What a program gives its picture areas: how to paint, and where their keys go. Key codes
// are Windows virtual-key codes, shift is 1 Shift, 2 Ctrl, 4 Alt added together.
struct PictureHooks {
  // Paints the whole area; inMainWindow is false for the full-screen window's area.
  std::function<void(QPainter& painter, const QRect& area, bool inMainWindow)> paint;
  std::function<void(int code, int shift)> keyDown;
  // A key-up whose key-down reached a picture area: commands and pads.
  std::function<void(int code, int shift)> keyUp;
  // A key-up whose key-down went elsewhere (a dialog closed by it): the pads only.
  std::function<void(int code, int shift)> strayKeyUp;
  // Typed characters; only the main window's area passes them on. May be null.
  std::function<void(int character)> character;
  // Key codes whose key-down reached a picture area, shared by the program's areas.
  std::bitset<256>* keysDown = nullptr;
};

// picScreen: draws the console's picture scaled to its whole area and takes the keyboard for
// the pads and the command keys.
class PictureArea : public QWidget {
  Q_OBJECT
 public:
  PictureArea(const PictureHooks& hooks, bool inMainWindow, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;  // Tab is a command key, not focus movement

 private:
  const PictureHooks& hooks_;
  bool inMainWindow_;
};

// frmFullScreen: covers the screen; the picture sits centred at the largest whole zoom.
class FullScreenWindow : public QWidget {
  Q_OBJECT
 public:
  // leave runs when the window system closes the window while full screen is in use; it
  // returns false when full screen is not in use and the window may simply close.
  FullScreenWindow(const PictureHooks& hooks, const QString& title, std::function<bool()> leave);
  PictureArea* picScreen() const { return picScreen_; }
  void placePicture();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  PictureArea* picScreen_;
  std::function<bool()> leave_;
};

// Shows the full-screen window over the screen `from` is on, with the pointer hidden and the
// keyboard on its picture area.
void enterFullScreen(FullScreenWindow& window, QWidget* from);

// Zoom that fits a full-screen picture into a client of that height.
int fullScreenZoom(int clientHeight);

// Sizes a main window so that its central picture area is exactly this big, below its menu
// bar.
void sizeForPicture(QMainWindow& window, int width, int height);
