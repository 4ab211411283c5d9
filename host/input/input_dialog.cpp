#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "host/input/input.h"
#include "host/input/key_codes.h"

namespace {

constexpr int kButtonCount = 12;
constexpr const char* kNote = "Note: Pause will also be the Game Gear's Start button.";

// Key boxes in capture order: Text1..Text9 for player 1, Text11..Text19 for player 2.
constexpr const char* kKeyLabels[9] = {"Up", "Down",         "Left",         "Right", "1 Start",
                                       "2",  "Rapid Fire 1", "Rapid Fire 2", "Pause"};
constexpr int32_t PlayerBindings::*kKeyFields[9] = {
    &PlayerBindings::upKey,         &PlayerBindings::downKey,       &PlayerBindings::leftKey,
    &PlayerBindings::rightKey,      &PlayerBindings::button1Key,    &PlayerBindings::button2Key,
    &PlayerBindings::rapidFire1Key, &PlayerBindings::rapidFire2Key, &PlayerBindings::pauseKey};
constexpr int32_t kDefaultKeys[9] = {38, 40, 37, 39, 90, 88, 65, 83, 13};

// Button lists after "Physical device": Combo2..Combo6 and Combo9..Combo13.
constexpr const char* kButtonLabels[5] = {"1 Start", "2", "Pause", "Rapid Fire 1", "Rapid Fire 2"};
constexpr int32_t PlayerBindings::*kMaskFields[5] = {
    &PlayerBindings::button1Mask, &PlayerBindings::button2Mask, &PlayerBindings::pauseMask,
    &PlayerBindings::rapidFire1Mask, &PlayerBindings::rapidFire2Mask};
// The dialog's own defaults (B4, B3, B10, B1, B2), not those of an empty settings store.
constexpr int kDefaultButtonIndex[5] = {3, 2, 9, 0, 1};

QString keyBoxName(int player, int row) { return QString("Text%1").arg(player * 10 + row + 1); }
QString deviceListName(int player) { return QString("Combo%1").arg(player * 7 + 1); }
QString buttonListName(int player, int row) { return QString("Combo%1").arg(player * 7 + row + 2); }

// Key boxes take the code of the key released in them and pass the focus on; the key's
// press is swallowed so nothing is typed and Tab, Enter or Esc do not act on the dialog.
struct KeyCapture : QObject {
  QLineEdit* boxes[18] = {};

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();  // the box wants every key, Esc included
      return true;
    }
    if (event->type() == QEvent::KeyPress) return true;
    if (event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat()) return true;
    for (int i = 0; i < 18; ++i) {
      if (boxes[i] != watched) continue;
      boxes[i]->setText(QString::number(virtualKeyCode(*key)));
      if (i + 1 < 18) boxes[i + 1]->setFocus(Qt::TabFocusReason);
      break;
    }
    return true;
  }
};

struct DialogWidgets {
  QLineEdit* keyBox[2][9] = {};
  QComboBox* deviceList[2] = {};
  QComboBox* buttonList[2][5] = {};
};

void selectFromBindings(DialogWidgets& w, const InputBindings& bindings) {
  for (int player = 0; player < 2; ++player) {
    const PlayerBindings& b = bindings[player];
    for (int row = 0; row < 9; ++row) {
      w.keyBox[player][row]->setText(QString::number(b.*kKeyFields[row]));
    }
    int device = -1;
    if (!b.joystickEnabled) {
      device = 0;
    } else if (b.joystickId == 0 || b.joystickId == 1) {
      device = b.joystickId + 1;
    }
    w.deviceList[player]->setCurrentIndex(device);
    for (int row = 0; row < 5; ++row) {
      const int32_t mask = b.*kMaskFields[row];
      int index = -1;
      for (int k = 0; k < kButtonCount; ++k) {
        if (mask == (1 << k)) index = k;
      }
      w.buttonList[player][row]->setCurrentIndex(index);
    }
  }
}

void fillDefaults(DialogWidgets& w) {
  for (int player = 0; player < 2; ++player) {
    for (int row = 0; row < 9; ++row) {
      w.keyBox[player][row]->setText(QString::number(player == 0 ? kDefaultKeys[row] : 0));
    }
    w.deviceList[player]->setCurrentIndex(0);
    for (int row = 0; row < 5; ++row) {
      w.buttonList[player][row]->setCurrentIndex(kDefaultButtonIndex[row]);
    }
  }
}

// A box that does not hold a whole key code (edited through its context menu) leaves its
// binding as it was.
void storeKeyBox(const QLineEdit* box, int32_t& binding) {
  bool ok = false;
  const int value = box->text().trimmed().toInt(&ok, 10);
  if (ok && value >= 0 && value <= 32767) binding = value;
}

void saveToBindings(const DialogWidgets& w, InputBindings& bindings) {
  for (int player = 0; player < 2; ++player) {
    PlayerBindings& b = bindings[player];
    for (int row = 0; row < 9; ++row) storeKeyBox(w.keyBox[player][row], b.*kKeyFields[row]);
    const int device = w.deviceList[player]->currentIndex();
    if (device == 0) {
      b.joystickEnabled = 0;
    } else if (device > 0) {
      b.joystickEnabled = -1;
      b.joystickId = device - 1;
    }
    for (int row = 0; row < 5; ++row) {
      const int index = w.buttonList[player][row]->currentIndex();
      if (index >= 0) b.*kMaskFields[row] = 1 << index;
    }
  }
}

QGroupBox* keyboardFrame(DialogWidgets& w, KeyCapture* capture, int player) {
  auto* frame = new QGroupBox(player == 0 ? "Control 1" : "Control 2");
  auto* grid = new QGridLayout(frame);
  for (int row = 0; row < 9; ++row) {
    auto* box = new QLineEdit(frame);
    box->setObjectName(keyBoxName(player, row));
    box->setMaximumWidth(60);
    box->installEventFilter(capture);
    grid->addWidget(new QLabel(kKeyLabels[row], frame), row, 0);
    grid->addWidget(box, row, 1);
    w.keyBox[player][row] = box;
    capture->boxes[player * 9 + row] = box;
  }
  return frame;
}

QGroupBox* controllerFrame(DialogWidgets& w, int player) {
  auto* frame = new QGroupBox(player == 0 ? "Control 1" : "Control 2");
  auto* grid = new QGridLayout(frame);
  auto* device = new QComboBox(frame);
  device->setObjectName(deviceListName(player));
  device->addItems({"None", "1", "2"});
  grid->addWidget(new QLabel("Physical device", frame), 0, 0);
  grid->addWidget(device, 0, 1);
  w.deviceList[player] = device;
  for (int row = 0; row < 5; ++row) {
    auto* list = new QComboBox(frame);
    list->setObjectName(buttonListName(player, row));
    for (int k = 1; k <= kButtonCount; ++k) list->addItem(QString("B%1").arg(k));
    grid->addWidget(new QLabel(kButtonLabels[row], frame), row + 1, 0);
    grid->addWidget(list, row + 1, 1);
    w.buttonList[player][row] = list;
  }
  return frame;
}

// One tab: the two players' frames side by side, the buttons and the note below them.
QWidget* makeTab(QGroupBox* player1, QGroupBox* player2, QDialog* dialog, DialogWidgets* w,
                 InputContext* input) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* frames = new QHBoxLayout;
  frames->addWidget(player1);
  frames->addWidget(player2);
  layout->addLayout(frames);
  layout->addStretch();
  auto* buttons = new QHBoxLayout;
  auto* defaults = new QPushButton("Defaults", page);
  auto* save = new QPushButton("Save", page);
  defaults->setAutoDefault(false);
  save->setAutoDefault(false);
  buttons->addWidget(defaults);
  buttons->addWidget(save);
  buttons->addStretch();
  layout->addLayout(buttons);
  layout->addWidget(new QLabel(kNote, page));
  QObject::connect(defaults, &QPushButton::clicked, dialog, [w] { fillDefaults(*w); });
  QObject::connect(save, &QPushButton::clicked, dialog, [dialog, w, input] {
    saveToBindings(*w, input->bindings);
    dialog->close();
  });
  return page;
}

}  // namespace

QDialog* showConfigureInputDialog(QWidget* mainWindow, InputContext& input) {
  if (mainWindow) {
    if (auto* open = mainWindow->findChild<QDialog*>("frmConfigureInput")) {
      open->raise();
      open->activateWindow();
      return open;
    }
  }
  auto* dialog = new QDialog(mainWindow);
  dialog->setObjectName("frmConfigureInput");
  dialog->setWindowTitle("Configure Input");
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(false);

  // The widget table lives as long as the dialog: it is deleted with it.
  auto* widgets = new DialogWidgets;
  QObject::connect(dialog, &QObject::destroyed, [widgets] { delete widgets; });
  auto* capture = new KeyCapture;
  capture->setParent(dialog);

  auto* tabs = new QTabWidget(dialog);
  tabs->addTab(makeTab(keyboardFrame(*widgets, capture, 0), keyboardFrame(*widgets, capture, 1),
                       dialog, widgets, &input),
               "Keyboard");
  tabs->addTab(
      makeTab(controllerFrame(*widgets, 0), controllerFrame(*widgets, 1), dialog, widgets, &input),
      "Controller");

  // Focus and Tab follow the capture order.
  for (int i = 0; i + 1 < 18; ++i) QWidget::setTabOrder(capture->boxes[i], capture->boxes[i + 1]);

  selectFromBindings(*widgets, input.bindings);
  capture->boxes[0]->setFocus();

  // The dialog takes the size of its tab control and cannot be resized.
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(tabs);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  dialog->adjustSize();
  if (mainWindow) {
    const QRect main = mainWindow->frameGeometry();
    dialog->move(main.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
  }
  dialog->show();
  return dialog;
}
