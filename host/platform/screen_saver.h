#pragma once

// Tells the X server the user is active so its screen saver does not start while a game
// runs. Does nothing where there is no X server; safe without a display.
void keepScreenSaverOff();
