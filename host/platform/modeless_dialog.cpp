#include "host/platform/modeless_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

ModelessDialog::ModelessDialog(QWidget* parent) : QDialog(parent) { setModal(false); }

void ModelessDialog::reject() { close(); }

void ModelessDialog::closeEvent(QCloseEvent* event) {
  // Not QDialog's: it would reject(), which comes back here.
  event->accept();
  if (keyboardGrabber() == this) releaseKeyboard();
  if (closed) closed();
}

void ModelessDialog::keyPressEvent(QKeyEvent* event) {
  // QDialog would press a default button on Enter; the text boxes have already acted on it.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  // Esc closes on its release instead: closed on the press, the dialog would leave the
  // release to the window that takes the focus next, where Esc toggles full screen. The
  // text boxes keep releases to themselves, so the dialog holds the keyboard until then.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    if (!event->isAutoRepeat()) grabKeyboard();
    return;
  }
  QDialog::keyPressEvent(event);
}

void ModelessDialog::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && !event->isAutoRepeat() && keyboardGrabber() == this) {
    event->accept();
    releaseKeyboard();
    close();
    return;
  }
  QDialog::keyReleaseEvent(event);
}

ModelessDialog* createModelessDialog(QWidget* parent, const char* name, const QString& caption) {
  auto* window = new ModelessDialog(parent);
  window->setObjectName(name);
  window->setWindowTitle(caption);
  return window;
}

QDialog* raiseOpenDialog(QWidget* parent, const char* name) {
  if (!parent) return nullptr;
  for (QDialog* open : parent->findChildren<QDialog*>(name, Qt::FindDirectChildrenOnly)) {
    if (!open->isVisible()) continue;
    open->raise();
    open->activateWindow();
    return open;
  }
  return nullptr;
}

QPushButton* createDialogButton(const QString& caption, const char* name) {
  auto* button = new QPushButton(caption);
  if (name) button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

void placeOuterFrame(QWidget* frame) {
  constexpr int kMargin = 8;
  frame->adjustSize();
  frame->move(kMargin, kMargin);
}

void fitDialogToControl(QWidget* dialog, const QWidget* control) {
  const QRect area = control->geometry();
  dialog->setFixedSize(area.width() + 2 * area.left(), area.height() + 2 * area.top());
}

void centreOnWindow(QWidget* window, const QWidget* over) {
  const QRect target = over->frameGeometry();
  const QRect own = window->frameGeometry();
  window->move(target.left() + target.width() / 2 - own.width() / 2,
               target.top() + target.height() / 2 - own.height() / 2);
}

void showInFront(QWidget* dialog) {
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}
