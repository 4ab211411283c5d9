#include <SDL.h>

#include <QApplication>
#include <iostream>

#include "core/machine.h"
#include "host/desktop/desktop_app.h"
#include "host/platform/command_line_info.h"
#include "host/platform/desktop_identity.h"

#ifndef MORVELL_EDITION
#define MORVELL_EDITION Morvell321
#endif
// The desktop entry this program is started from; set by the install rules.
#ifndef MORVELL_DESKTOP_ID
#define MORVELL_DESKTOP_ID ""
#endif

int main(int argc, char** argv) {
  const Edition edition = Edition::MORVELL_EDITION;
  // Answered before anything needs a display, so they work on a console too.
  const ProgramInfo info{commandName(argv[0]), productName(),
                         desktopEditionFor(edition).versionText,
                         "Plays Mark III, Master System and Game Gear games.", ".sms, .gg or .zip"};
  if (answerInfoOption({argv + std::min(argc, 1), argv + argc}, info, std::cout)) return 0;

  // Ctrl-C and a supervisor's SIGTERM must still end the program.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  QApplication application(argc, argv);
  applyDesktopIdentity(QStringLiteral(MORVELL_DESKTOP_ID));
  std::unique_ptr<Machine> machine = createMachine(edition);
  DesktopOptions options;
  options.edition = edition;
  options.joysticks = openSdlJoysticks();
  std::unique_ptr<DesktopApp> app = createDesktopApp(*machine, std::move(options));
  startUp(*app, commandLineGamePath(QCoreApplication::arguments()));
  // Both closes may already have happened inside a command-line game's loop.
  const int result = app->exitRequested ? 0 : QApplication::exec();
  closeSdlJoysticks(app->input.joysticks);
  app.reset();
  return result;
}
