#include "core/machine.h"
#include "editions/morvell/morvell_program.h"
#include "host/desktop/desktop_main.h"

#ifndef MORVELL_EDITION
#define MORVELL_EDITION Morvell321
#endif
// The desktop entry this program is started from; set by the install rules.
#ifndef MORVELL_DESKTOP_ID
#define MORVELL_DESKTOP_ID ""
#endif

int main(int argc, char** argv) {
  constexpr Edition kEdition = Edition::MORVELL_EDITION;
  DesktopMain main{"Plays Mark III, Master System and Game Gear games.", ".sms, .gg or .zip",
                   MORVELL_DESKTOP_ID};
  main.makeState = [](Machine& machine) { return makeMorvellState(machine, kEdition); };
  return runDesktopProgram(argc, argv, morvellProgram(kEdition), main);
}
