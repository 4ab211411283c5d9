#include "core/machine.h"
#include "editions/brannock_plus/brannock_program.h"
#include "host/desktop/desktop_main.h"

// The desktop entry this program is started from; set by the install rules.
#ifndef MORVELL_DESKTOP_ID
#define MORVELL_DESKTOP_ID ""
#endif

int main(int argc, char** argv) {
  DesktopMain main{"Plays Master System and Game Gear games, without sound.", ".sms, .gg or .zip",
                   MORVELL_DESKTOP_ID};
  main.makeState = [](Machine&) { return makeBrannockState(); };
  return runDesktopProgram(argc, argv, kBrannockProgram, main);
}
