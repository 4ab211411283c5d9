/*
 * Declares the features Morvell adds to the shared desktop front end.
 */
#pragma once
#include <vector>

#include "host/desktop/feature_seam.h"

std::vector<DesktopFeature> morvellFeatures(const DesktopApp& app);
