#pragma once
#include <QString>

#include "host/desktop/desktop_app.h"  // loadGame, unloadGame, gameRuns

struct DesktopApp;

// The main window's commands, one per menu entry.
void loadGameCommand(DesktopApp& app);  // "&Load game..."
void loadRecentGame(DesktopApp& app, int index);
void resetGameCommand(DesktopApp& app);
void pauseGameCommand(DesktopApp& app);
void setRegionCommand(DesktopApp& app, int region);
void noThrottleCommand(DesktopApp& app);
void setSpeedCommand(DesktopApp& app, double factor);
void manualStepCommand(DesktopApp& app);
void zoomCommand(DesktopApp& app, int zoom);
void fullScreenOnLoadCommand(DesktopApp& app);
void backgroundLayerCommand(DesktopApp& app);
void spriteLayerCommand(DesktopApp& app);
void backgroundColourCommand(DesktopApp& app, int index);
void toggleSound(DesktopApp& app);
void openChangelogCommand(DesktopApp& app);
void showAboutDialog(DesktopApp& app);

// Sound: (re)opens the device, showing the device's error when it cannot be opened.
bool openSoundDevice(DesktopApp& app);

// Screenshots: "<game> (<n>).bmp" in the screenshots folder; returns the path written, or
// an empty text when nothing was written.
QString saveScreenshot(DesktopApp& app);
