// A settings file of any content: read as at start-up, then written back as at exit.
#include <QSettings>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/machine.h"
#include "editions/morvell/host_settings.h"
#include "fuzz_files.h"
#include "host/platform/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = QString::fromStdString(writeFuzzFile("Morvell.ini", data, size));
  static std::unique_ptr<Machine> machine = createMachine();
  HostSettings settings;
  InputBindings bindings = defaultInputBindings();
  {
    SettingsStore store = openSettingsStoreAt(path);
    loadSettings(store, settings, *machine, bindings);
    for (const QString& recent : readRecentGames(store)) {
      if (recentGameCaption(recent).isEmpty() != recent.isEmpty()) std::abort();  // menu text
    }
    addRecentGame(store, QStringLiteral("/games/Puzzle.sms"));
    saveSettings(store, settings, *machine, bindings);
  }
  // What was written reads back as the same choices.
  HostSettings again;
  InputBindings bindingsAgain = defaultInputBindings();
  SettingsStore store = openSettingsStoreAt(path);
  loadSettings(store, again, *machine, bindingsAgain);
  if (again.zoomSetting != settings.zoomSetting ||
      again.fullScreenOnLoad != settings.fullScreenOnLoad) {
    std::abort();
  }
  return 0;
}
