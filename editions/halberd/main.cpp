#include <QApplication>

#include "core/machine.h"
#include "editions/halberd/halberd_app.h"
#include "editions/halberd/halberd_window.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::unique_ptr<Machine> machine = createMachine(Edition::Halberd);
  HalberdOptions options;
  options.dialogs = qtDialogs();
  std::unique_ptr<HalberdApp> app = startHalberd(*machine, std::move(options));
  if (!app) return 1;
  app->window->show();
  return QApplication::exec();
}
