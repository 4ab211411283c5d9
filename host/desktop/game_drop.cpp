#include "host/desktop/game_drop.h"

#include "host/desktop/commands.h"
#include "host/desktop/desktop_app.h"

GameDrop desktopGameDrop(DesktopApp& app) {
  DesktopApp* target = &app;
  return GameDrop{[target] { return !gameRuns(*target); },
                  [target](const QString& path) {
                    addRecentGame(target->store, path);
                    loadGame(*target, path);
                  }};
}
