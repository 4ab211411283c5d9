/*
 * Builds the five main menus and keeps their check marks and enabled states in step with the
 * machine, the settings and the store. buildMainMenus keeps each entry's QAction in MainMenus so
 * refreshMenus can reach it directly. buildResolutionMenu fills the resolution submenu separately,
 * once the display modes are known. Opening any menu runs refreshMenus, which walks numbered steps
 * so that features can set their own entries at fixed points.
 */
#include "editions/morvell/main_menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "core/machine.h"
#include "editions/morvell/commands.h"
#include "editions/morvell/morvell_program.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/feature_seam.h"
#include "host/desktop/main_window.h"
#include "host/desktop/presentation.h"
#include "host/platform/display_modes.h"

namespace {

void buildGameMenu(DesktopApp& app, QMenu* game) {
  MainMenus& m = morvell(app).menus;
  m.loadRom = addCommand(game, "&Load game...\tF1", "mnuLoadROM", [&app] { loadGameCommand(app); });
  m.recentGames = addSubmenu(game, "&Recent games", "mnuRecentGames");
  // All ten slots are made now, hidden except the first; refreshRecentGames shows and fills those
  // whose store slot holds a path, and each entry loads its own index i.
  for (int i = 0; i < kRecentGameCount; ++i) {
    // Entry 0 is the window design's placeholder; the refresh gives every entry its path.
    m.recentGame[i] = addCommand(m.recentGames, i == 0 ? "game" : QString(), "mnuRecentGame",
                                 [&app, i] { loadRecentGame(app, i); });
    m.recentGame[i]->setVisible(i == 0);
  }
  m.closeRom = addCommand(game, "&Unload game", "mnuCloseROM", [&app] { unloadGame(app); });
  m.reset =
      addCommand(game, "&Reset game\tShift+Bkspc", "mnuReset", [&app] { resetGameCommand(app); });
  // The trailing true goes to exactly the entries whose check marks refreshMenus sets.
  m.pause = addCommand(
      game, "&Pause game\tPause", "mnuPause", [&app] { pauseGameCommand(app); }, true);
  // Features insert entries at three places of the Game menu. The last two calls are adjacent, so
  // both of their places fall before the separator above Exit.
  buildFeatureMenus(app, game, FeatureMenuPlace::AfterPause);
  game->addSeparator();
  m.region = addSubmenu(game, "&Region", "mnuRegion");
  const char* regions[] = {"&Japan", "&Export"};
  // Index r is the region value: refreshMenus checks entry r when machine.region equals r, so 0 is
  // Japan and 1 Export.
  for (int r = 0; r < 2; ++r) {
    m.regionSet[r] = addCommand(
        m.region, regions[r], "mnuRegionSet", [&app, r] { setRegionCommand(app, r); }, true);
  }
  m.speed = addSubmenu(game, "&Speed", "mnuSpeed");
  m.fastForward = addCommand(
      m.speed, "&No throttle\tTab", "mnuFastForward", [&app] { noThrottleCommand(app); }, true);
  m.speed->addSeparator();
  const char* speeds[] = {"&100%", "&50%", "&25%", "&12%", "&6%", "&3%"};
  const char* speedNames[] = {"mnu100Speed", "mnu50Speed", "mnu25Speed",
                              "mnu12Speed",  "mnu6Speed",  "mnu3Speed"};
  for (int i = 0; i < 6; ++i) {
    // The factor is captured by value, so each entry sets exactly the kSpeedFactors value that
    // refreshMenus later compares with ==.
    const double factor = kSpeedFactors[i];
    m.speedEntry[i] = addCommand(
        m.speed, speeds[i], speedNames[i], [&app, factor] { setSpeedCommand(app, factor); }, true);
  }
  m.advanceFrame =
      addCommand(game, "&Manual step\tF11", "mnuAdvanceFrame", [&app] { manualStepCommand(app); });
  buildFeatureMenus(app, game, FeatureMenuPlace::AfterManualStep);
  buildFeatureMenus(app, game, FeatureMenuPlace::BeforeExit);
  game->addSeparator();
  m.quit = addCommand(game, "&Exit", "mnuQuit", [&app] { app.window->close(); });
}

void buildVideoMenu(DesktopApp& app, QMenu* video) {
  MainMenus& m = morvell(app).menus;
  m.windowSize = addSubmenu(video, "&Window size", "mnuWindowSize");
  m.zoom[0] = addCommand(
      m.windowSize, "&Automatic", "mnuAutomatic", [&app] { zoomCommand(app, 0); }, true);
  m.windowSize->addSeparator();
  const char* sizes[] = {"&Single size", "&Double size", "&Triple size", "&Quadruple size"};
  for (int z = 1; z <= 4; ++z) {
    m.zoom[z] = addCommand(
        m.windowSize, sizes[z - 1], "mnuZoom", [&app, z] { zoomCommand(app, z); }, true);
  }
  video->addSeparator();
  m.fullScreenToggle = addCommand(video, "&Toggle full screen\tEsc", "mnuFullScreenToggle",
                                  [&app] { toggleFullScreen(app); });
  m.fullScreenOnGameLoad = addCommand(
      video, "&Toggle on game load", "mnuFullScreenOnGameLoad",
      [&app] { fullScreenOnLoadCommand(app); }, true);
  m.fullScreenResolution = addSubmenu(video, "&Full screen resolution", "mnuFullScreenResolution");
  video->addSeparator();
  m.layers = addSubmenu(video, "&Layers", "mnuLayers");
  m.layerBackground = addCommand(
      m.layers, "&Background\tF9", "mnuLayerBG", [&app] { backgroundLayerCommand(app); }, true);
  m.backgroundColor = addSubmenu(m.layers, "&Background color", "mnuBackgroundColor");
  const char* colours[] = {"&Black",      "&Red",           "&Green",       "&Yellow",
                           "&Blue",       "&Magenta",       "&Cyan",        "&White",
                           "&Grey",       "&Light red",     "&Light green", "&Light yellow",
                           "&Light blue", "&Light magenta", "&Light cyan",  "&Bright white"};
  for (int n = 0; n < 16; ++n) {
    m.backgroundColorN[n] = addCommand(
        m.backgroundColor, colours[n], "mnuBackgroundColorN",
        [&app, n] { backgroundColourCommand(app, n); }, true);
  }
  m.layerSprites = addCommand(
      m.layers, "&Sprites\tF10", "mnuLayerSprites", [&app] { spriteLayerCommand(app); }, true);
  video->addSeparator();
  m.saveScreenshot = addCommand(video, "&Save screenshot\tF12", "mnuSaveScreenshot",
                                [&app] { saveScreenshot(app); });
}

}  // namespace

void buildMainMenus(DesktopApp& app, QMenuBar* bar) {
  MainMenus& m = morvell(app).menus;
  const char* titles[] = {"&Game", "&Video", "&Audio", "&Input", "&Help"};
  for (int i = 0; i < 5; ++i) {
    m.mainMenus[i] = bar->addMenu(titles[i]);
    m.mainMenus[i]->setObjectName(QStringLiteral("mnuMainMenus%1").arg(i));
    // Each menu runs the full refresh as it opens, so opening any one menu updates the entries of
    // all five.
    QObject::connect(m.mainMenus[i], &QMenu::aboutToShow, m.mainMenus[i],
                     [&app] { refreshMenus(app); });
  }
  buildGameMenu(app, m.mainMenus[0]);
  buildVideoMenu(app, m.mainMenus[1]);
  m.mute = addCommand(
      m.mainMenus[2], morvell(app).release.soundEntryCaption, "mnuMute",
      [&app] { toggleSound(app); }, true);
  buildInputMenu(m.mainMenus[3], morvell(app).input, bar->window());
  // Only the 3.2.1 release has this entry; otherwise m.changelog stays null.
  if (morvell(app).release.hasChangelogEntry) {
    m.changelog = addCommand(m.mainMenus[4], "&changelog.txt...", "mnuChangelog",
                             [&app] { openChangelogCommand(app); });
  }
  m.about = addCommand(m.mainMenus[4], "&About...", "mnuAbout", [&app] { showAboutDialog(app); });
}

void buildResolutionMenu(DesktopApp& app) {
  MainMenus& m = morvell(app).menus;
  // The menu and the vector are emptied together, so m.resolution holds only this build's entries,
  // one per index of morvell(app).resolutions.
  m.fullScreenResolution->clear();
  m.resolution.clear();
  for (int i = 0; i < static_cast<int>(morvell(app).resolutions.size()); ++i) {
    m.resolution.push_back(addCommand(
        m.fullScreenResolution, "&" + displayModeText(morvell(app).resolutions[i]), "mnuResolution",
        [&app, i] { selectResolution(app, i); }, true));
  }
}

void refreshRecentGames(DesktopApp& app) {
  const auto entries = readRecentGames(app.store);
  for (int i = 0; i < kRecentGameCount; ++i) {
    // Empty slots are skipped but never hidden, so a shown entry keeps its old caption and path if
    // its slot empties. While recent0 is empty, the "game" placeholder stays visible but the
    // submenu is disabled.
    if (entries[i].isEmpty()) continue;
    morvell(app).menus.recentGame[i]->setVisible(true);
    morvell(app).menus.recentGame[i]->setText(recentGameCaption(entries[i]));
    morvell(app).menus.recentGame[i]->setData(entries[i]);
  }
}

void refreshMenus(DesktopApp& app) {
  MainMenus& m = morvell(app).menus;
  const Machine& machine = app.machine;
  const bool runs = gameRuns(app);
  // Features set their own entries after the step of the refresh that names them.
  const auto stepDone = [&app](int step) { refreshFeatureMenus(app, step); };

  refreshRecentGames(app);
  // Recent games can be picked only while no game runs and recent0 holds a path.
  m.recentGames->menuAction()->setEnabled(!readRecentGames(app.store)[0].isEmpty() && !runs);
  stepDone(1);
  stepDone(2);

  bool speedMarked = false;
  for (int i = 0; i < 6; ++i) {
    // Only the first exact match is checked; a factor outside the six, such as 3.0, leaves all
    // unchecked. Example: speedFactor 4.0 checks entry 2, "&25%".
    const bool match = !speedMarked && machine.speedFactor == kSpeedFactors[i];
    m.speedEntry[i]->setChecked(match);
    speedMarked = speedMarked || match;
  }
  stepDone(3);
  for (int r = 0; r < 2; ++r) m.regionSet[r]->setChecked(machine.region == r);
  stepDone(4);
  stepDone(5);

  refreshInputMenu(morvell(app).input);
  stepDone(6);
  m.region->menuAction()->setEnabled(!machine.isGameGear);
  stepDone(7);
  stepDone(8);

  m.pause->setEnabled(runs);
  m.reset->setEnabled(runs);
  m.closeRom->setEnabled(runs);
  m.fastForward->setChecked(machine.noThrottle != 0);
  // Only the 3.2.0 release ties No throttle to a running game; in 3.2.1 it stays enabled.
  if (morvell(app).release.noThrottleNeedsGame) m.fastForward->setEnabled(runs);
  m.saveScreenshot->setEnabled(runs);
  m.loadRom->setEnabled(!runs);
  stepDone(9);
  stepDone(10);
  stepDone(11);

  m.pause->setChecked(machine.paused != 0);
  m.mute->setChecked(machine.soundMuted != 0);
  stepDone(12);

  for (int z = 0; z <= 4; ++z) m.zoom[z]->setChecked(morvell(app).settings.zoomSetting == z);
  stepDone(13);
  m.layerSprites->setChecked(machine.layers.spriteLayerEnabled);
  m.layerBackground->setChecked(machine.layers.backgroundLayerEnabled);
  stepDone(14);
  for (int n = 0; n < 16; ++n) {
    m.backgroundColorN[n]->setChecked(machine.layers.backgroundColourIndex == n);
  }
  stepDone(15);
  m.fullScreenOnGameLoad->setChecked(morvell(app).settings.fullScreenOnLoad);
  stepDone(16);

  // The chosen mode is matched by caption text: a 1280x720 setting gives "&1280x720", and each
  // resolution entry is checked only if its text equals that.
  const QString chosen = QStringLiteral("&%1x%2")
                             .arg(morvell(app).settings.fullScreenWidth)
                             .arg(morvell(app).settings.fullScreenHeight);
  for (QAction* entry : m.resolution) entry->setChecked(entry->text() == chosen);
  stepDone(kMenuRefreshSteps);
}
