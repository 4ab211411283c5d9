#include "editions/halberd/halberd_edition.h"

// The project's version, set by the build.
#ifndef HALBERD_VERSION
#define HALBERD_VERSION ""
#endif

const EditionDescription kHalberdEdition{
    "Halberd",     "halberd", HALBERD_VERSION, Edition::Halberd, {}, "", "",
    FileLayouts{}, "sms.pal", false,           "halberd"};
