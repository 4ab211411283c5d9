#pragma once
#include <QString>
#include <QStringList>
#include <memory>

#include "host/desktop/desktop_program.h"

struct DesktopApp;
struct Dialogs;
struct Machine;
class QAction;

// Halberd's own record beside the shared front end's.
struct HalberdState {
  // Whether input waits at a frame end; null asks the window system.
  bool (*inputPending)() = nullptr;
  QAction* loadRom = nullptr;
  QAction* closeRom = nullptr;
  QAction* quit = nullptr;
  QAction* reset = nullptr;
  QAction* pause = nullptr;
};

// The program on the shared desktop front end.
extern const DesktopProgram kHalberdProgram;

HalberdState& halberd(DesktopApp& app);
std::shared_ptr<void> makeHalberdState(bool (*inputPending)() = nullptr);

inline constexpr char kPaletteMissingMessage[] =
    "Master System Color Palette File 'sms.pal' not found!";

// Where sms.pal is looked for, in order. Run from its build or a copy of its own: beside the
// program. Installed: the user's own copy in the per-user data folder
// ($XDG_DATA_HOME/Halberd/sms.pal), then the one it ships (share/halberd/sms.pal).
QStringList paletteLocations(const QString& programFolder);

// Before any window: Qt's own per-user state kept nowhere (Halberd keeps no settings), the
// colours from the first sms.pal found (a missing, short or unreadable one is told in the
// error box and false returned), the pad bytes released and slot 2 on ROM.
bool prepareHalberd(Machine& machine, const QString& programFolder, const Dialogs& dialogs);

// The program up to its window, not yet shown (tests; main() runs the same steps): null when
// the palette cannot be read, after the error box.
std::unique_ptr<DesktopApp> startHalberd(Machine& machine, const QString& programFolder,
                                         const Dialogs& dialogs, bool (*inputPending)() = nullptr);

// Menu commands.
void loadRom(DesktopApp& app);  // the "load rom" dialog, then the game runs
void resetConsole(DesktopApp& app);
void togglePause(DesktopApp& app);
