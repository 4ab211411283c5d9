#pragma once
#include "editions/edition_description.h"

// Halberd: one window, colours from sms.pal, no folders, states, movies or archives.
extern const EditionDescription kHalberdEdition;
