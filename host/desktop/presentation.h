#pragma once
#include <cstdint>

#include "host/desktop/picture_area.h"  // fullScreenZoom

struct DesktopApp;
class QImage;
class QPainter;
class QRect;
class QWidget;

// Frame end: the picture onto the picture area of the window in use.
void presentFrame(DesktopApp& app);

// After a state was loaded into a paused game: its picture, drawn from the loaded video
// memory, replaces the old game's on screen. Does nothing while the game runs (its next
// frame comes within 19 ms).
void showLoadedPicture(DesktopApp& app);

// Nearest-neighbour scaling of a picture of 0x00RRGGBB colours (rows `sourceStride` pixels
// apart) onto a whole target, as opaque 0xFFRRGGBB: each target pixel takes the source pixel
// under its centre, so a whole-number zoom repeats every pixel exactly. Repeated rows are
// copied, not worked out again.
void scaleNearest(const uint32_t* source, int sourceWidth, int sourceHeight, int sourceStride,
                  uint32_t* target, int targetWidth, int targetHeight, int targetStride);
// The picture onto `area` of a picture area, scaled nearest-neighbour. Where the painter
// draws straight into an image (the window's backing store) and nothing clips the area, the
// picture is scaled right into it; otherwise it is scaled into `scaled` (kept from frame to
// frame, made anew only when the size changes) and put down unscaled.
void paintScaledPicture(QPainter& painter, const QRect& area, const QImage& picture,
                        QImage& scaled);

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
