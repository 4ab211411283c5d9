/*
 * Builds the two-page input dialog and keeps its widgets in a table of PlayerWidgets, one per
 * player, filled in row order by keyFrame and gamepadFrame. showSettings copies a BrannockSettings
 * into the widgets, both at opening and from "defaults". storeSettings copies them back only when
 * the dialog closes, after which the position goes to the separate store. A shared_ptr holds the
 * table and the callbacks capture it, so it outlives the function that built it.
 */
#include "editions/brannock_plus/input_config_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <array>
#include <memory>
#include <vector>

#include "editions/brannock_plus/brannock_settings.h"
#include "host/input/input_dialog_widgets.h"
#include "host/platform/modeless_dialog.h"

namespace {

// Key boxes Text1..Text7 (player 1, the last one Game Gear Start) and Text11..Text16.
constexpr const char* kKeyLabels[7] = {"up", "down", "left", "right", "1", "2", "gg start"};
// Pointers to the six per-player key fields, in the order of kKeyLabels, so one row index picks
// both label and field. The seventh label, gg start, is a field of BrannockSettings and is handled
// apart.
constexpr int32_t BrannockPlayerSettings::*kKeyFields[6] = {
    &BrannockPlayerSettings::upKey,      &BrannockPlayerSettings::downKey,
    &BrannockPlayerSettings::leftKey,    &BrannockPlayerSettings::rightKey,
    &BrannockPlayerSettings::button1Key, &BrannockPlayerSettings::button2Key};
// Gamepad buttons Combo2..Combo4 (player 1) and Combo9..Combo10 after the gamepad number.
constexpr const char* kButtonLabels[3] = {"1", "2", "gg start"};

// Vector index equals row: keyBoxes[6] and buttonLists[2] exist only for player 1.
struct PlayerWidgets {
  std::vector<QLineEdit*> keyBoxes;  // six, player 1 a seventh for Game Gear Start
  QCheckBox* useGamepad = nullptr;
  QComboBox* whichGamepad = nullptr;    // "1", "2" for joysticks 0 and 1
  std::vector<QComboBox*> buttonLists;  // j1, j2, player 1 jggstart
};

void showSettings(std::array<PlayerWidgets, 2>& w, const BrannockSettings& s) {
  for (int player = 0; player < 2; ++player) {
    const BrannockPlayerSettings& p = s.players[player];
    PlayerWidgets& pw = w[player];
    for (int row = 0; row < 6; ++row)
      pw.keyBoxes[row]->setText(QString::number(p.*kKeyFields[row]));
    pw.useGamepad->setChecked(p.useGamepad);
    // The list holds only two entries, so a stored number other than 0 or 1 shows no selection
    // (index -1).
    pw.whichGamepad->setCurrentIndex(p.whichGamepad == 0 || p.whichGamepad == 1 ? p.whichGamepad
                                                                                : -1);
    selectButtonMask(pw.buttonLists[0], p.j1Mask);
    selectButtonMask(pw.buttonLists[1], p.j2Mask);
  }
  w[0].keyBoxes[6]->setText(QString::number(s.ggStartKey));
  selectButtonMask(w[0].buttonLists[2], s.jggStartMask);
}

void storeSettings(const std::array<PlayerWidgets, 2>& w, BrannockSettings& s) {
  for (int player = 0; player < 2; ++player) {
    BrannockPlayerSettings& p = s.players[player];
    const PlayerWidgets& pw = w[player];
    for (int row = 0; row < 6; ++row) storeKeyBox(pw.keyBoxes[row], p.*kKeyFields[row]);
    p.useGamepad = pw.useGamepad->isChecked();
    // With nothing selected the stored number stays, so a whichgamepad of 3 survives an open and
    // close.
    if (pw.whichGamepad->currentIndex() >= 0) p.whichGamepad = pw.whichGamepad->currentIndex();
    storeButtonMask(pw.buttonLists[0], p.j1Mask);
    storeButtonMask(pw.buttonLists[1], p.j2Mask);
  }
  storeKeyBox(w[0].keyBoxes[6], s.ggStartKey);
  storeButtonMask(w[0].buttonLists[2], s.jggStartMask);
}

QGroupBox* keyFrame(PlayerWidgets& pw, int player) {
  auto* frame = new QGroupBox("keys");
  auto* grid = new QGridLayout(frame);
  // Player 1 has a seventh row for Game Gear Start.
  const int rows = player == 0 ? 7 : 6;
  for (int row = 0; row < rows; ++row) {
    auto* box = new QLineEdit(frame);
    // Player 1 gets Text1 to Text7 and player 2 gets Text11 to Text16; for player 2, row 0,
    // 1*10+0+1 is 11.
    box->setObjectName(QString("Text%1").arg(player * 10 + row + 1));
    box->setMaximumWidth(60);
    grid->addWidget(new QLabel(kKeyLabels[row], frame), row, 0);
    grid->addWidget(box, row, 1);
    pw.keyBoxes.push_back(box);
  }
  return frame;
}

QGroupBox* gamepadFrame(PlayerWidgets& pw, int player) {
  auto* frame = new QGroupBox("pc gamepad");
  auto* grid = new QGridLayout(frame);
  pw.useGamepad = new QCheckBox("use pc gamepad", frame);
  pw.useGamepad->setObjectName(QString("Check%1").arg(player + 1));
  grid->addWidget(pw.useGamepad, 0, 0, 1, 2);
  pw.whichGamepad = new QComboBox(frame);
  // Combo1 for player 1 and Combo8 for player 2; the button lists follow at Combo2 to Combo4 and
  // Combo9 to Combo10.
  pw.whichGamepad->setObjectName(QString("Combo%1").arg(player * 7 + 1));
  pw.whichGamepad->addItems({"1", "2"});
  grid->addWidget(new QLabel("gamepad", frame), 1, 0);
  grid->addWidget(pw.whichGamepad, 1, 1);
  const int rows = player == 0 ? 3 : 2;
  for (int row = 0; row < rows; ++row) {
    QComboBox* list = makeButtonList(frame);
    list->setObjectName(QString("Combo%1").arg(player * 7 + row + 2));
    grid->addWidget(new QLabel(kButtonLabels[row], frame), row + 2, 0);
    grid->addWidget(list, row + 2, 1);
    pw.buttonLists.push_back(list);
  }
  return frame;
}

}  // namespace

QDialog* showInputConfigDialog(QWidget* parent, BrannockSettings& settings,
                               SettingsStore& positionStore) {
  if (QDialog* open = raiseOpenDialog(parent, kInputConfigName)) return open;
  // Closes on Esc's release, so the release does not reach the main window (full screen).
  ModelessDialog* window = createModelessDialog(parent, kInputConfigName, "configure input");
  window->setAttribute(Qt::WA_DeleteOnClose);
  ModelessDialog& dialog = *window;
  // The widget table lives as long as the dialog's callbacks that use it.
  auto table = std::make_shared<std::array<PlayerWidgets, 2>>();
  auto& widgets = *table;

  auto* tabs = new QTabWidget(&dialog);
  for (int player = 0; player < 2; ++player) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* frames = new QHBoxLayout;
    frames->addWidget(keyFrame(widgets[player], player));
    frames->addWidget(gamepadFrame(widgets[player], player));
    layout->addLayout(frames);
    auto* defaults = new QPushButton("defaults", page);
    // Kept from becoming the dialog's default button, which Return would otherwise press.
    defaults->setAutoDefault(false);
    layout->addWidget(defaults, 0, Qt::AlignLeft);
    // Either page's button refills both pages from a default BrannockSettings; settings itself
    // changes only when the dialog closes.
    QObject::connect(defaults, &QPushButton::clicked, &dialog,
                     [table] { showSettings(*table, BrannockSettings{}); });
    // Each page captures in its own order; focus cannot move to a page not shown.
    captureKeysIn(page, widgets[player].keyBoxes);
    tabs->addTab(page, player == 0 ? "input #1" : "input #2");
  }
  // Filled once every widget exists, since showSettings reaches into both players' tables.
  showSettings(widgets, settings);
  widgets[0].keyBoxes[0]->setFocus();

  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(tabs);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  dialog.adjustSize();
  if (parent) centreOnWindow(&dialog, parent->window());

  dialog.closed = [table, window, &settings, &positionStore] {
    storeSettings(*table, settings);
    // Top is y and left is x, taken from the window as it stands on closing.
    writeInputDialogPosition(positionStore, window->y(), window->x());
  };
  showInFront(&dialog);
  // Centred again once shown: only then does the window know its frame.
  if (parent) centreOnWindow(&dialog, parent->window());
  return window;
}
