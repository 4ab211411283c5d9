#pragma once
#include <QAction>
#include <QMenu>
#include <QString>
#include <array>
#include <vector>

#include "host/desktop/menu_entries.h"

class QMenuBar;
struct DesktopApp;

// The main window's menu entries, named after the controls of the window design.
struct MainMenus {
  std::array<QMenu*, 5> mainMenus{};  // mnuMainMenus: Game, Video, Audio, Input, Help

  QAction* loadRom = nullptr;
  QMenu* recentGames = nullptr;
  std::array<QAction*, 10> recentGame{};
  QAction* closeRom = nullptr;
  QAction* reset = nullptr;
  QAction* pause = nullptr;
  QMenu* region = nullptr;
  std::array<QAction*, 2> regionSet{};
  QMenu* speed = nullptr;
  QAction* fastForward = nullptr;
  std::array<QAction*, 6> speedEntry{};  // 100% .. 3%
  QAction* advanceFrame = nullptr;
  QAction* quit = nullptr;

  QMenu* windowSize = nullptr;
  std::array<QAction*, 5> zoom{};  // [0] "&Automatic", [1..4] single to quadruple size
  QAction* fullScreenToggle = nullptr;
  QAction* fullScreenOnGameLoad = nullptr;
  QMenu* fullScreenResolution = nullptr;
  std::vector<QAction*> resolution;
  QMenu* layers = nullptr;
  QAction* layerBackground = nullptr;
  QMenu* backgroundColor = nullptr;
  std::array<QAction*, 16> backgroundColorN{};
  QAction* layerSprites = nullptr;
  QAction* saveScreenshot = nullptr;

  QAction* mute = nullptr;

  QAction* changelog = nullptr;
  QAction* about = nullptr;
};

// Builds the five menus with their captions and commands; each runs refreshMenus as it opens.
void buildMainMenus(DesktopApp& app, QMenuBar* bar);
// One entry per display mode, "&" + width + "x" + height.
void buildResolutionMenu(DesktopApp& app);
// Check marks and enabled states from the current state of the program.
void refreshMenus(DesktopApp& app);
// The recent-games items from the store; items once shown stay shown.
void refreshRecentGames(DesktopApp& app);
