// The features each edition's desktop program carries, in the order of their menu entries.
#include "host/desktop/desktop_app.h"
#include "host/desktop/feature_seam.h"
#include "host/desktop/memory_tools_feature.h"
#include "host/desktop/pro_action_replay.h"
#include "host/desktop/time_features.h"

std::vector<DesktopFeature> editionFeatures(const DesktopApp& app) {
  std::vector<DesktopFeature> features;
  features.push_back(proActionReplayFeature(app));
  features.push_back(timeFeatures());
  features.push_back(memoryToolsFeature());
  return features;
}
