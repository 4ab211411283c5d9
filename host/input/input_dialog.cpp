/*
 * Builds the modeless Configure Input dialog. A Keyboard tab holds nine key boxes per player, and
 * a Controller tab holds a device list and five button lists per player. Both tabs share one
 * DialogWidgets table. It is filled from the bindings when the dialog opens, reset by Defaults and
 * written back to the bindings by Save. The frame builders must run before selectFromBindings and
 * captureKeysIn, because those read the widget pointers that the builders store.
 */
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "host/input/input.h"
#include "host/input/input_dialog_widgets.h"
#include "host/platform/modeless_dialog.h"

namespace {

constexpr const char* kNote = "Note: Pause will also be the Game Gear's Start button.";

// Key boxes in capture order: Text1..Text9 for player 1, Text11..Text19 for player 2.
constexpr const char* kKeyLabels[9] = {"Up", "Down",         "Left",         "Right", "1 Start",
                                       "2",  "Rapid Fire 1", "Rapid Fire 2", "Pause"};
// This table is indexed in parallel with kKeyLabels: row n of a frame edits field kKeyFields[n].
constexpr int32_t PlayerBindings::*kKeyFields[9] = {
    &PlayerBindings::upKey,         &PlayerBindings::downKey,       &PlayerBindings::leftKey,
    &PlayerBindings::rightKey,      &PlayerBindings::button1Key,    &PlayerBindings::button2Key,
    &PlayerBindings::rapidFire1Key, &PlayerBindings::rapidFire2Key, &PlayerBindings::pauseKey};
// These are player 1's defaults; fillDefaults gives every key of player 2 the value 0.
constexpr int32_t kDefaultKeys[9] = {38, 40, 37, 39, 90, 88, 65, 83, 13};

// Button lists after "Physical device": Combo2..Combo6 and Combo9..Combo13.
constexpr const char* kButtonLabels[5] = {"1 Start", "2", "Pause", "Rapid Fire 1", "Rapid Fire 2"};
// The order follows kButtonLabels, not the field order of PlayerBindings.
constexpr int32_t PlayerBindings::*kMaskFields[5] = {
    &PlayerBindings::button1Mask, &PlayerBindings::button2Mask, &PlayerBindings::pauseMask,
    &PlayerBindings::rapidFire1Mask, &PlayerBindings::rapidFire2Mask};
// The dialog's own defaults (B4, B3, B10, B1, B2), not those of an empty settings store.
constexpr int kDefaultButtonIndex[5] = {3, 2, 9, 0, 1};

// Player 0, row 0 gives Text1; player 1, row 8 gives Text19. In the same way, player 1's lists are
// Combo8 and Combo9..Combo13.
QString keyBoxName(int player, int row) { return QString("Text%1").arg(player * 10 + row + 1); }
QString deviceListName(int player) { return QString("Combo%1").arg(player * 7 + 1); }
QString buttonListName(int player, int row) { return QString("Combo%1").arg(player * 7 + row + 2); }

// Every pointer stays null until keyboardFrame or controllerFrame creates the widget. The widgets
// themselves belong to the dialog.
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
    // A disabled joystick selects "None" (0); ids 0 and 1 select "1" and "2". Any other id leaves
    // -1, which clears the selection.
    if (!b.joystickEnabled) {
      device = 0;
    } else if (b.joystickId == 0 || b.joystickId == 1) {
      device = b.joystickId + 1;
    }
    w.deviceList[player]->setCurrentIndex(device);
    for (int row = 0; row < 5; ++row) {
      selectButtonMask(w.buttonList[player][row], b.*kMaskFields[row]);
    }
  }
}

// Only the widgets change here; the bindings stay as they were until Save, and closing without
// saving discards the defaults.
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

void saveToBindings(const DialogWidgets& w, InputBindings& bindings) {
  for (int player = 0; player < 2; ++player) {
    PlayerBindings& b = bindings[player];
    for (int row = 0; row < 9; ++row) storeKeyBox(w.keyBox[player][row], b.*kKeyFields[row]);
    // A cleared selection (-1) matches neither branch, so joystickEnabled and joystickId keep
    // their earlier values.
    const int device = w.deviceList[player]->currentIndex();
    if (device == 0) {
      b.joystickEnabled = 0;
    } else if (device > 0) {
      b.joystickEnabled = -1;
      b.joystickId = device - 1;
    }
    for (int row = 0; row < 5; ++row) {
      storeButtonMask(w.buttonList[player][row], b.*kMaskFields[row]);
    }
  }
}

QGroupBox* keyboardFrame(DialogWidgets& w, int player) {
  auto* frame = new QGroupBox(player == 0 ? "Control 1" : "Control 2");
  auto* grid = new QGridLayout(frame);
  for (int row = 0; row < 9; ++row) {
    auto* box = new QLineEdit(frame);
    box->setObjectName(keyBoxName(player, row));
    box->setMaximumWidth(60);
    grid->addWidget(new QLabel(kKeyLabels[row], frame), row, 0);
    grid->addWidget(box, row, 1);
    w.keyBox[player][row] = box;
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
    auto* list = makeButtonList(frame);
    list->setObjectName(buttonListName(player, row));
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
  // This keeps Return from pressing Defaults or Save through QDialog's default-button handling.
  defaults->setAutoDefault(false);
  save->setAutoDefault(false);
  buttons->addWidget(defaults);
  buttons->addWidget(save);
  buttons->addStretch();
  layout->addLayout(buttons);
  layout->addWidget(new QLabel(kNote, page));
  // `w` holds the widgets of both tabs, so either tab's Defaults resets all of them and either
  // Save stores everything.
  QObject::connect(defaults, &QPushButton::clicked, dialog, [w] { fillDefaults(*w); });
  QObject::connect(save, &QPushButton::clicked, dialog, [dialog, w, input] {
    saveToBindings(*w, input->bindings);
    // With WA_DeleteOnClose the close also deletes the dialog, which in turn frees the widget
    // table.
    dialog->close();
  });
  return page;
}

}  // namespace

QDialog* showConfigureInputDialog(QWidget* mainWindow, InputContext& input) {
  // The name looked up here must match the object name set below, or a second dialog would open.
  if (QDialog* open = raiseOpenDialog(mainWindow, "frmConfigureInput")) return open;
  auto* dialog = new QDialog(mainWindow);
  dialog->setObjectName("frmConfigureInput");
  dialog->setWindowTitle("Configure Input");
  // Each close destroys the dialog, so the next call rebuilds it from the current bindings.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(false);

  // The widget table lives as long as the dialog: it is deleted with it.
  auto* widgets = new DialogWidgets;
  // The table is deleted only when the dialog itself is destroyed, after the last button handler
  // can run.
  QObject::connect(dialog, &QObject::destroyed, [widgets] { delete widgets; });
  auto* tabs = new QTabWidget(dialog);
  tabs->addTab(
      makeTab(keyboardFrame(*widgets, 0), keyboardFrame(*widgets, 1), dialog, widgets, &input),
      "Keyboard");
  tabs->addTab(
      makeTab(controllerFrame(*widgets, 0), controllerFrame(*widgets, 1), dialog, widgets, &input),
      "Controller");

  // Capture, focus and Tab go Text1..Text9, then Text11..Text19.
  std::vector<QLineEdit*> boxes;
  for (const auto& playerBoxes : widgets->keyBox)
    boxes.insert(boxes.end(), playerBoxes, playerBoxes + 9);
  captureKeysIn(dialog, boxes);

  // This runs after both tabs exist, because it writes to every box and list of both players.
  selectFromBindings(*widgets, input.bindings);
  boxes[0]->setFocus();

  // The dialog takes the size of its tab control and cannot be resized.
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(tabs);
  // Together with adjustSize, the fixed-size constraint locks the dialog to the tab control's size
  // hint.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  dialog->adjustSize();
  if (mainWindow) {
    const QRect main = mainWindow->frameGeometry();
    // Without a main window the dialog keeps Qt's default placement.
    dialog->move(main.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
  }
  // With the keyboard: keys typed for the dialog must not reach the game behind it.
  showInFront(dialog);
  return dialog;
}
