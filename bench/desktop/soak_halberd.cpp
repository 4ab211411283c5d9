#include "bench/desktop/soak_program.h"
#include "editions/halberd/halberd_program.h"
#include "host/desktop/desktop_app.h"

namespace {
std::unique_ptr<DesktopApp> makeApp(Machine& machine, const QString&) {
  // The sms.pal the build writes beside the programs.
  return startHalberd(machine, QStringLiteral(MORVELL_PROGRAM_DIR), qtDialogs());
}
}  // namespace

const SoakProgram kSoakProgram{"halberd", "halberd_soak", Edition::Halberd, nullptr, makeApp};
