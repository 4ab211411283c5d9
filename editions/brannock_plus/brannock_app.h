#pragma once
#include <QImage>
#include <QSettings>
#include <QString>
#include <array>
#include <bitset>
#include <memory>

#include "core/cartridge.h"
#include "editions/brannock_plus/brannock_settings.h"
#include "features/input_movie.h"
#include "host/frontend/picture_area.h"
#include "host/input/input.h"
#include "host/platform/data_folders.h"
#include "host/platform/dialogs.h"
#include "host/platform/display_modes.h"
#include "host/platform/idle_inhibit.h"
#include "host/platform/settings_store.h"

struct Machine;
struct MemoryTools;
class BrannockWindow;
class QAction;
class QMenu;
class QTimer;

inline constexpr char kBrannockName[] = "Brannock+";
inline constexpr char kBrannockVersionLine[] = "Brannock+ v2.0 (11/12/06)";

// How the program (or a test) wants Brannock+ built.
struct BrannockOptions {
  QString programFolder;  // empty: the executable's folder
  QString programName;    // names an installed program's share/ folder; empty: the executable's
  SettingsStore store;    // empty: the per-user store of application "Halberd"
  SettingsStore inputDialogStore;  // empty: the per-user store of application "Fenwick"
  Dialogs dialogs;                 // empty: Qt's
  DisplayModes displayModes;
  JoystickSource joysticks;
};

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

// Everything Brannock+'s windows and commands work on. One per process.
struct BrannockApp {
  explicit BrannockApp(Machine& machine);
  BrannockApp(const BrannockApp&) = delete;
  BrannockApp& operator=(const BrannockApp&) = delete;
  ~BrannockApp();

  Machine& machine;
  BrannockSettings settings;
  SettingsStore store;
  SettingsStore inputDialogStore;  // where the input dialog leaves its position
  Dialogs dialogs;
  DisplayModes displayModes;
  JoystickSource joysticks;
  ProgramFolders folders;  // the working folders' parent is folders.data
  GameFile game;
  MovieFile movie;

  DisplayMode startupMode;  // restored when full screen ends
  bool fullScreenActive = false;
  bool exitRequested = false;  // the program is ending
  IdleInhibit idleInhibit;     // held while a game plays unpaused
  // Key codes whose key-down reached a picture area: only their key-ups run commands.
  std::bitset<256> keysDown;
  PictureHooks pictureHooks;
  QImage frameImage;  // wraps machine.frame, never copied

  BrannockMenus menus;
  QTimer* joystickTimer = nullptr;  // Timer1: 1 ms while a game runs and no movie plays
  std::unique_ptr<BrannockWindow> window;
  std::unique_ptr<FullScreenWindow> fullScreen;
  std::unique_ptr<MemoryTools> memoryTools;
};

// Start-up up to the window being shown: settings, working folders, windows and menus,
// window size. Nothing is shown yet.
std::unique_ptr<BrannockApp> createBrannockApp(Machine& machine, BrannockOptions options);
// Shows the window and, when the command line names a game, runs it (returns when it is
// closed).
void startBrannock(BrannockApp& app, const QString& commandLineGame);

// A working folder by name ("states"), with a trailing '/'.
QString brannockFolder(const BrannockApp& app, const char* name);
bool gameRuns(const BrannockApp& app);

// Loads and runs a game; returns when it has been closed. A missing file changes nothing.
void loadRom(BrannockApp& app, const QString& path);
// "close rom": the machine reset and stopped, temporary files deleted, bookmarks emptied.
void closeRom(BrannockApp& app);
// The main window's close box and "quit": closes a running game, leaves full screen, writes
// the settings and ends the program.
void quitBrannock(BrannockApp& app);
