/*
 * Describes the Brannock Plus program to the desktop soak: kSoakProgram pairs the BrannockPlus
 * core edition and its "3x" zoom entry with makeApp, which builds the window inside the scratch
 * folder.
 */
#include "bench/desktop/soak_program.h"
#include "editions/brannock_plus/brannock_program.h"
#include "host/desktop/desktop_app.h"

namespace {
std::unique_ptr<DesktopApp> makeApp(Machine& machine, const QString& folder) {
  DesktopOptions options;
  // Program state and desktop settings are kept in two separate files in that folder.
  options.programState = makeBrannockState(openSettingsStoreAt(folder + "/Fenwick.ini"));
  options.programFolder = folder;
  options.store = openSettingsStoreAt(folder + "/Halberd.ini");
  options.dialogs = qtDialogs();
  // As the program does: its joysticks are polled through SDL.
  options.joysticks = openSdlJoysticks();
  return createDesktopApp(kBrannockProgram, machine, std::move(options));
}
}  // namespace

const SoakProgram kSoakProgram{"brannock-plus", "brannock_plus_soak", Edition::BrannockPlus, "3x",
                               makeApp};
