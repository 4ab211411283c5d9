#pragma once
#include <QString>
#include <string>
#include <vector>

struct BrannockApp;
class QMenuBar;

// The menu bar: "file", "vm", "other", each refreshed when it opens.
void buildBrannockMenus(BrannockApp& app, QMenuBar* bar);
// Captions, check marks and enabled states as the program's state has them now.
void refreshBrannockMenus(BrannockApp& app);

// Menu commands.
void loadRomCommand(BrannockApp& app);  // "load rom..."
void resetCommand(BrannockApp& app);
void pauseCommand(BrannockApp& app);
void saveStateCommand(BrannockApp& app);  // "<game>.os<slot>" in "states"
void loadStateCommand(BrannockApp& app);
void movieRecordCommand(BrannockApp& app);  // starts, or stops the recording
void moviePlayCommand(BrannockApp& app);    // starts, or stops the playback
void stopMovies(BrannockApp& app);
void zoomCommand(BrannockApp& app, int zoom);
// Hides the main window, gives the picture area 256 x 192 times the zoom and shows it.
void sizeBrannockWindow(BrannockApp& app, int zoom);
void toggleFullScreenCommand(BrannockApp& app);
bool fullScreenToggleEnabled(const BrannockApp& app);
void backgroundColourCommand(BrannockApp& app, int index);
// Returns the path written, or an empty text when nothing was written.
QString saveScreenshotCommand(BrannockApp& app);
void aboutCommand(BrannockApp& app);
// The version line first, the folder the working files are kept in last.
QString aboutText(const BrannockApp& app);

// The game's bookmarks, the memory editor's list: read from the game's file when the game is
// loaded and when the editor opens, written back on every change, emptied when the game is
// closed. Without a game nothing is read or written.
void readGameBookmarks(BrannockApp& app);
void writeGameBookmarks(BrannockApp& app, const std::vector<std::string>& entries);
void clearGameBookmarks(BrannockApp& app);
void memoryEditorCommand(BrannockApp& app);

// Frame end: the movie's records reach the disk, a movie that ran out stops.
void movieFrameEnd(BrannockApp& app);

// picScreen's keys; code is a Windows virtual-key code, shift 1 Shift, 2 Ctrl, 4 Alt.
void brannockKeyDown(BrannockApp& app, int code, int shift);
// The command keys, then the pad release.
void brannockKeyUp(BrannockApp& app, int code, int shift);
// The command part alone; false when the key-up ends there (F1 opening the file dialog).
bool runBrannockCommandKey(BrannockApp& app, int code, int shift);
