#pragma once
#include "host/frontend/picture_area.h"  // fullScreenZoom

struct DesktopApp;
class QWidget;

// Frame end: the picture onto the picture area of the window in use.
void presentFrame(DesktopApp& app);

// The zoom the window gets for a request (0 automatic) on a screen of that height. Zoom,
// window and screen are all measured in the window system's logical units.
int chooseZoom(int requested, int screenHeight, bool tooLargeStepsDown);
// A length in device pixels (the display mode's) in logical units at that pixel ratio.
int logicalLength(int devicePixels, double devicePixelRatio);
void sizeWindow(DesktopApp& app, int zoom);

// Fills the resolution list from the display-mode layer.
void enumerateDisplayModes(DesktopApp& app);
void selectResolution(DesktopApp& app, int index);
void toggleFullScreen(DesktopApp& app);
void centreOnMainWindow(DesktopApp& app, QWidget* window);
// Returns once the window system shows the window (and has told where it placed it), or
// after two seconds.
void waitUntilExposed(QWidget* window);
