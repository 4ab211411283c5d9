/*
 * Runs one desktop program from its arguments to its exit status: info options are answered before
 * a display is needed, then come the QApplication, the console, the optional prepare step, the
 * DesktopApp with its joysticks and program record, start-up with any command-line game, and the
 * event loop.
 */
#include "host/desktop/desktop_main.h"

#include <SDL.h>

#include <QApplication>
#include <algorithm>
#include <iostream>

#include "core/machine.h"
#include "host/desktop/desktop_app.h"
#include "host/platform/command_line_info.h"
#include "host/platform/data_folders.h"
#include "host/platform/desktop_identity.h"
#include "host/platform/program_folder.h"

int runDesktopProgram(int argc, char** argv, const DesktopProgram& program,
                      const DesktopMain& main) {
  const EditionDescription& edition = program.edition;
  // Answered before anything needs a display, so they work on a console too.
  const ProgramInfo info{commandName(argv[0]), edition.name, edition.versionText, main.summary,
                         main.gameTypes};
  // The range skips argv[0]; with argc 0 it is empty.
  if (answerInfoOption({argv + std::min(argc, 1), argv + argc}, info, std::cout)) return 0;

  // Ctrl-C and a supervisor's SIGTERM must still end the program.
  if (main.joysticks) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  QApplication application(argc, argv);
  applyDesktopIdentity(QString::fromUtf8(main.desktopId), QString::fromUtf8(edition.iconName));
  std::unique_ptr<Machine> machine = createMachine(edition.coreEdition);
  if (main.prepare) {
    const QString shipped = shippedFolder(programFolder(), QString::fromStdString(info.command));
    // A failed prepare ends the program with status 1 before any window exists.
    if (!main.prepare(*machine, shipped, qtDialogs())) return 1;
  }
  DesktopOptions options;
  if (main.joysticks) options.joysticks = openSdlJoysticks();
  if (main.makeState) options.programState = main.makeState(*machine);
  std::unique_ptr<DesktopApp> app = createDesktopApp(program, *machine, std::move(options));
  startUp(*app,
          main.commandLineGame ? commandLineGamePath(QCoreApplication::arguments()) : QString());
  // Both closes may already have happened inside a command-line game's loop.
  const int result = app->exitRequested ? 0 : QApplication::exec();
  // The joysticks are closed while the app that holds them still exists.
  if (main.joysticks) closeSdlJoysticks(app->joysticks);
  // The app goes before the console and the QApplication it points into.
  app.reset();
  return result;
}
