#include <QApplication>
#include <iostream>

#include "core/machine.h"
#include "editions/halberd/halberd_app.h"
#include "editions/halberd/halberd_window.h"
#include "host/platform/command_line_info.h"
#include "host/platform/data_folders.h"
#include "host/platform/desktop_identity.h"
#include "host/platform/program_folder.h"

// The desktop entry this program is started from; set by the install rules.
#ifndef MORVELL_DESKTOP_ID
#define MORVELL_DESKTOP_ID ""
#endif

int main(int argc, char** argv) {
  // Answered before anything needs a display. Games are chosen from the menu only.
  const ProgramInfo info{commandName(argv[0]), "Halberd", HALBERD_VERSION,
                         "Plays Master System games in one small window.", ""};
  if (answerInfoOption({argv + std::min(argc, 1), argv + argc}, info, std::cout)) return 0;

  QApplication application(argc, argv);
  applyDesktopIdentity(QStringLiteral(MORVELL_DESKTOP_ID));
  std::unique_ptr<Machine> machine = createMachine(Edition::Halberd);
  HalberdOptions options;
  options.dialogs = qtDialogs();
  // sms.pal ships beside the program, or in share/halberd/ once installed.
  options.programFolder = shippedFolder(programFolder(), QString::fromStdString(info.command));
  std::unique_ptr<HalberdApp> app = startHalberd(*machine, std::move(options));
  if (!app) return 1;
  app->window->show();
  return QApplication::exec();
}
