#pragma once
#include "editions/edition_description.h"

// Morvell, release 3.2.1, and the 3.2.0 release built from the same sources.
extern const EditionDescription kMorvellEdition;
extern const EditionDescription kMorvell320Edition;
