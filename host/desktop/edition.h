#pragma once
#include "core/console_rules.h"

// What the 3.2.1 and 3.2.0 releases of the program differ in, besides the console rules.
struct DesktopEdition {
  Edition coreEdition;
  const char* versionText;        // shown in the caption and the About dialog
  bool hasChangelogEntry;         // Help menu "&changelog.txt..."
  const char* soundEntryCaption;  // the Audio menu's switch
  bool noThrottleNeedsGame;       // "&No throttle" enabled only while a game runs
  bool zoomTooLargeStepsDown;     // a zoom that does not fit shrinks by one step, not to automatic
};

const DesktopEdition& desktopEditionFor(Edition edition);

// The product name in captions, titles and the settings application name.
const char* productName();
