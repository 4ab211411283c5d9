#pragma once
#include <QSettings>
#include <QString>
#include <array>
#include <memory>

#include "editions/brannock_plus/brannock_settings.h"
#include "features/input_movie.h"
#include "host/desktop/desktop_program.h"
#include "host/desktop/play_time.h"
#include "host/platform/settings_store.h"

struct DesktopApp;
struct Machine;
class QAction;
class QMenu;

inline constexpr char kBrannockName[] = "Brannock+";
inline constexpr char kBrannockVersionLine[] = "Brannock+ v2.0 (11/12/06)";

// The menu entries whose captions, check marks or enabled states change.
struct BrannockMenus {
  std::array<QMenu*, 3> top{};  // "file", "vm", "other"
  QAction* loadRom = nullptr;
  QAction* closeRom = nullptr;
  QAction* stateSave = nullptr;
  QAction* stateLoad = nullptr;
  std::array<QAction*, 10> stateSlot{};
  QAction* movieRecord = nullptr;
  QAction* moviePlay = nullptr;
  std::array<QAction*, 10> movieSlot{};
  QAction* quit = nullptr;
  QAction* reset = nullptr;
  QAction* pause = nullptr;
  QAction* fullScreenToggle = nullptr;
  QAction* fullScreenConfigure = nullptr;
  std::array<QAction*, 4> zoom{};  // "1x" to "4x"
  QAction* showBorder = nullptr;
  QAction* showBackground = nullptr;
  QAction* showSprites = nullptr;
  QAction* limitSprites = nullptr;
  std::array<QAction*, 16> backgroundColour{};
  QAction* saveScreenshot = nullptr;
  QAction* inputConfigure = nullptr;
  QAction* memoryEditor = nullptr;
  QAction* about = nullptr;
};

// Brannock+'s own record beside the shared front end's.
struct BrannockState {
  ~BrannockState();
  BrannockSettings settings;
  SettingsStore inputDialogStore;  // where the input dialog leaves its position
  MovieFile movie;
  PlayTime playTime;  // a movie's playing time, counted as Morvell counts it
  BrannockMenus menus;
};

// The program on the shared desktop front end.
extern const DesktopProgram kBrannockProgram;

BrannockState& brannock(DesktopApp& app);
const BrannockState& brannock(const DesktopApp& app);
// The program's record; an empty store opens the per-user store of application "Fenwick".
std::shared_ptr<void> makeBrannockState(SettingsStore inputDialogStore = {});

// A working folder by name ("states"), with a trailing '/'.
QString brannockFolder(const DesktopApp& app, const char* name);

// "close rom": the machine reset and stopped, temporary files deleted, bookmarks emptied.
void closeRom(DesktopApp& app);
// The main window's close box and "quit": closes a running game, leaves full screen, writes
// the settings and ends the program.
void quitBrannock(DesktopApp& app);
