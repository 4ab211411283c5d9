// The features each edition's desktop program carries, in the order of their menu entries.
#include "host/desktop/desktop_app.h"
#include "host/desktop/feature_seam.h"

std::vector<DesktopFeature> editionFeatures(const DesktopApp&) {
  std::vector<DesktopFeature> features;
  return features;
}
