#pragma once
#include <QString>

struct DesktopApp;

// Game loading: returns only when the game has been unloaded again (the frame loop runs
// inside). A path that does not exist changes nothing.
void loadGame(DesktopApp& app, const QString& path);
void unloadGame(DesktopApp& app);
bool gameRuns(const DesktopApp& app);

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

// Closing the main window: with a game running only unloads it and returns false (the
// window stays); otherwise closes the sound device, writes the settings and returns true.
bool closeRequest(DesktopApp& app);

// Points the console's calls into the program (events, picture, sound, clock, input steps).
void installHostHooks(DesktopApp& app);

// Sound: (re)opens the device, showing the device's error when it cannot be opened.
bool openSoundDevice(DesktopApp& app);

// Screenshots: "<game> (<n>).bmp" in the screenshots folder; returns the path written, or
// an empty text when nothing was written.
QString saveScreenshot(DesktopApp& app);
