/*
 * Builds the two kinds of input-dialog controls: key boxes whose key events a shared KeyCapture
 * filter intercepts, and joystick button lists whose item k stands for the mask 1 << k.
 * captureKeysIn is called once the boxes exist; the filter turns each matched press and release
 * into a virtual-key code written into the box, then moves the focus on. The store functions write
 * a binding back only when the widget holds a valid value, so callers pass the current binding and
 * it stays as it was otherwise.
 */
#include "host/input/input_dialog_widgets.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>

#include "host/input/key_codes.h"

namespace {

// Masks therefore run from 1 << 0 to 1 << 11; makeButtonList and selectButtonMask both depend on
// this count.
constexpr int kButtonCount = 12;

struct KeyCapture : QObject {
  std::vector<QLineEdit*> boxes;
  // Keys pressed inside the boxes. A release without its press belongs to a key pressed
  // elsewhere, such as the Enter that chose the menu item opening the dialog.
  QSet<int> held;

  // Every key event is consumed (true), so the QLineEdit never types anything; only other events
  // pass on.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();  // the box wants every key, Esc included
      return true;
    }
    if (event->type() == QEvent::KeyPress) {
      held.insert(static_cast<QKeyEvent*>(event)->key());
      return true;
    }
    if (event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Auto-repeat releases are dropped so a held key does not rewrite the box; remove returns
    // false for a key whose press was never recorded.
    if (key->isAutoRepeat() || !held.remove(key->key())) return true;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i] != watched) continue;
      boxes[i]->setText(QString::number(virtualKeyCode(*key)));
      // The last box keeps the focus because i + 1 reaches boxes.size().
      if (i + 1 < boxes.size()) boxes[i + 1]->setFocus(Qt::TabFocusReason);
      break;
    }
    return true;
  }
};

}  // namespace

void captureKeysIn(QObject* owner, const std::vector<QLineEdit*>& boxes) {
  auto* capture = new KeyCapture;
  // Parented to owner, the filter is deleted together with it.
  capture->setParent(owner);
  capture->boxes = boxes;
  for (QLineEdit* box : boxes) box->installEventFilter(capture);
  for (size_t i = 0; i + 1 < boxes.size(); ++i) QWidget::setTabOrder(boxes[i], boxes[i + 1]);
}

void storeKeyBox(const QLineEdit* box, int32_t& binding) {
  bool ok = false;
  const int value = box->text().trimmed().toInt(&ok, 10);
  // " 65 " trims to 65 and is stored; "-3", "abc" or "40000" leave binding unchanged.
  if (ok && value >= 0 && value <= 32767) binding = value;
}

QComboBox* makeButtonList(QWidget* parent) {
  auto* list = new QComboBox(parent);
  for (int k = 1; k <= kButtonCount; ++k) list->addItem(QString("B%1").arg(k));
  return list;
}

void selectButtonMask(QComboBox* list, int32_t mask) {
  int index = -1;
  for (int k = 0; k < kButtonCount; ++k) {
    // Only an exact single-bit mask matches: 8 selects index 3, while 0, 3 or 1 << 12 leave -1,
    // which clears the selection.
    if (mask == (1 << k)) index = k;
  }
  list->setCurrentIndex(index);
}

void storeButtonMask(const QComboBox* list, int32_t& mask) {
  const int index = list->currentIndex();
  // Index 2 ("B3") gives mask 4.
  if (index >= 0) mask = 1 << index;
}
