#pragma once
#include <QDialog>
#include <functional>

class QPushButton;

// A tool window that stays open beside the game. Esc (on its release) and the close box
// both close it the same way, and `closed` (when set) runs then. Enter never presses a
// button: in these dialogs it confirms the text box it is typed in.
class ModelessDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ModelessDialog(QWidget* parent = nullptr);
  std::function<void()> closed;

  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
};

// A hidden tool window with its design name and caption, belonging to parent when given.
ModelessDialog* createModelessDialog(QWidget* parent, const char* name, const QString& caption);
// The open (visible) dialog of that name belonging to parent, brought forward; nullptr when
// there is none. A closed dialog may wait for deletion hidden: it does not count.
QDialog* raiseOpenDialog(QWidget* parent, const char* name);
// A button that Enter does not press (Enter confirms the text boxes of these dialogs).
QPushButton* createDialogButton(const QString& caption, const char* name = nullptr);
// Sizes the dialog's outer frame to its contents and puts it at the standard margin.
void placeOuterFrame(QWidget* frame);

// Makes the dialog's client area exactly the control with equal margins on both sides: the
// control's left offset to its left and right, its top offset above and below.
void fitDialogToControl(QWidget* dialog, const QWidget* control);
// Places the window's centre on the centre of `over`.
void centreOnWindow(QWidget* window, const QWidget* over);
// Shows the dialog in front with the keyboard focus: a window manager may leave a newly
// shown window behind the active one, so typed keys would reach the game instead.
void showInFront(QWidget* dialog);
