#pragma once
#include <QString>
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

// Before any window: the colours from sms.pal in `folder` (on failure the error box is shown
// and false returned), the pad bytes released and slot 2 on ROM.
bool prepareHalberd(Machine& machine, const QString& folder, const Dialogs& dialogs);

// The program up to its window, not yet shown (tests; main() runs the same steps): null when
// the palette cannot be read, after the error box.
std::unique_ptr<DesktopApp> startHalberd(Machine& machine, const QString& folder,
                                         const Dialogs& dialogs, bool (*inputPending)() = nullptr);

// Menu commands.
void loadRom(DesktopApp& app);  // the "load rom" dialog, then the game runs
void resetConsole(DesktopApp& app);
void togglePause(DesktopApp& app);
