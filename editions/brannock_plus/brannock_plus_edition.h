#pragma once
#include "editions/edition_description.h"

// Brannock+: no sound, its own folders and the bare state and movie forms.
extern const EditionDescription kBrannockPlusEdition;
