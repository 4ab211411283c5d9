#include "host/desktop/memory_tools_feature.h"

#include <QAction>
#include <QMenu>

#include "core/machine.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"
#include "host/platform/modeless_dialog.h"
#include "tools/bookmark_file.h"

namespace {

constexpr char kFeatureName[] = "memory tools";

bool keepsBookmarks(const DesktopApp& app) { return app.program.edition.memoryBookmarks; }

std::string bookmarkFileOf(DesktopApp& app) {
  return bookmarkFilePath(workingFolder(app, "bookmarks").toStdString(), app.game.gameName);
}

void readGameBookmarks(DesktopApp& app, MemoryTools& tools) {
  if (!keepsBookmarks(app) || app.game.gameName.empty()) return;
  // The file replaces the list rather than adding to it: reading it again each time the
  // editor opens would otherwise double every entry, and the next write would keep them.
  setBookmarks(tools, readBookmarkFile(bookmarkFileOf(app)));
}

}  // namespace

MemoryTools* memoryToolsOf(DesktopApp& app) {
  auto* feature = featureState<MemoryToolsFeature>(app, kFeatureName);
  return feature ? feature->tools.get() : nullptr;
}

void openMemoryTools(DesktopApp& app) {
  MemoryTools* tools = memoryToolsOf(app);
  if (!tools) return;
  readGameBookmarks(app, *tools);
  openMemoryEditor(*tools);
}

DesktopFeature memoryToolsFeature(void (*saveState)(DesktopApp&), void (*loadState)(DesktopApp&),
                                  bool gameMenuEntry) {
  DesktopFeature feature;
  feature.name = kFeatureName;
  auto state = std::make_shared<MemoryToolsFeature>();
  state->saveState = saveState;
  state->loadState = loadState;
  state->gameMenuEntry = gameMenuEntry;
  feature.state = state;
  feature.started = [](DesktopApp& app, void* state) {
    auto& feature = *static_cast<MemoryToolsFeature*>(state);
    MemoryToolsHooks hooks;
    // The editor points stateSlot at its private slot around these calls.
    DesktopApp* a = &app;
    auto* f = &feature;
    hooks.saveState = [a, f] {
      if (f->saveState) f->saveState(*a);
    };
    hooks.loadState = [a, f] {
      if (f->loadState) f->loadState(*a);
    };
    hooks.dialogs = app.dialogs;
    if (keepsBookmarks(app)) {
      hooks.bookmarksChanged = [a](const std::vector<std::string>& entries) {
        if (a->game.gameName.empty()) return;
        writeBookmarkFile(bookmarkFileOf(*a), entries);  // failures leave the list as it is
      };
    }
    feature.tools = createMemoryTools(app.machine, hooks, app.window.get(),
                                      MemoryToolsOptions{.bookmarks = keepsBookmarks(app)});
  };
  feature.gameLoaded = [](DesktopApp& app, void* state) {
    auto& feature = *static_cast<MemoryToolsFeature*>(state);
    if (feature.tools) readGameBookmarks(app, *feature.tools);
  };
  // The list goes with the game; its file stays as the last change left it.
  feature.gameUnloaded = [](DesktopApp& app, void* state) {
    auto& feature = *static_cast<MemoryToolsFeature*>(state);
    if (feature.tools && keepsBookmarks(app)) setBookmarks(*feature.tools, {});
  };
  // While a game runs the rows follow each frame; the editor's own timer keeps them live
  // when none does.
  feature.frameEnd = [](DesktopApp&, void* state) {
    auto& feature = *static_cast<MemoryToolsFeature*>(state);
    if (feature.tools && feature.tools->editor.window &&
        feature.tools->editor.window->isVisible()) {
      refreshMemoryEditor(*feature.tools);
    }
  };
  feature.buildMenu = [](DesktopApp& app, void* state, QMenu* game, FeatureMenuPlace place) {
    auto* feature = static_cast<MemoryToolsFeature*>(state);
    if (place != FeatureMenuPlace::BeforeExit || !feature->gameMenuEntry) return;
    feature->menuEntry = game->addAction("&Memory editor...");
    feature->menuEntry->setObjectName("mnuMemoryEditor");
    DesktopApp* a = &app;
    QObject::connect(feature->menuEntry, &QAction::triggered, feature->menuEntry,
                     [a] { openMemoryTools(*a); });
  };
  return feature;
}
