#pragma once
#include "host/desktop/picture_area.h"  // fullScreenZoom

struct DesktopApp;
class QWidget;

// Frame end: the picture onto the picture area of the window in use.
void presentFrame(DesktopApp& app);

// After a state was loaded into a paused game: its picture, drawn from the loaded video
// memory, replaces the old game's on screen. Does nothing while the game runs (its next
// frame comes within 19 ms).
void showLoadedPicture(DesktopApp& app);

// The zoom the window gets for a request (0 automatic) on a screen of that height. Zoom,
// window and screen are all measured in the window system's logical units.
int chooseZoom(int requested, int screenHeight, bool tooLargeStepsDown);
// A length in device pixels (the display mode's) in logical units at that pixel ratio.
int logicalLength(int devicePixels, double devicePixelRatio);
// The desktop's height in the main window's logical units.
int screenHeightLogical(const DesktopApp& app);

// Full screen and back: the display mode the program asks for, the window's place kept, the
// program's open tool windows kept above the window in use.
void toggleFullScreen(DesktopApp& app);
// Raises the program's visible dialogs over the window in use.
void raiseOpenDialogs(DesktopApp& app);
void centreOnMainWindow(DesktopApp& app, QWidget* window);
// Returns once the window system shows the window (and has told where it placed it), or
// after two seconds.
void waitUntilExposed(QWidget* window);
