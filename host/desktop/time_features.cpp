/*
 * Adds saving and loading of states in numbered slots to the desktop program. timeFeatures
 * registers a feature whose shared TimeFeatures holds the state folders and the menu entries.
 * started fills the folders, buildMenus makes the Save states submenu, refreshMenus keeps its
 * checks and enabled entries in step with the machine, and keyUp gives F5 and F6 the same
 * commands. Save and load both build the file path from those folders, the game's name and a slot,
 * and report any failure text in a message box.
 */
#include "host/desktop/time_features.h"

#include <QAction>
#include <QMenu>
#include <array>

#include "core/machine.h"
#include "features/feature_files.h"
#include "features/save_states.h"
#include "host/desktop/commands.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/main_menus.h"
#include "host/desktop/main_window.h"

namespace {

constexpr const char* kFeatureName = "time features";
constexpr int kSlotCount = 10;

enum KeyCode { kF5 = 116, kF6 = 117 };

struct TimeFeatures {
  FeatureFolders folders;

  QMenu* stateMenu = nullptr;  // mnuState
  QAction* stateSave = nullptr;
  QAction* stateLoad = nullptr;
  QMenu* stateSlotNumber = nullptr;
  std::array<QAction*, kSlotCount> stateSlot{};
};

// Dereferenced without a check, so it relies on the feature having been registered under
// kFeatureName, as timeFeatures does.
TimeFeatures& featuresOf(DesktopApp& app) { return *featureState<TimeFeatures>(app, kFeatureName); }

std::string gameNameOf(const DesktopApp& app) { return app.game.gameName; }

// Failures are told in a "Morvell" box naming the file and the system's reason.
void tell(DesktopApp& app, const std::string& text) {
  // An empty text means success, so nothing is shown; without a message hook, failures go
  // unreported.
  if (text.empty() || !app.dialogs.message) return;
  app.dialogs.message(app.window.get(), QString::fromStdString(text), productName(),
                      MessageIcon::Exclamation, MessageButtons::Ok);
}

std::string folderPath(DesktopApp& app, const char* windowsRelative) {
  return workingFolder(app, windowsRelative).toStdString();
}

// Both act on the slot last chosen in the Slot number submenu, which writes Machine::stateSlot.
void saveStateCommand(DesktopApp& app) { saveStateInSlot(app, app.machine.stateSlot); }
void loadStateCommand(DesktopApp& app) { loadStateFromSlot(app, app.machine.stateSlot); }

// Entry n is labelled with the digit n as its accelerator and sets the machine's slot field to n
// through the member pointer; each lambda keeps a reference to app, which must outlive the menus.
void buildSlotMenu(QMenu* menu, std::array<QAction*, kSlotCount>& entries, const char* name,
                   int32_t Machine::*slot, DesktopApp& app) {
  for (int n = 0; n < kSlotCount; ++n) {
    entries[n] = addCommand(
        menu, QStringLiteral("&%1").arg(n), name, [&app, slot, n] { app.machine.*slot = n; }, true);
  }
}

void buildMenus(DesktopApp& app, void* state, QMenu* game, FeatureMenuPlace place) {
  // The submenu goes in at this one place only; every other place offered does nothing.
  if (place != FeatureMenuPlace::AfterManualStep) return;
  TimeFeatures& t = *static_cast<TimeFeatures*>(state);
  game->addSeparator();
  t.stateMenu = addSubmenu(game, "&Save states", "mnuState");
  t.stateSave =
      addCommand(t.stateMenu, "&Save\tF5", "mnuStateSave", [&app] { saveStateCommand(app); });
  t.stateLoad =
      addCommand(t.stateMenu, "&Load\tF6", "mnuStateLoad", [&app] { loadStateCommand(app); });
  t.stateMenu->addSeparator();
  t.stateSlotNumber = addSubmenu(t.stateMenu, "&Slot number", "mnuStateSlotNumber");
  buildSlotMenu(t.stateSlotNumber, t.stateSlot, "mnuStateSlot", &Machine::stateSlot, app);
}

void refreshMenus(DesktopApp& app, void* state, int step) {
  TimeFeatures& t = *static_cast<TimeFeatures*>(state);
  const Machine& machine = app.machine;
  const bool runs = gameRuns(app);
  // Each refresh step touches one group: step 5 clears every slot check, step 8 checks the current
  // slot's entry (a slot outside 0 to 9 leaves all unchecked), and step 9 enables Save and Load
  // only while a game runs.
  switch (step) {
    case 5:
      for (QAction* entry : t.stateSlot) entry->setChecked(false);
      break;
    case 8:
      if (machine.stateSlot >= 0 && machine.stateSlot < kSlotCount) {
        t.stateSlot[machine.stateSlot]->setChecked(true);
      }
      break;
    case 9:
      t.stateSave->setEnabled(runs);
      t.stateLoad->setEnabled(runs);
      break;
    default: break;
  }
}

// Acts on key release, and only while a game runs, just as the menu entries are enabled.
void keyUp(DesktopApp& app, void*, int code, int) {
  if (!gameRuns(app)) return;
  if (code == kF5) saveStateCommand(app);
  if (code == kF6) loadStateCommand(app);
}

void started(DesktopApp& app, void* state) {
  TimeFeatures& t = *static_cast<TimeFeatures*>(state);
  t.folders.saveStates = folderPath(app, "\\folders\\save states\\");
  t.folders.movies = folderPath(app, "\\folders\\movie states\\");
  t.folders.rewinds = folderPath(app, "\\folders\\rewinds\\");
}

}  // namespace

bool saveStateInSlot(DesktopApp& app, int slot) {
  const std::string path = saveStatePath(featuresOf(app).folders, gameNameOf(app), slot);
  const std::string error = saveState(app.machine, path);
  tell(app, error);
  // True when saveState returned no error text.
  return error.empty();
}

bool loadStateFromSlot(DesktopApp& app, int slot) {
  const std::string path = saveStatePath(featuresOf(app).folders, gameNameOf(app), slot);
  bool loaded = false;
  tell(app, loadState(app.machine, path, &loaded));
  // The result follows the loaded flag, not the text, so a load that reported something but still
  // loaded counts as loaded.
  return loaded;
}

DesktopFeature timeFeatures() {
  DesktopFeature feature;
  feature.name = kFeatureName;
  feature.state = std::make_shared<TimeFeatures>();
  feature.started = started;
  feature.buildMenu = buildMenus;
  feature.refreshMenus = refreshMenus;
  feature.keyUp = keyUp;
  return feature;
}
