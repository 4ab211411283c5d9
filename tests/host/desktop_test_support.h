#pragma once
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "core/machine.h"
#include "editions/morvell/commands.h"
#include "editions/morvell/main_menus.h"
#include "editions/morvell/morvell_program.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"
#include "host/desktop/presentation.h"
#include "host/platform/dialogs.h"
#include "host/platform/display_modes.h"
#include "host/platform/settings_store.h"

inline QString cartridgePath(const char* name) {
  return QStringLiteral(MORVELL_CARTRIDGE_DIR "/") + name;
}

// A program with its own folder, settings file, scripted dialogs and a fake display.
struct DesktopRig {
  QTemporaryDir dir;
  std::unique_ptr<Machine> machine;
  ScriptedDialogs script;
  FakeDisplay display;
  std::unique_ptr<DesktopApp> app;

  explicit DesktopRig(Edition edition = Edition::Morvell321, bool create = true) {
    display.modes = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    display.current = {1280, 1024};
    if (create) start(edition);
  }

  QString programFolder() const { return dir.path() + "/program"; }
  QString iniPath() const { return dir.path() + "/config/Morvell.ini"; }
  QString folder(const char* name) const { return programFolder() + "/folders/" + name; }

  // Writes values into the settings file before the program starts.
  void presetSetting(const QString& section, const QString& key, const QString& text) {
    SettingsStore store = openSettingsStoreAt(iniPath());
    writeSetting(store, section, key, text);
    syncSettings(store);
  }

  void start(Edition edition = Edition::Morvell321) {
    app.reset();
    machine = createMachine(edition);
    QDir().mkpath(programFolder());
    DesktopOptions options;
    options.programState = makeMorvellState(*machine, edition);
    options.programFolder = programFolder();
    options.store = openSettingsStoreAt(iniPath());
    options.dialogs = scriptedDialogs(script);
    options.displayModes = fakeDisplayModes(display);
    app = createDesktopApp(morvellProgram(edition), *machine, std::move(options));
  }

  // The settings file as another run of the program would read it.
  QString storedSetting(const QString& section, const QString& key) {
    SettingsStore store = openSettingsStoreAt(iniPath());
    return readSetting(store, section, key, QStringLiteral("<missing>"));
  }

  MainMenus& menus() { return morvell(*app).menus; }
};

// Runs a game inside the program's frame loop. `step` is called after every pass of the
// program's event processing (once per frame, repeatedly while paused) with the number of
// passes so far; returning false unloads the game. A game that runs too long is unloaded.
struct GameDriver {
  static inline GameDriver* current = nullptr;
  DesktopApp& app;
  std::function<bool(int)> step;
  int passes = 0;
  int limit = 3000;
  bool stopped = false;
  void (*original)(void*, Machine&) = nullptr;

  QElapsedTimer clock;

  GameDriver(DesktopApp& app, std::function<bool(int)> step) : app(app), step(std::move(step)) {
    clock.start();
    original = app.machine.host.processEvents;
    app.machine.host.processEvents = &GameDriver::pump;
    current = this;
  }
  ~GameDriver() {
    app.machine.host.processEvents = original;
    current = nullptr;
  }

  static void pump(void* context, Machine& machine) {
    GameDriver& driver = *current;
    driver.original(context, machine);
    if (driver.stopped || !machine.running) return;
    ++driver.passes;
    // The limit ends a stuck step after a while. Passes alone are no measure of a while:
    // paused, they come as fast as events do, faster than a session bus answers.
    const bool stuck = driver.passes >= driver.limit && driver.clock.elapsed() > 10000;
    if (stuck || !driver.step(driver.passes)) {
      driver.stopped = true;
      unloadGame(driver.app);
    }
  }
};

// Loads the game and drives it; returns once it has been unloaded.
inline int playGame(DesktopApp& app, const QString& path, std::function<bool(int)> step) {
  GameDriver driver(app, std::move(step));
  app.machine.noThrottle = -1;
  loadGame(app, path);
  return driver.passes;
}

inline QList<QAction*> allActions(QWidget* root) { return root->findChildren<QAction*>(); }
