#pragma once
#include <QImage>
#include <QPoint>
#include <QSettings>
#include <QString>
#include <bitset>
#include <memory>
#include <vector>

#include "core/cartridge.h"
#include "host/desktop/desktop_program.h"
#include "host/desktop/feature_seam.h"
#include "host/desktop/picture_area.h"
#include "host/desktop/x11_picture.h"
#include "host/input/input.h"
#include "host/platform/data_folders.h"
#include "host/platform/dialogs.h"
#include "host/platform/display_modes.h"
#include "host/platform/idle_inhibit.h"
#include "host/platform/settings_store.h"

struct Machine;
class MainWindow;
class QTimer;

// How a program (or a test) wants its window built.
struct DesktopOptions {
  QString programFolder;  // empty: the executable's folder
  QString programName;    // names an installed program's share/ folder; empty: the executable's
  SettingsStore store;    // empty: the per-user store of the program's settings application
  Dialogs dialogs;        // empty: Qt's
  DisplayModes displayModes;
  JoystickSource joysticks;
  std::vector<DesktopFeature> extraFeatures;  // after the program's own (tests)
  std::shared_ptr<void> programState;         // the program's own record
};

// Everything the windows of one desktop program work on, whichever program it is. One per
// process; the program's own record hangs off programState.
struct DesktopApp {
  DesktopApp(const DesktopProgram& program, Machine& machine);
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;
  ~DesktopApp();

  const DesktopProgram& program;
  Machine& machine;
  GameFile game;
  SettingsStore store;
  Dialogs dialogs;
  DisplayModes displayModes;
  JoystickSource joysticks;
  FeatureSeam seam;
  ProgramFolders folders;  // the program's, its shipped files' and its working folders' parent
  IdleInhibit idleInhibit;

  int screenWidthPixels = 0;  // the desktop at start-up, restored after full screen
  int screenHeightPixels = 0;
  bool fullScreenActive = false;
  bool presenting = false;     // a repaint asked for by presentFrame or a capture
  bool presentToggle = false;  // half-rate games draw when this was false
  bool exitRequested = false;  // the program is ending
  QPoint windowPosition;       // the main window's place before full screen, restored after
  // Key codes whose key-down reached a picture area: only their key-ups run commands, so a
  // key pressed in a dialog (Esc closing it) does not act when it is released over the game.
  std::bitset<256> keysDownInPicture;
  PictureHooks pictureHooks;  // both picture areas paint and take keys through these
  QImage frameImage;          // wraps machine.frame, never copied
  QString lastGameFolder;     // of the last game chosen with chooseGameFile, this run only
  QImage scaledFrame;         // the picture at its area's size, where it cannot go straight
  X11Picture x11Picture;      // the picture zoomed by the X server, where there is one

  QTimer* joystickTimer = nullptr;     // Timer1: 1 ms while a game runs
  QTimer* screenSaverTimer = nullptr;  // Timer5: 59 s, keeps the screen saver off in play
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<FullScreenWindow> fullScreen;
  std::shared_ptr<void> programState;
};

template <typename State>
State& programStateOf(DesktopApp& app) {
  return *static_cast<State*>(app.programState.get());
}
template <typename State>
const State& programStateOf(const DesktopApp& app) {
  return *static_cast<const State*>(app.programState.get());
}

// Start-up up to the window being shown: settings, working folders, windows and menus, host
// hooks, features, window size. Nothing is shown yet.
std::unique_ptr<DesktopApp> createDesktopApp(const DesktopProgram& program, Machine& machine,
                                             DesktopOptions options);
// Shows the window and, when the command line names a game, runs it (returns when it is
// unloaded).
void startUp(DesktopApp& app, const QString& commandLine);
// Every argument joined by single spaces, every double quote removed.
QString commandLineGamePath(const QStringList& arguments);

const char* programName(const DesktopApp& app);
QString windowCaption(const DesktopApp& app);
// A working folder, written the way a working-folder table names it ("\folders\temporary\"
// or "states"), under the data folder, ending in '/'.
QString workingFolder(const DesktopApp& app, const char* relative);
// A file the program ships ("changelog.txt"): beside the program, or in its share/ folder.
QString shippedFile(const DesktopApp& app, const char* name);
bool gameRuns(const DesktopApp& app);
// The picture area of the window in use.
PictureArea* pictureInUse(DesktopApp& app);
// A message box titled with the program's name; empty texts show nothing.
void tellUser(DesktopApp& app, const QString& text);

// The file dialog for a game, starting in the folder of the last game chosen with it during
// this run (at first in the current folder); returns the chosen path or an empty text.
QString chooseGameFile(DesktopApp& app, const QString& title, const QString& filter);

// Game loading: a chosen file (an archive is extracted into the temporary folder), loaded
// and run; returns only when the game has been unloaded again. A missing file changes
// nothing.
void loadGame(DesktopApp& app, const QString& path);
// The machine reset and stopped, temporary files deleted, the features told.
void unloadGame(DesktopApp& app);
// The close box: with a game running only unloads it and returns false (the window stays);
// otherwise leaves full screen, lets the program write its settings, closes the program's
// other windows and returns true.
bool closeRequest(DesktopApp& app);

// Points the console's calls into the program (events, picture, clock), then the program's
// own.
void installHostHooks(DesktopApp& app);
