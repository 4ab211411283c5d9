#pragma once
#include <QPointer>
#include <QString>
#include <functional>
#include <string>

#include "features/cheat_engine.h"
#include "host/desktop/feature_seam.h"

class QAction;

struct Machine;
class ModelessDialog;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

// frmProActionReplay: the current game's saved codes and the buttons that activate them.
struct CheatDialog {
  QPointer<ModelessDialog> window;
  QGroupBox* frame = nullptr;  // "Codes", the control the dialog is fitted around
  QLineEdit* text1 = nullptr;  // code
  QLineEdit* text2 = nullptr;  // description
  QListWidget* list1 = nullptr;
  QPushButton* enable = nullptr;
  QPushButton* disableAll = nullptr;
  QPushButton* remove = nullptr;
};

// The cheat feature of the desktop program: engine state, dialog and what they need.
struct ProActionReplay {
  ProActionReplay(Machine& machine, QWidget* mainWindow, QString folder);
  ProActionReplay(const ProActionReplay&) = delete;
  ProActionReplay& operator=(const ProActionReplay&) = delete;
  ~ProActionReplay();

  Machine& machine;
  QWidget* mainWindow;  // the dialog opens centred on it; may be null
  QString folder;       // the cheat files' folder
  std::function<std::string()> gameName;
  // One "Morvell" message box; null shows nothing.
  std::function<void(QWidget* parent, const QString& text)> message;
  CheatState cheats;
  CheatDialog dialog;            // built at the first opening
  QAction* menuEntry = nullptr;  // "&Pro Action Replay..."
};

// The feature as the program carries it: the menu entry below "&Pause game", the list
// following game loads and unloads, and the active codes written at every frame end (once a
// frame, continuously while paused), between frames.
DesktopFeature proActionReplayFeature(const DesktopApp& app);

// "&Pro Action Replay...": the first time builds the dialog and reads the game's list.
void openProActionReplay(ProActionReplay& par);
// Game loaded (its name set, the machine not yet reset): once the dialog has been opened,
// the game's list is appended.
void cheatsGameLoaded(ProActionReplay& par);
// Game unloaded: list emptied, codes freed, dialog hidden.
void cheatsGameUnloaded(ProActionReplay& par);

// The dialog's commands.
void addCheatFromBoxes(ProActionReplay& par);  // Enter in either box
void enableSelectedCheats(ProActionReplay& par);
void disableAllCheats(ProActionReplay& par);
void removeSelectedCheats(ProActionReplay& par);
