#pragma once
#include "host/frontend/game_drop.h"

struct DesktopApp;

// A dropped game loads as "&Load game..." would load it (the recent list first), and only
// while that entry is enabled: while no game runs.
GameDrop desktopGameDrop(DesktopApp& app);
