#pragma once
#include <QImage>
#include <QPoint>
#include <QSettings>
#include <QString>
#include <array>
#include <bitset>
#include <memory>
#include <vector>

#include "core/cartridge.h"
#include "host/desktop/edition.h"
#include "host/desktop/feature_seam.h"
#include "host/desktop/host_settings.h"
#include "host/desktop/main_menus.h"
#include "host/frontend/picture_area.h"
#include "host/input/input.h"
#include "host/platform/data_folders.h"
#include "host/platform/dialogs.h"
#include "host/platform/display_modes.h"
#include "host/platform/idle_inhibit.h"
#include "host/platform/settings_store.h"
#include "host/platform/sound_output.h"

struct Machine;
class MainWindow;
class FullScreenWindow;
class AboutDialog;
class QTimer;

// How a program (or a test) wants its window built.
struct DesktopOptions {
  Edition edition = Edition::Morvell321;
  QString programFolder;  // empty: the executable's folder
  QString programName;    // names an installed program's share/ folder; empty: the executable's
  SettingsStore store;
  Dialogs dialogs;
  DisplayModes displayModes;
  JoystickSource joysticks;
  std::vector<DesktopFeature> extraFeatures;  // after the edition's own (tests)
};

// Everything the main window and its commands work on. One per process.
struct DesktopApp {
  DesktopApp(const DesktopEdition& edition, Machine& machine);
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;
  ~DesktopApp();

  const DesktopEdition& edition;
  Machine& machine;
  InputContext input{machine};
  GameFile game;
  HostSettings settings;
  SettingsStore store;
  Dialogs dialogs;
  DisplayModes displayModes;
  SoundOutput sound;
  FeatureSeam seam;
  ProgramFolders folders;  // the program's, its shipped files' and its working folders' parent
  IdleInhibit idleInhibit;

  std::vector<DisplayMode> resolutions;  // distinct modes in the order first met
  int screenWidthPixels = 0;             // the desktop at start-up, restored after full screen
  int screenHeightPixels = 0;
  bool fullScreenActive = false;
  bool idlePictureVisible = true;
  bool presentToggle = false;  // half-rate games draw when this was false
  bool presenting = false;     // a repaint asked for by presentFrame or a capture
  bool exitRequested = false;  // the window closed with no game: the program ends
  QPoint windowPosition;       // the main window's place before full screen, restored after
  // Key codes whose key-down reached a picture area: only their key-ups run commands, so a
  // key pressed in a dialog (Esc closing it) does not act when it is released over the game.
  std::bitset<256> keysDownInPicture;
  PictureHooks pictureHooks;  // both picture areas paint and take keys through these

  // Movie playing time, counted by Timer3 and Timer4.
  int32_t secondsPlayed = 0;
  int32_t millisecondsPlayed = 0;

  QImage frameImage;  // wraps machine.frame, never copied
  QImage idlePicture;
  MainMenus menus;
  std::array<QTimer*, 5> timers{};  // Timer1..Timer5, owned by the main window
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<FullScreenWindow> fullScreen;
  std::unique_ptr<AboutDialog> about;
};

// Start-up up to the window being shown: display modes, window and menus, caption,
// settings, colour tables, working folders, window size. Nothing is shown yet.
std::unique_ptr<DesktopApp> createDesktopApp(Machine& machine, DesktopOptions options);
// Shows the window and, when the command line names a game, runs it (returns when it is
// unloaded).
void startUp(DesktopApp& app, const QString& commandLine);
// Every argument joined by single spaces, every double quote removed.
QString commandLineGamePath(const QStringList& arguments);

QString windowCaption(const DesktopApp& app);
// A working folder, written the way the working-folder table names it ("\folders\temporary\"),
// under the program folder or, where that cannot hold them, the per-user data folder.
QString workingFolder(const DesktopApp& app, const char* windowsRelative);
// A file the program ships ("changelog.txt"): beside the program, or in its share/ folder.
QString shippedFile(const DesktopApp& app, const char* name);
