#include "host/desktop/memory_tools_feature.h"

#include <QAction>
#include <QMenu>

#include "core/machine.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"
#include "host/desktop/time_features.h"
#include "host/platform/modeless_dialog.h"

DesktopFeature memoryToolsFeature() {
  DesktopFeature feature;
  feature.name = "memory tools";
  feature.state = std::make_shared<MemoryToolsFeature>();
  feature.started = [](DesktopApp& app, void* state) {
    auto& feature = *static_cast<MemoryToolsFeature*>(state);
    MemoryToolsHooks hooks;
    // The editor points stateSlot at its private slot around these calls.
    DesktopApp* a = &app;
    hooks.saveState = [a] { saveStateInSlot(*a, a->machine.stateSlot); };
    hooks.loadState = [a] { loadStateFromSlot(*a, a->machine.stateSlot); };
    feature.tools = createMemoryTools(app.machine, hooks, app.window.get());
  };
  // While a game runs the rows follow each frame; the editor's own timer keeps them live
  // when none does.
  feature.frameEnd = [](DesktopApp&, void* state) {
    auto& feature = *static_cast<MemoryToolsFeature*>(state);
    if (feature.tools && feature.tools->editor.window->isVisible()) {
      refreshMemoryEditor(*feature.tools);
    }
  };
  feature.buildMenu = [](DesktopApp&, void* state, QMenu* game, FeatureMenuPlace place) {
    if (place != FeatureMenuPlace::BeforeExit) return;
    auto* feature = static_cast<MemoryToolsFeature*>(state);
    feature->menuEntry = game->addAction("&Memory editor...");
    feature->menuEntry->setObjectName("mnuMemoryEditor");
    QObject::connect(feature->menuEntry, &QAction::triggered, feature->menuEntry, [feature] {
      if (feature->tools) openMemoryEditor(*feature->tools);
    });
  };
  return feature;
}
