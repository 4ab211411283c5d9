/*
 * Checks that an extra feature added through DesktopOptions.extraFeatures receives the desktop
 * program's hooks at the right moments. probeFeature builds a DesktopFeature whose callbacks cast
 * the shared void* state back to ProbeState and record what they observe. SeamRig builds the app
 * with that feature, and probe() fetches the same state by the name "probe". Each test then builds
 * menus, refreshes them or plays a game, and compares what was recorded with the expected order.
 */
#include <QMenu>

#include "desktop_test_support.h"
#include "editions/morvell/key_commands.h"
#include "host/desktop/feature_seam.h"

namespace {

// A feature that notes every event it is given, with what the program looked like then.
struct ProbeState {
  // Ordered notes from the started, loaded, key and unloaded hooks; tests compare the whole
  // vector, so an extra, missing or reordered call fails.
  std::vector<std::string> events;
  std::vector<int> refreshSteps;
  int frameEnds = 0;
  // One action per FeatureMenuPlace, stored at the place's integer value; the tests read slots 0,
  // 1 and 2.
  QAction* entries[3] = {nullptr, nullptr, nullptr};
};

DesktopFeature probeFeature() {
  DesktopFeature feature;
  feature.name = "probe";
  feature.state = std::make_shared<ProbeState>();
  // Records "early" unless timer 1 exists and processEvents is set, so a start hook called before
  // the host is ready shows in the log.
  feature.started = [](DesktopApp& app, void* state) {
    auto& probe = *static_cast<ProbeState*>(state);
    probe.events.push_back(morvell(app).timers[1] && app.machine.host.processEvents ? "started"
                                                                                    : "early");
  };
  feature.buildMenu = [](DesktopApp&, void* state, QMenu* game, FeatureMenuPlace place) {
    auto& probe = *static_cast<ProbeState*>(state);
    const int index = static_cast<int>(place);
    probe.entries[index] = game->addAction(QStringLiteral("probe %1").arg(index));
  };
  feature.refreshMenus = [](DesktopApp&, void* state, int step) {
    static_cast<ProbeState*>(state)->refreshSteps.push_back(step);
  };
  feature.gameLoaded = [](DesktopApp& app, void* state) {
    // The machine is not reset yet: the marker left in PC by the test is still there.
    static_cast<ProbeState*>(state)->events.push_back(
        "loaded " + app.game.gameName + (app.machine.cpu.pc == 0x1234 ? " before reset" : ""));
  };
  // Appends " running" if the machine is still flagged running, so the expected "unloaded demo"
  // shows that the machine stopped before this hook.
  feature.gameUnloaded = [](DesktopApp& app, void* state) {
    static_cast<ProbeState*>(state)->events.push_back("unloaded " + app.game.gameName +
                                                      (app.machine.running ? " running" : ""));
  };
  feature.frameEnd = [](DesktopApp&, void* state) { ++static_cast<ProbeState*>(state)->frameEnds; };
  feature.keyUp = [](DesktopApp&, void* state, int code, int shift) {
    static_cast<ProbeState*>(state)->events.push_back("key " + std::to_string(code) + "/" +
                                                      std::to_string(shift));
  };
  return feature;
}

struct SeamRig : DesktopRig {
  SeamRig() : DesktopRig(Edition::Morvell321, false) {
    // Drops the app the base rig built and builds a new one with the probe added, so the probe
    // sees the whole start-up.
    app.reset();
    machine = createMachine();
    QDir().mkpath(programFolder());
    DesktopOptions options;
    options.programState = makeMorvellState(*machine, Edition::Morvell321);
    options.programFolder = programFolder();
    options.store = openSettingsStoreAt(iniPath());
    options.dialogs = scriptedDialogs(script);
    options.displayModes = fakeDisplayModes(display);
    options.extraFeatures.push_back(probeFeature());
    app = createDesktopApp(morvellProgram(Edition::Morvell321), *machine, std::move(options));
  }
  // Looks the state up by the same name the probe feature was given.
  ProbeState& probe() { return *featureState<ProbeState>(*app, "probe"); }
};

TEST(DesktopFeatureSeam, FeaturesPlaceTheirEntriesInTheGameMenu) {
  SeamRig rig;
  ProbeState& probe = rig.probe();
  // Positions are compared as indexes in the first main menu's action list.
  const QList<QAction*> game = rig.menus().mainMenus[0]->actions();
  const auto at = [&game](QAction* action) { return game.indexOf(action); };
  // After the program's own features at each place.
  EXPECT_GT(at(probe.entries[0]), at(rig.menus().pause));
  EXPECT_LT(at(probe.entries[0]), at(rig.menus().region->menuAction()));
  // Below "&Manual step", after the entries of the edition's own features.
  EXPECT_GT(at(probe.entries[1]), at(rig.menus().advanceFrame));
  EXPECT_LT(at(probe.entries[2]), at(rig.menus().quit));
  EXPECT_GT(at(probe.entries[2]), at(probe.entries[1]));
  // Building the app alone gives exactly one event; game hooks have not run yet.
  EXPECT_EQ(probe.events, std::vector<std::string>{"started"});
}

TEST(DesktopFeatureSeam, MenuRefreshHandsOverEveryStepInOrder) {
  SeamRig rig;
  refreshMenus(*rig.app);
  std::vector<int> expected;
  // If kMenuRefreshSteps were 3, expected would be {1, 2, 3}: one call per step, in ascending
  // order.
  for (int step = 1; step <= kMenuRefreshSteps; ++step) expected.push_back(step);
  EXPECT_EQ(rig.probe().refreshSteps, expected);
}

TEST(DesktopFeatureSeam, GameEventsFrameEndsAndKeysReachTheFeature) {
  SeamRig rig;
  ProbeState& probe = rig.probe();
  // Marker read by gameLoaded to show that the load hook runs before the machine reset clears PC.
  rig.machine->cpu.pc = 0x1234;
  playGame(*rig.app, cartridgePath("demo.sms"), [&rig](int pass) {
    if (pass == 2) onKeyUp(*rig.app, 116, 1);  // Shift+F5
    // Passes 1 to 4 return true and pass 5 returns false, so at least five frames end.
    return pass < 5;
  });
  EXPECT_GE(probe.frameEnds, 5);
  const std::vector<std::string> expected = {"started", "loaded demo before reset", "key 116/1",
                                             "unloaded demo"};
  EXPECT_EQ(probe.events, expected);
  // Unloading clears the game name after the unload hook has read it.
  EXPECT_TRUE(rig.app->game.gameName.empty());
}

}  // namespace
