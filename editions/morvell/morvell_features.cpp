// The features Morvell carries, in the order of their menu entries.
#include "editions/morvell/morvell_features.h"

#include "core/machine.h"
#include "editions/morvell/pro_action_replay.h"
#include "editions/morvell/time_features.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/memory_tools_feature.h"

// Pro Action Replay comes first, then the time features, then the memory tools. The memory tools'
// save and load callbacks read the machine's state slot when they run, not when this list is
// built.
std::vector<DesktopFeature> morvellFeatures(const DesktopApp& app) {
  std::vector<DesktopFeature> features;
  features.push_back(proActionReplayFeature(app));
  features.push_back(timeFeatures());
  features.push_back(memoryToolsFeature(
      [](DesktopApp& app) { saveStateInSlot(app, app.machine.stateSlot); },
      [](DesktopApp& app) { loadStateFromSlot(app, app.machine.stateSlot); }, true));
  return features;
}
