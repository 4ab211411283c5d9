#include <SDL.h>

#include <QApplication>
#include <iostream>

#include "core/machine.h"
#include "editions/brannock_plus/brannock_app.h"
#include "host/platform/command_line_info.h"
#include "host/platform/desktop_identity.h"

// The desktop entry this program is started from; set by the install rules.
#ifndef MORVELL_DESKTOP_ID
#define MORVELL_DESKTOP_ID ""
#endif

int main(int argc, char** argv) {
  // Answered before anything needs a display, so they work on a console too.
  const ProgramInfo info{commandName(argv[0]), kBrannockName, "2.0",
                         "Plays Master System and Game Gear games, without sound.",
                         ".sms, .gg or .zip"};
  if (answerInfoOption({argv + std::min(argc, 1), argv + argc}, info, std::cout)) return 0;

  // Ctrl-C and a supervisor's SIGTERM must still end the program.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  QApplication application(argc, argv);
  applyDesktopIdentity(QStringLiteral(MORVELL_DESKTOP_ID));
  std::unique_ptr<Machine> machine = createMachine(Edition::BrannockPlus);
  BrannockOptions options;
  options.joysticks = openSdlJoysticks();
  std::unique_ptr<BrannockApp> app = createBrannockApp(*machine, std::move(options));
  // Every argument joined by single spaces, double quotes removed.
  QString game = QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
  startBrannock(*app, game);
  // The program may have ended inside a command-line game's loop already.
  const int result = app->exitRequested ? 0 : QApplication::exec();
  closeSdlJoysticks(app->joysticks);
  app.reset();
  return result;
}
