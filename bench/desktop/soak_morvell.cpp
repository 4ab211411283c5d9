/*
 * Describes the Morvell program to the desktop soak: kSoakProgram pairs the Morvell321 edition and
 * its "&Triple size" zoom entry with makeApp, which builds the window inside the scratch folder.
 */
#include "bench/desktop/soak_program.h"
#include "editions/morvell/morvell_program.h"
#include "host/desktop/desktop_app.h"

namespace {
std::unique_ptr<DesktopApp> makeApp(Machine& machine, const QString& folder) {
  DesktopOptions options;
  // Program state is made from the machine and edition, not read from a settings file.
  options.programState = makeMorvellState(machine, Edition::Morvell321);
  options.programFolder = folder;
  options.store = openSettingsStoreAt(folder + "/Morvell.ini");
  options.dialogs = qtDialogs();
  // As the program does: its joysticks are polled through SDL.
  options.joysticks = openSdlJoysticks();
  return createDesktopApp(morvellProgram(Edition::Morvell321), machine, std::move(options));
}
}  // namespace

const SoakProgram kSoakProgram{"morvell", "morvell_soak", Edition::Morvell321, "&Triple size",
                               makeApp};
