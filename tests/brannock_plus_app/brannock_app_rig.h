#pragma once
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/machine.h"
#include "editions/brannock_plus/brannock_commands.h"
#include "editions/brannock_plus/brannock_program.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"

// Brannock+ with its own folder, settings files, scripted dialogs and a fake display.
struct BrannockRig {
  QTemporaryDir dir;
  std::unique_ptr<Machine> machine;
  ScriptedDialogs script;
  FakeDisplay display;
  std::unique_ptr<DesktopApp> app;

  BrannockRig() {
    display.modes = {{320, 240}, {640, 480}, {1024, 768}};
    display.current = {1024, 768};
  }

  QString programFolder() const { return dir.path() + "/program"; }
  QString iniPath() const { return dir.path() + "/config/Halberd.ini"; }
  QString folder(const char* name) const { return programFolder() + '/' + name; }

  void presetSetting(const QString& section, const QString& key, const QString& text) {
    SettingsStore store = openSettingsStoreAt(iniPath());
    writeSetting(store, section, key, text);
    syncSettings(store);
  }

  DesktopApp& start() {
    app.reset();
    machine = createMachine(Edition::BrannockPlus);
    QDir().mkpath(programFolder());
    DesktopOptions options;
    options.programFolder = programFolder();
    options.programName = "brannock-plus";
    options.store = openSettingsStoreAt(iniPath());
    options.programState =
        makeBrannockState(openSettingsStoreAt(dir.path() + "/config/Fenwick.ini"));
    options.dialogs = scriptedDialogs(script);
    options.displayModes = fakeDisplayModes(display);
    app = createDesktopApp(kBrannockProgram, *machine, std::move(options));
    return *app;
  }

  // A copy of a demo cartridge under another name, in the rig's folder.
  QString gameCopy(const char* cartridge, const QString& name) {
    const QString path = dir.path() + '/' + name;
    QFile::remove(path);
    QFile::copy(QStringLiteral(MORVELL_CARTRIDGE_DIR "/") + cartridge, path);
    return path;
  }

  // Runs the game inside the program's frame loop; `step` runs once per frame (and while
  // paused) with the pass count, and returning false closes the game. Returns when closed.
  void play(const QString& path, std::function<bool(int)> step) {
    int passes = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      if (!app->machine.running) return;
      // A stuck step ends the game after a while. Passes alone are no measure of a while:
      // paused, they come as fast as events do, faster than a session bus answers.
      if (!step(++passes) || (passes > 2000 && clock.elapsed() > 10000)) closeRom(*app);
    });
    ticker.start();
    loadGame(*app, path);
  }
};
