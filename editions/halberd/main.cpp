#include "core/machine.h"
#include "editions/halberd/halberd_program.h"
#include "host/desktop/desktop_main.h"
#include "host/platform/program_folder.h"

// The desktop entry this program is started from; set by the install rules.
#ifndef MORVELL_DESKTOP_ID
#define MORVELL_DESKTOP_ID ""
#endif

int main(int argc, char** argv) {
  // Games are chosen from the menu only; there are no joysticks.
  DesktopMain main{"Plays Master System games in one small window.", "", MORVELL_DESKTOP_ID};
  main.joysticks = false;
  main.commandLineGame = false;
  main.makeState = [](Machine&) { return makeHalberdState(); };
  // sms.pal is looked for from the program's own folder (installed or not).
  main.prepare = [](Machine& machine, const QString&, const Dialogs& dialogs) {
    return prepareHalberd(machine, programFolder(), dialogs);
  };
  return runDesktopProgram(argc, argv, kHalberdProgram, main);
}
