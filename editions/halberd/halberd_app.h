#pragma once
#include <QImage>
#include <QString>
#include <memory>

#include "host/platform/dialogs.h"

struct Machine;
class HalberdWindow;

// How the program (or a test) wants Halberd built.
struct HalberdOptions {
  QString programFolder;  // where sms.pal lives; empty: the executable's folder
  Dialogs dialogs;
  // Whether input waits at a frame end; null asks the window system.
  bool (*inputPending)() = nullptr;
};

// Everything Halberd's window and commands work on. One per process.
struct HalberdApp {
  HalberdApp(Machine& machine, HalberdOptions options);
  HalberdApp(const HalberdApp&) = delete;
  HalberdApp& operator=(const HalberdApp&) = delete;
  ~HalberdApp();

  Machine& machine;
  HalberdOptions options;
  QImage frameImage;        // wraps machine.frame, never copied
  bool presenting = false;  // a repaint asked for by the frame loop
  std::unique_ptr<HalberdWindow> window;
};

inline constexpr char kPaletteMissingMessage[] =
    "Master System Color Palette File 'sms.pal' not found!";

// Start-up: reads sms.pal (on failure shows the error box and returns false, with no
// window made), then builds the window. The window is not shown yet.
std::unique_ptr<HalberdApp> startHalberd(Machine& machine, HalberdOptions options);

// Menu commands.
void loadRom(HalberdApp& app);                       // the "load rom" dialog, then runGame
void runGame(HalberdApp& app, const QString& path);  // returns when the game is stopped
void closeRom(HalberdApp& app);
void resetConsole(HalberdApp& app);
void togglePause(HalberdApp& app);
// The window's close box or "quit": refused (and the game stopped) while a game runs.
bool closeRequest(HalberdApp& app);

// Pad keys by Qt key code: held keys clear their bit, released keys set it again.
void halberdKeyDown(HalberdApp& app, int qtKey);
void halberdKeyUp(HalberdApp& app, int qtKey);
