#pragma once
#include <QString>
#include <optional>
#include <vector>

#include "editions/edition_description.h"
#include "host/desktop/feature_seam.h"
#include "host/platform/display_modes.h"

struct DesktopApp;
class QMenuBar;
class QPainter;
class QRect;

// A desktop program as the shared front end sees it: its edition description and the few
// pieces of behaviour that are its own. Calls left null do what the shared front end does
// by default (said at each).
struct DesktopProgram {
  const EditionDescription& edition;
  // The per-user settings store's application name; empty: the program keeps no settings.
  const char* settingsApplication = "";
  // Loading a game clears a pause left from before (otherwise the game waits at the end of
  // its first frame).
  bool loadingClearsPause = false;
  // The close box ends the program even while a game runs (otherwise it only unloads it).
  bool closeEndsProgram = false;

  // The program's features, in menu order, once its folders are known.
  std::vector<DesktopFeature> (*features)(const DesktopApp& app) = nullptr;
  // Builds the program's own record, menus, dialogs and timers once the windows exist, and
  // reads its settings. Required.
  void (*build)(DesktopApp& app, QMenuBar* bar) = nullptr;
  // After build: sizes the window (null: 1:1).
  void (*sizeWindow)(DesktopApp& app) = nullptr;
  // The main window's caption (null: the program's name).
  QString (*caption)(const DesktopApp& app) = nullptr;
  // Paints the picture area while no game runs (null: black).
  void (*paintIdle)(DesktopApp& app, QPainter& painter, const QRect& area,
                    bool inMainWindow) = nullptr;
  // Readies the frame for showing (the Game Gear border), every present and repaint.
  void (*preparePicture)(DesktopApp& app) = nullptr;

  // Keys, as Windows virtual-key codes with shift 1 Shift, 2 Ctrl, 4 Alt.
  void (*padKeyDown)(DesktopApp& app, int code, int shift) = nullptr;
  void (*padKeyUp)(DesktopApp& app, int code, int shift) = nullptr;
  // The command part of a key-up whose key-down reached the picture; false when the key-up
  // ends there (the pads then do not see it). Null: no command keys.
  bool (*commandKeyUp)(DesktopApp& app, int code, int shift) = nullptr;
  // Typed characters of the main window's picture area.
  void (*character)(DesktopApp& app, int character) = nullptr;
  // One tick of Timer1 while a game runs and no movie plays.
  void (*pollJoysticks)(DesktopApp& app) = nullptr;
  // Whether a tick of Timer1 would read a joystick now (null: always). While it would not,
  // Timer1 rests instead of waking the program for nothing.
  bool (*joysticksInUse)(const DesktopApp& app) = nullptr;

  // The display mode full screen asks for; nullopt keeps the desktop's own.
  std::optional<DisplayMode> (*fullScreenMode)(const DesktopApp& app) = nullptr;
  // Whether loading a game switches to full screen first.
  bool (*fullScreenOnLoad)(const DesktopApp& app) = nullptr;
  // Runs once the shared host hooks are in place, to add the program's own (sound).
  void (*hostHooks)(DesktopApp& app) = nullptr;
  // The close box with no game running, before the program ends: settings written, devices
  // closed.
  void (*closing)(DesktopApp& app) = nullptr;
  // The chosen game is ready and about to be reset and run, before the features hear of it.
  void (*gameLoading)(DesktopApp& app) = nullptr;
  // A program whose game loading and stopping are its own (the whole file as the cartridge,
  // no reset on stopping) runs them here instead of the shared ones.
  void (*runGame)(DesktopApp& app, const QString& path) = nullptr;
  void (*stopGame)(DesktopApp& app) = nullptr;
  // A game was loaded from a file dialog or a drop (the recent list).
  void (*gameChosen)(DesktopApp& app, const QString& path) = nullptr;
};
