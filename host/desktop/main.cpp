#include <SDL.h>

#include <QApplication>

#include "core/machine.h"
#include "host/desktop/desktop_app.h"

#ifndef MORVELL_EDITION
#define MORVELL_EDITION Morvell321
#endif

int main(int argc, char** argv) {
  // Ctrl-C and a supervisor's SIGTERM must still end the program.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  QApplication application(argc, argv);
  const Edition edition = Edition::MORVELL_EDITION;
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
