#pragma once
#include <QString>
#include <string>
#include <vector>

struct DesktopApp;
class QMenuBar;

// The menu bar: "file", "vm", "other", each refreshed when it opens.
void buildBrannockMenus(DesktopApp& app, QMenuBar* bar);
// Captions, check marks and enabled states as the program's state has them now.
void refreshBrannockMenus(DesktopApp& app);

// Menu commands.
void loadRomCommand(DesktopApp& app);  // "load rom..."
void resetCommand(DesktopApp& app);
void pauseCommand(DesktopApp& app);
void saveStateCommand(DesktopApp& app);  // "<game>.os<slot>" in "states"
void loadStateCommand(DesktopApp& app);
void movieRecordCommand(DesktopApp& app);  // starts, or stops the recording
void moviePlayCommand(DesktopApp& app);    // starts, or stops the playback
void stopMovies(DesktopApp& app);
void zoomCommand(DesktopApp& app, int zoom);
// Hides the main window, gives the picture area 256 x 192 times the zoom and shows it.
void sizeBrannockWindow(DesktopApp& app, int zoom);
void toggleFullScreenCommand(DesktopApp& app);
bool fullScreenToggleEnabled(const DesktopApp& app);
void backgroundColourCommand(DesktopApp& app, int index);
// Returns the path written, or an empty text when nothing was written.
QString saveScreenshotCommand(DesktopApp& app);
void aboutCommand(DesktopApp& app);
// The version line first, the folder the working files are kept in last.
QString aboutText(const DesktopApp& app);

// The memory editor, with the game's bookmarks read from its file.
void memoryEditorCommand(DesktopApp& app);

// Frame end: the movie's records reach the disk, a movie that ran out stops.
void movieFrameEnd(DesktopApp& app);

// picScreen's keys; code is a Windows virtual-key code, shift 1 Shift, 2 Ctrl, 4 Alt.
void brannockKeyDown(DesktopApp& app, int code, int shift);
// The command keys, then the pad release.
void brannockKeyUp(DesktopApp& app, int code, int shift);
// The command part alone; false when the key-up ends there (F1 opening the file dialog).
bool runBrannockCommandKey(DesktopApp& app, int code, int shift);
