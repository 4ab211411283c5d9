#pragma once
#include <QMainWindow>
#include <QWidget>

struct HalberdApp;
class QAction;

// The console's picture, 1:1 at the top left of the window's client area.
class HalberdPicture : public QWidget {
  Q_OBJECT
 public:
  HalberdPicture(HalberdApp& app, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  HalberdApp& app_;
};

// The one window, "Halberd", with its "file" and "vm" menus; it takes the pad keys.
class HalberdWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit HalberdWindow(HalberdApp& app);
  HalberdPicture* picture() const { return picture_; }
  QAction* loadRomAction() const { return loadRom_; }
  QAction* closeRomAction() const { return closeRom_; }
  QAction* quitAction() const { return quit_; }
  QAction* resetAction() const { return reset_; }
  QAction* pauseAction() const { return pause_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  HalberdApp& app_;
  HalberdPicture* picture_;
  QAction* loadRom_;
  QAction* closeRom_;
  QAction* quit_;
  QAction* reset_;
  QAction* pause_;
};
