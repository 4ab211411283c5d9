#include "host/desktop/feature_seam.h"

#include "host/desktop/desktop_app.h"

void* findFeatureState(DesktopApp& app, const std::string& name) {
  for (DesktopFeature& feature : app.seam.features) {
    if (feature.name == name) return feature.state.get();
  }
  return nullptr;
}

namespace {

// Calls the event on every feature that wants it. The list is walked by index: a feature's
// call may run a nested frame loop (loading a game) that dispatches further events.
template <typename Event, typename... Arguments>
void dispatch(DesktopApp& app, Event DesktopFeature::*event, Arguments... arguments) {
  for (size_t k = 0; k < app.seam.features.size(); ++k) {
    DesktopFeature& feature = app.seam.features[k];
    if (feature.*event) (feature.*event)(app, feature.state.get(), arguments...);
  }
}

}  // namespace

void startFeatures(DesktopApp& app) { dispatch(app, &DesktopFeature::started); }

void buildFeatureMenus(DesktopApp& app, QMenu* gameMenu, FeatureMenuPlace place) {
  dispatch(app, &DesktopFeature::buildMenu, gameMenu, place);
}

void refreshFeatureMenus(DesktopApp& app, int step) {
  dispatch(app, &DesktopFeature::refreshMenus, step);
}

void featuresGameLoaded(DesktopApp& app) { dispatch(app, &DesktopFeature::gameLoaded); }

void featuresGameUnloaded(DesktopApp& app) { dispatch(app, &DesktopFeature::gameUnloaded); }

void featuresFrameEnd(DesktopApp& app) { dispatch(app, &DesktopFeature::frameEnd); }

void featuresKeyUp(DesktopApp& app, int code, int shift) {
  dispatch(app, &DesktopFeature::keyUp, code, shift);
}
