/*
 * Runs the cheat dialog for the desktop program. It keeps one QListWidget row for each entry of
 * the CheatState list, so row i shows cheats.list[i], and every command that changes one changes
 * the other in the same order. The dialog is built at the first opening, which also reads the
 * game's cheat file. Later game loads append the new game's file only after that first opening,
 * and unloads empty both the list and the widget. Adding or removing an entry rewrites the file at
 * once. proActionReplayFeature wires all this into the host, which fills in the main window and
 * message box at start and applies the active codes at every frame end.
 */
#include "editions/morvell/pro_action_replay.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/machine.h"
#include "editions/morvell/commands.h"
#include "editions/morvell/morvell_program.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"
#include "host/platform/modeless_dialog.h"

namespace {

// Goes through toStdString, so the path is built from the folder's UTF-8 bytes.
std::filesystem::path folderPath(const ProActionReplay& par) {
  return std::filesystem::path(par.folder.toStdString());
}

std::string currentGameName(const ProActionReplay& par) {
  // With no gameName callback the name is empty, and saveCheatList then writes nothing.
  return par.gameName ? par.gameName() : std::string();
}

// The list shows what the file will hold: one Latin-1 character per byte.
QString entryText(const std::string& entry) {
  return QString::fromLatin1(entry.data(), static_cast<qsizetype>(entry.size()));
}

// Rows come back in selection order, and sorting makes them ascending. removeSelectedCheats relies
// on that to take items from the bottom up. Example: selecting row 4 and then row 1 gives {1, 4}.
std::vector<int> selectedPositions(const CheatDialog& dialog) {
  std::vector<int> positions;
  for (const QListWidgetItem* item : dialog.list1->selectedItems()) {
    positions.push_back(dialog.list1->row(item));
  }
  std::sort(positions.begin(), positions.end());
  return positions;
}

void saveList(ProActionReplay& par) {
  saveCheatList(par.cheats, folderPath(par), currentGameName(par));
}

// Appends the game's file. It is read in one go: window events handled between its lines
// would run timers (rewind capture among them) on a game that is only half loaded.
void loadList(ProActionReplay& par) {
  // Only entries from `before` onward are new, so rows already shown are not added again. The
  // file's entries reach the list and the widget in the same order, which keeps row i on entry i.
  const size_t before = par.cheats.list.size();
  loadCheatList(par.cheats, cheatFilePath(folderPath(par), currentGameName(par)));
  for (size_t i = before; i < par.cheats.list.size(); ++i) {
    par.dialog.list1->addItem(entryText(par.cheats.list[i]));
  }
}

QPushButton* addButton(QHBoxLayout* row, const char* caption) {
  QPushButton* button = createDialogButton(caption);
  row->addWidget(button);
  return button;
}

void buildDialog(ProActionReplay& par) {
  CheatDialog& d = par.dialog;
  // The destructor deletes this window through the QPointer, which holds null once Qt has
  // destroyed the window by other means.
  auto* window = createModelessDialog(par.mainWindow, "frmProActionReplay", "Pro Action Replay");
  d.window = window;

  d.frame = new QGroupBox("Codes", window);
  auto* layout = new QVBoxLayout(d.frame);
  auto* boxes = new QHBoxLayout;
  d.text2 = new QLineEdit("Description", d.frame);
  d.text2->setObjectName("Text2");
  d.text1 = new QLineEdit("Code", d.frame);
  d.text1->setObjectName("Text1");
  // Fixed to the width of a sample code plus 24 pixels, so a nine-character code fits without the
  // box growing.
  d.text1->setFixedWidth(d.text1->fontMetrics().horizontalAdvance("00C000-00") + 24);
  boxes->addWidget(d.text2);
  boxes->addWidget(d.text1);
  layout->addLayout(boxes);

  auto* saved = new QGroupBox("Saved", d.frame);
  auto* savedLayout = new QVBoxLayout(saved);
  d.list1 = new QListWidget(saved);
  d.list1->setObjectName("List1");
  d.list1->setSelectionMode(QAbstractItemView::MultiSelection);  // a click toggles an entry
  d.list1->setMinimumSize(320, 180);
  savedLayout->addWidget(d.list1);
  auto* buttons = new QHBoxLayout;
  d.enable = addButton(buttons, "Enable");
  d.disableAll = addButton(buttons, "Disable all");
  d.remove = addButton(buttons, "Remove");
  savedLayout->addLayout(buttons);
  layout->addWidget(saved);

  // The lambdas hold a raw pointer to par. Because window is each connection's context, Qt drops
  // the connections when the window is destroyed, and the destructor destroys it.
  ProActionReplay* p = &par;
  QObject::connect(d.text1, &QLineEdit::returnPressed, window, [p] { addCheatFromBoxes(*p); });
  QObject::connect(d.text2, &QLineEdit::returnPressed, window, [p] { addCheatFromBoxes(*p); });
  QObject::connect(d.enable, &QPushButton::clicked, window, [p] { enableSelectedCheats(*p); });
  QObject::connect(d.disableAll, &QPushButton::clicked, window, [p] { disableAllCheats(*p); });
  QObject::connect(d.remove, &QPushButton::clicked, window, [p] { removeSelectedCheats(*p); });

  // The frame is placed first, then the window is sized around it.
  placeOuterFrame(d.frame);
  fitDialogToControl(window, d.frame);
}

}  // namespace

ProActionReplay::ProActionReplay(Machine& machine, QWidget* mainWindow, QString folder)
    : machine(machine), mainWindow(mainWindow), folder(std::move(folder)) {}

ProActionReplay::~ProActionReplay() { delete dialog.window; }

void openProActionReplay(ProActionReplay& par) {
  CheatDialog& d = par.dialog;
  // The flag lives in CheatState and also tells cheatsGameLoaded whether the widget exists. It is
  // set at the first build so that later game loads append to that widget.
  const bool first = !par.cheats.cheatDialogLoaded;
  if (first) {
    buildDialog(par);
    par.cheats.cheatDialogLoaded = true;
    loadList(par);
  }
  // Visibility is read before show(), so focus and selection are reset only when the window comes
  // up, not when an open dialog is raised again.
  const bool wasHidden = !d.window->isVisible();
  d.window->show();
  // Centred when it is first opened (once shown, when its frame is known); later it comes
  // back where it was left.
  if (first && par.mainWindow) centreOnWindow(d.window, par.mainWindow);
  if (wasHidden) {
    // Selected, so that typing replaces the box's initial text instead of adding to it.
    d.text2->setFocus();
    d.text2->selectAll();
  }
  d.window->raise();
  d.window->activateWindow();
}

void cheatsGameLoaded(ProActionReplay& par) {
  // Before the first opening nothing is read here; openProActionReplay reads the then-current
  // game's file instead.
  if (par.cheats.cheatDialogLoaded) loadList(par);
}

void cheatsGameUnloaded(ProActionReplay& par) {
  // The list and slots are emptied even if the dialog was never built, so no code from the old
  // game is applied at the next frame end.
  clearCheatList(par.cheats);
  clearCheatSlots(par.cheats);
  if (!par.cheats.cheatDialogLoaded) return;
  // The widget is cleared too, so its row count stays equal to the now empty list.
  par.dialog.list1->clear();
  par.dialog.window->hide();
}

void addCheatFromBoxes(ProActionReplay& par) {
  CheatDialog& d = par.dialog;
  // Stored as the file will hold it; a character Latin-1 lacks shows as "?" at once.
  const QByteArray description = d.text2->text().toLatin1();
  const QByteArray code = d.text1->text().toLatin1();
  // addCheatEntry refuses when either box is empty once line breaks are removed. The boxes then
  // keep their text and nothing is saved.
  if (!addCheatEntry(par.cheats, description.toStdString(), code.toStdString())) return;
  // The new entry is at the back of the list, matching the row appended here.
  d.list1->addItem(entryText(par.cheats.list.back()));
  d.text2->clear();
  d.text1->clear();
  saveList(par);
}

void enableSelectedCheats(ProActionReplay& par) {
  // The rejected positions index the list, which matches the widget rows. The selection is left as
  // it is.
  const std::vector<int> rejected = enableCheats(par.cheats, selectedPositions(par.dialog));
  // With nothing rejected, or with no message callback, the user is told nothing.
  if (rejected.empty() || !par.message) return;
  QString text = QStringLiteral(
      "These entries were not enabled. A code ends in six address digits from 00C000 to 00DFFF, "
      "a separator and two value digits, for example 00C0D9-05:\n");
  for (const int position : rejected) text += "\n" + entryText(par.cheats.list[position]);
  par.message(par.dialog.window, text);
}

void disableAllCheats(ProActionReplay& par) {
  // The selection is cleared to match the emptied slots. The saved list and its file are not
  // changed.
  par.dialog.list1->clearSelection();
  clearCheatSlots(par.cheats);
}

void removeSelectedCheats(ProActionReplay& par) {
  const std::vector<int> positions = selectedPositions(par.dialog);
  // Rows go from the highest down, so each takeItem leaves the lower positions valid. Example: for
  // {1, 4}, row 4 goes first, then row 1. removeCheatEntries then erases the same positions from
  // the list in the same way.
  for (auto it = positions.rbegin(); it != positions.rend(); ++it)
    delete par.dialog.list1->takeItem(*it);
  removeCheatEntries(par.cheats, positions);
  saveList(par);
}

DesktopFeature proActionReplayFeature(const DesktopApp& app) {
  DesktopFeature feature;
  feature.name = "pro action replay";
  // mainWindow stays null until started fills it in. The folder is fixed at creation.
  auto par = std::make_shared<ProActionReplay>(
      app.machine, nullptr, workingFolder(app, "\\folders\\pro action replay\\"));
  // Captures app by reference, so the name is read fresh at each save or load, and app must
  // outlive the feature.
  par->gameName = [&app] { return app.game.gameName; };
  feature.state = par;
  // started supplies what does not exist at creation: the main window, and a message callback that
  // shows a box only when the host has a message dialog.
  feature.started = [](DesktopApp& app, void* state) {
    auto& par = *static_cast<ProActionReplay*>(state);
    par.mainWindow = app.window.get();
    par.message = [&app](QWidget* parent, const QString& text) {
      if (app.dialogs.message) {
        app.dialogs.message(parent, text, productName(), MessageIcon::Exclamation,
                            MessageButtons::Ok);
      }
    };
  };
  // The entry is added only at the AfterPause place. refreshMenus dereferences menuEntry, so
  // buildMenu must have run first.
  feature.buildMenu = [](DesktopApp&, void* state, QMenu* game, FeatureMenuPlace place) {
    if (place != FeatureMenuPlace::AfterPause) return;
    auto* par = static_cast<ProActionReplay*>(state);
    par->menuEntry = game->addAction("&Pro Action Replay...");
    par->menuEntry->setObjectName("mnuProActionReplay");
    QObject::connect(par->menuEntry, &QAction::triggered, par->menuEntry,
                     [par] { openProActionReplay(*par); });
  };
  feature.refreshMenus = [](DesktopApp& app, void* state, int step) {
    // Only at step 9 does this feature update its entry, enabling it while a game runs.
    if (step == 9) static_cast<ProActionReplay*>(state)->menuEntry->setEnabled(gameRuns(app));
  };
  feature.gameLoaded = [](DesktopApp&, void* state) {
    cheatsGameLoaded(*static_cast<ProActionReplay*>(state));
  };
  feature.gameUnloaded = [](DesktopApp&, void* state) {
    cheatsGameUnloaded(*static_cast<ProActionReplay*>(state));
  };
  feature.frameEnd = [](DesktopApp& app, void* state) {
    // Runs at every frame end; applyCheats returns at once while no codes are active.
    applyCheats(static_cast<ProActionReplay*>(state)->cheats, app.machine.memory);
  };
  return feature;
}
