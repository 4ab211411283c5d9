/*
 * Tests the desktop menu bar: captions with their shortcut texts, which entries are enabled and
 * checked with and without a game, and how check marks follow commands. Before reading states, the
 * tests call refreshMenus or emit a top-level menu's aboutToShow. Keys reach commands through the
 * picture area, so no action has a real shortcut; the text after a tab in a caption only names the
 * key. The last tests cover the older edition's differences, Game Gear games, and the messages the
 * changelog entry gives when the file cannot be opened.
 */
#include <QKeySequence>
#include <QMenuBar>
#include <QTest>

#include "desktop_test_support.h"
#include "host/input/input.h"
#include "scoped_environment.h"

namespace {

// Pairs a pointer to a MainMenus action member with its expected caption, so one loop checks every
// entry.
struct Caption {
  QAction* MainMenus::*action;
  const char* text;
};

TEST(DesktopMenus, EntriesCarryTheirCaptionsAndShortcutTexts) {
  DesktopRig rig;
  MainMenus& m = rig.menus();
  const char* titles[] = {"&Game", "&Video", "&Audio", "&Input", "&Help"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m.mainMenus[i]->title(), titles[i]);

  const Caption captions[] = {
      {&MainMenus::loadRom, "&Load game...\tF1"},
      {&MainMenus::closeRom, "&Unload game"},
      {&MainMenus::reset, "&Reset game\tShift+Bkspc"},
      {&MainMenus::pause, "&Pause game\tPause"},
      {&MainMenus::fastForward, "&No throttle\tTab"},
      {&MainMenus::advanceFrame, "&Manual step\tF11"},
      {&MainMenus::quit, "&Exit"},
      {&MainMenus::fullScreenToggle, "&Toggle full screen\tEsc"},
      {&MainMenus::fullScreenOnGameLoad, "&Toggle on game load"},
      {&MainMenus::layerBackground, "&Background\tF9"},
      {&MainMenus::layerSprites, "&Sprites\tF10"},
      {&MainMenus::saveScreenshot, "&Save screenshot\tF12"},
      {&MainMenus::mute, "&Sound disabled"},
      {&MainMenus::changelog, "&changelog.txt..."},
      {&MainMenus::about, "&About..."},
  };
  // m.*c.action selects the member named by the pointer-to-member for this row.
  for (const Caption& c : captions) EXPECT_EQ((m.*c.action)->text(), c.text);

  EXPECT_EQ(m.recentGames->title(), "&Recent games");
  EXPECT_EQ(m.region->title(), "&Region");
  EXPECT_EQ(m.speed->title(), "&Speed");
  EXPECT_EQ(m.windowSize->title(), "&Window size");
  EXPECT_EQ(m.fullScreenResolution->title(), "&Full screen resolution");
  EXPECT_EQ(m.layers->title(), "&Layers");
  EXPECT_EQ(m.backgroundColor->title(), "&Background color");
  EXPECT_EQ(m.regionSet[0]->text(), "&Japan");
  EXPECT_EQ(m.regionSet[1]->text(), "&Export");
  const char* speeds[] = {"&100%", "&50%", "&25%", "&12%", "&6%", "&3%"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m.speedEntry[i]->text(), speeds[i]);
  const char* zooms[] = {"&Automatic", "&Single size", "&Double size", "&Triple size",
                         "&Quadruple size"};
  for (int z = 0; z < 5; ++z) EXPECT_EQ(m.zoom[z]->text(), zooms[z]);
  EXPECT_EQ(m.backgroundColorN[0]->text(), "&Black");
  EXPECT_EQ(m.backgroundColorN[13]->text(), "&Light magenta");
  EXPECT_EQ(m.backgroundColorN[15]->text(), "&Bright white");
  // The colour submenu sits between the two layer switches.
  const QList<QAction*> layerEntries = m.layers->actions();
  ASSERT_EQ(layerEntries.size(), 3);
  EXPECT_EQ(layerEntries[0], m.layerBackground);
  EXPECT_EQ(layerEntries[1], m.backgroundColor->menuAction());
  EXPECT_EQ(layerEntries[2], m.layerSprites);
  // The Game menu begins and ends as the window design has it.
  const QList<QAction*> game = m.mainMenus[0]->actions();
  EXPECT_EQ(game.front(), m.loadRom);
  EXPECT_EQ(game.back(), m.quit);
}

TEST(DesktopMenus, KeysAreHandledByThePictureAreaNotByActionShortcuts) {
  DesktopRig rig;
  for (QAction* action : allActions(rig.app->window.get())) {
    // Any non-empty shortcut fails the check, and the action's text names the entry.
    EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
  }
}

// Defaults with no game: the game commands are off, Export region and 100% speed are checked, both
// layers are on, colour 13 is chosen and the fourth resolution is checked.
TEST(DesktopMenus, WithNoGameOnlyLoadingAndSettingsAreAvailable) {
  DesktopRig rig;
  MainMenus& m = rig.menus();
  refreshMenus(*rig.app);
  EXPECT_TRUE(m.loadRom->isEnabled());
  EXPECT_FALSE(m.recentGames->menuAction()->isEnabled());  // the list is empty
  for (QAction* entry : {m.closeRom, m.reset, m.pause, m.saveScreenshot}) {
    EXPECT_FALSE(entry->isEnabled()) << entry->text().toStdString();
  }
  // These commands stay usable without a game.
  for (QAction* entry : {m.fastForward, m.advanceFrame, m.quit, m.fullScreenToggle, m.mute}) {
    EXPECT_TRUE(entry->isEnabled()) << entry->text().toStdString();
  }
  EXPECT_TRUE(m.region->menuAction()->isEnabled());
  EXPECT_TRUE(m.regionSet[1]->isChecked());
  EXPECT_FALSE(m.regionSet[0]->isChecked());
  EXPECT_TRUE(m.speedEntry[0]->isChecked());
  EXPECT_FALSE(m.pause->isChecked());
  EXPECT_FALSE(m.mute->isChecked());
  EXPECT_FALSE(m.fastForward->isChecked());
  EXPECT_TRUE(m.layerBackground->isChecked());
  EXPECT_TRUE(m.layerSprites->isChecked());
  for (int n = 0; n < 16; ++n) EXPECT_EQ(m.backgroundColorN[n]->isChecked(), n == 13);
  // The last display mode is the default full-screen resolution.
  ASSERT_EQ(m.resolution.size(), 4u);
  EXPECT_EQ(m.resolution[3]->text(), "&1280x1024");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.resolution[i]->isChecked(), i == 3);
}

// Each command is triggered with no game loaded; one aboutToShow must then bring every check mark
// up to date.
TEST(DesktopMenus, ChecksFollowTheCommandsWhenAMenuOpens) {
  DesktopRig rig;
  MainMenus& m = rig.menus();
  m.regionSet[0]->trigger();
  m.speedEntry[3]->trigger();
  m.fastForward->trigger();
  m.mute->trigger();
  m.layerBackground->trigger();
  m.backgroundColorN[4]->trigger();
  m.fullScreenOnGameLoad->trigger();
  m.resolution[1]->trigger();
  m.advanceFrame->trigger();
  emit m.mainMenus[1]->aboutToShow();  // any top-level menu refreshes all of them

  EXPECT_TRUE(m.regionSet[0]->isChecked());
  EXPECT_FALSE(m.regionSet[1]->isChecked());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m.speedEntry[i]->isChecked(), i == 3);
  // The 12% entry sets a factor of 8.33333333333333, compared exactly, as in the case table below.
  EXPECT_EQ(rig.machine->speedFactor, 8.33333333333333);
  EXPECT_TRUE(m.fastForward->isChecked());
  EXPECT_TRUE(m.mute->isChecked());
  EXPECT_FALSE(m.layerBackground->isChecked());
  for (int n = 0; n < 16; ++n) EXPECT_EQ(m.backgroundColorN[n]->isChecked(), n == 4);
  EXPECT_TRUE(m.fullScreenOnGameLoad->isChecked());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.resolution[i]->isChecked(), i == 1);
  // The second resolution entry gives a full-screen width of 800.
  EXPECT_EQ(morvell(*rig.app).settings.fullScreenWidth, 800);
  // "&Manual step" with no game leaves the request standing for the next game.
  EXPECT_TRUE(m.pause->isChecked());
  EXPECT_TRUE(rig.machine->stepRequested);
}

// A check needs exact equality with an entry's own factor. 8.333333333333334 differs from the 12%
// entry's 8.33333333333333 only in the last digits, yet it checks nothing, and neither do 8.0 and
// 0.5.
TEST(DesktopMenus, OnlyTheSpeedMenusOwnFactorsGetACheckMark) {
  DesktopRig rig;
  struct Case {
    double factor;
    int checked;  // -1: none
  } cases[] = {{1.0, 0},
               {2.0, 1},
               {4.0, 2},
               {8.33333333333333, 3},
               {16.6666666666667, 4},
               {33.3333333333333, 5},
               {8.0, -1},
               {8.333333333333334, -1},
               {0.5, -1}};
  for (const Case& c : cases) {
    rig.machine->speedFactor = c.factor;
    refreshMenus(*rig.app);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(rig.menus().speedEntry[i]->isChecked(), i == c.checked) << c.factor;
    }
  }
}

TEST(DesktopMenus, ZoomMarksTheSizeTheWindowGot) {
  DesktopRig rig;
  rig.app->window->show();
  rig.app->screenHeightPixels = 768;
  rig.menus().zoom[4]->trigger();  // quadruple does not fit 768 lines: automatic gives 3
  refreshMenus(*rig.app);
  for (int z = 0; z <= 4; ++z) EXPECT_EQ(rig.menus().zoom[z]->isChecked(), z == 3);
  // Triple zoom of the 256 by 192 picture: 768 by 576.
  EXPECT_EQ(rig.app->window->picScreen()->size(), QSize(768, 576));
}

// In the older edition the title is shorter, mute has another caption, there is no changelog
// entry, the Help menu has one entry, and fast forward is disabled with no game.
TEST(DesktopMenus, TheOlderReleaseDiffersOnlyWhereItsEditionSays) {
  DesktopRig rig(Edition::Morvell320);
  MainMenus& m = rig.menus();
  EXPECT_EQ(rig.app->window->windowTitle(), "Morvell 3.2");
  EXPECT_EQ(m.mute->text(), "&Disable audio");
  EXPECT_EQ(m.changelog, nullptr);
  EXPECT_EQ(m.mainMenus[4]->actions().size(), 1);
  refreshMenus(*rig.app);
  EXPECT_FALSE(m.fastForward->isEnabled());

  rig.app->window->show();
  rig.app->screenHeightPixels = 768;
  zoomCommand(*rig.app, 4);  // steps down once instead of choosing automatically
  EXPECT_EQ(morvell(*rig.app).settings.zoomSetting, 3);
  rig.app->screenHeightPixels = 700;
  // At 700 lines a request for 4 still ends at 3.
  zoomCommand(*rig.app, 4);
  EXPECT_EQ(morvell(*rig.app).settings.zoomSetting, 3);
}

// A recent game is preset, so the running game is the only reason the Recent games menu is
// disabled. After the run, loading and the recent list return and the pause check is cleared.
TEST(DesktopMenus, RunningGameEnablesTheGameCommands) {
  DesktopRig rig;
  MainMenus& m = rig.menus();
  rig.presetSetting("game", "recent0", cartridgePath("demo.sms"));
  bool checked = false;
  playGame(*rig.app, cartridgePath("demo.sms"), [&](int pass) {
    // The first passes let the game start before the menus are checked.
    if (pass < 3) return true;
    refreshMenus(*rig.app);
    EXPECT_FALSE(m.loadRom->isEnabled());
    EXPECT_FALSE(m.recentGames->menuAction()->isEnabled());  // entry 0 set, but a game runs
    for (QAction* entry : {m.closeRom, m.reset, m.pause, m.saveScreenshot}) {
      EXPECT_TRUE(entry->isEnabled()) << entry->text().toStdString();
    }
    EXPECT_TRUE(m.region->menuAction()->isEnabled());
    EXPECT_FALSE(m.pause->isChecked());
    pauseGameCommand(*rig.app);
    refreshMenus(*rig.app);
    EXPECT_TRUE(m.pause->isChecked());
    // Set only when the checks ran, so a game that never reached pass 3 fails the test.
    checked = true;
    return false;
  });
  EXPECT_TRUE(checked);
  refreshMenus(*rig.app);
  EXPECT_TRUE(m.loadRom->isEnabled());
  EXPECT_TRUE(m.recentGames->menuAction()->isEnabled());
  EXPECT_FALSE(m.pause->isChecked());  // unloading clears the pause
  EXPECT_FALSE(m.closeRom->isEnabled());
}

// A Game Gear game disables the region menu and every controller menu while it runs; region comes
// back after the game is unloaded.
TEST(DesktopMenus, GameGearGameDisablesRegionAndControllerChoices) {
  DesktopRig rig;
  MainMenus& m = rig.menus();
  bool checked = false;
  playGame(*rig.app, cartridgePath("demo.gg"), [&](int pass) {
    if (pass < 3) return true;
    refreshMenus(*rig.app);
    EXPECT_FALSE(m.region->menuAction()->isEnabled());
    for (QMenu* control : morvell(*rig.app).input.menu.controlMenu) {
      // The null test makes a missing menu fail the check instead of being dereferenced.
      EXPECT_TRUE(control && !control->menuAction()->isEnabled());
    }
    EXPECT_TRUE(m.closeRom->isEnabled());
    checked = true;
    return false;
  });
  EXPECT_TRUE(checked);
  refreshMenus(*rig.app);
  EXPECT_TRUE(m.region->menuAction()->isEnabled());
}

}  // namespace

namespace {

// "&changelog.txt..." tells which file could not be opened and why, whether the file is
// missing, xdg-open is, or xdg-open gives up.
TEST(DesktopMenus, AChangelogThatCannotBeOpenedIsToldWithItsPath) {
  struct Case {
    bool changelog;
    const char* xdgOpen;  // the stand-in's script; null: none on the path
    const char* reason;
  };
  // Cases: no changelog file; no xdg-open on PATH; xdg-open exiting with status 3; and an existing
  // file opened with status 0, which must report nothing.
  const Case cases[] = {
      {false, "exit 0", "it does not exist"},
      {true, nullptr, "xdg-open, which opens files and pages in their programs, is not installed"},
      {true, "exit 3", "no program to open it with was found"},
      {true, "exit 0", nullptr},
  };
  for (const Case& c : cases) {
    DesktopRig rig;
    const QString tools = rig.dir.path() + "/tools";
    QDir().mkpath(tools);
    if (c.xdgOpen) {
      QFile script(tools + "/xdg-open");
      ASSERT_TRUE(script.open(QIODevice::WriteOnly));
      // The script runs only the case's command, so its exit status is the case's.
      script.write(QByteArray("#!/bin/sh\n") + c.xdgOpen + "\n");
      script.close();
      // Owner execute permission makes the script runnable from PATH.
      script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString changelog = rig.programFolder() + "/changelog.txt";
    if (c.changelog) {
      QFile file(changelog);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // For this scope PATH holds only the tools folder, so the program finds this script or no
    // xdg-open at all.
    ScopedEnvironment path("PATH", tools.toUtf8());
    rig.menus().changelog->trigger();
    if (!c.reason) {
      QTest::qWait(300);  // xdg-open ends at once, with nothing to report
      EXPECT_TRUE(rig.script.asked.empty());
      continue;
    }
    // The message can arrive after trigger returns, so the test waits up to 5 seconds for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.script.asked.empty(); }, 5000)) << c.reason;
    EXPECT_EQ(rig.script.asked[0].title, "Morvell");
    // The expected text names the full changelog path; only the not-installed reason ends with a
    // package hint.
    EXPECT_EQ(rig.script.asked[0].text,
              QStringLiteral("The file %1 could not be opened: ").arg(changelog) + c.reason +
                  (QString(c.reason).endsWith("installed") ? " (Debian package xdg-utils)." : "."));
  }
}

}  // namespace
