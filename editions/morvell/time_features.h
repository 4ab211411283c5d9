#pragma once
#include "host/desktop/feature_seam.h"

struct DesktopApp;

// Save states, input movies and rewinds in the desktop program: the "&Save states",
// "&Movies" and "&Rewinds" menus, F5 to F8 and Backspace, Timer2 to Timer4. The work itself
// is done by features/; this is the window side.
DesktopFeature timeFeatures();

// Saves or loads the state of `slot` (0 to 9 from the menu; the memory editor uses 10) for
// the running game, telling the user when a file cannot be written or read. `stateSlot` is
// not changed. Returns whether the state was written or loaded.
bool saveStateInSlot(DesktopApp& app, int slot);
bool loadStateFromSlot(DesktopApp& app, int slot);
