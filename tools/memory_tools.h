#pragma once
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/platform/dialogs.h"

struct Machine;
class ModelessDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;
class QWidget;

// What the tools need of the program around them.
struct MemoryToolsHooks {
  // The program's save-state operations for machine.stateSlot; null does nothing.
  std::function<void()> saveState;
  std::function<void()> loadState;
  // The bookmark commands ask with dialogs.input and name a refused address with
  // dialogs.message; without them a command ends at its first question.
  Dialogs dialogs;
  // A bookmark command changed the list: the program writes the game's bookmark file.
  std::function<void(const std::vector<std::string>& entries)> bookmarksChanged;
};

// How the program wants its tools. Without bookmarks they are Morvell's.
struct MemoryToolsOptions {
  // Brannock+: the bookmark list lstBookmarks beside the rows, its "bookmarks" pop-up and
  // the value search's "results" pop-up.
  bool bookmarks = false;
};

// frmMemoryEditor: sixteen rows of system RAM, a poke, pause and a private state slot.
struct MemoryEditor {
  QPointer<ModelessDialog> window;
  QGroupBox* frame = nullptr;  // "Memory", the control the dialog is fitted around
  std::array<QLabel*, 16> label1{};
  QScrollBar* vScroll1 = nullptr;   // RAM offset of row 0
  QLineEdit* text1 = nullptr;       // address
  QLineEdit* text2 = nullptr;       // value
  QPushButton* command1 = nullptr;  // "Value search..."
  QPushButton* command2 = nullptr;  // "Pause" / "Unpause"
  QPushButton* command3 = nullptr;  // "Save state"
  QPushButton* command4 = nullptr;  // "Load state"
  QTimer* timer1 = nullptr;         // refresh while shown and no game runs
  bool prepared = false;            // opened (or prepared by the value search), not closed
  // With bookmarks only: entries "$C0A2 - lives" and the list's pop-up.
  QListWidget* lstBookmarks = nullptr;
  QMenu* bookmarksMenu = nullptr;
};

// frmValueSearch: every RAM address holding a value, and a jump to one in the editor.
struct ValueSearch {
  QPointer<ModelessDialog> window;
  QGroupBox* frame = nullptr;  // "Search (value)"
  QLineEdit* text1 = nullptr;
  QRadioButton* option1 = nullptr;  // "Hexidecimal"
  QRadioButton* option2 = nullptr;  // "Decimal"
  QListWidget* list1 = nullptr;
  QMenu* resultsMenu = nullptr;  // with bookmarks only: the results' pop-up
  bool prepared = false;
};

struct MemoryTools {
  MemoryTools(Machine& machine, MemoryToolsHooks hooks, QWidget* mainWindow,
              MemoryToolsOptions options);
  MemoryTools(const MemoryTools&) = delete;
  MemoryTools& operator=(const MemoryTools&) = delete;
  ~MemoryTools();

  Machine& machine;
  MemoryToolsHooks hooks;
  QWidget* mainWindow;  // the editor opens centred on it; may be null
  MemoryToolsOptions options;
  MemoryEditor editor;
  ValueSearch search;
};

// Both dialogs are built hidden; they belong to the main window when there is one.
std::unique_ptr<MemoryTools> createMemoryTools(Machine& machine, MemoryToolsHooks hooks,
                                               QWidget* mainWindow,
                                               MemoryToolsOptions options = {});

// "&Memory editor...": shows the editor, running its opening steps unless it is prepared.
void openMemoryEditor(MemoryTools& tools);
// The opening steps without showing: view at offset 0, edit boxes "$0000" and "00",
// rows drawn, dialog fitted and centred.
void prepareMemoryEditor(MemoryTools& tools);
void redrawRows(MemoryTools& tools);
// Enter in either edit box.
void pokeFromEditBoxes(MemoryTools& tools);
// The pause caption follows the machine and the rows are redrawn. The editor's timer does
// this while no game runs; while one runs the program calls it at every frame end.
void refreshMemoryEditor(MemoryTools& tools);
void pauseFromEditor(MemoryTools& tools);
// "Save state" / "Load state": the program's operation on slot 10, the chosen slot kept.
void saveEditorState(MemoryTools& tools);
void loadEditorState(MemoryTools& tools);

// Builds frmValueSearch hidden (part of createMemoryTools).
void buildValueSearch(MemoryTools& tools);
// "Value search...".
void openValueSearch(MemoryTools& tools);
// Enter in the search box: the list holds every address whose byte equals the value.
void searchValue(MemoryTools& tools);
// Double click on a result: the editor's view and address box move to it.
void showSearchResult(MemoryTools& tools);

// Bookmarks (options.bookmarks). Entries are the bookmark file's bytes, one character per
// byte (Latin-1).

// Builds lstBookmarks and the "bookmarks" pop-up (part of the editor's building).
QListWidget* buildBookmarkList(MemoryTools& tools, QWidget* parent);
// Builds the "results" pop-up of the value search (part of its building).
void buildResultsMenu(MemoryTools& tools);
// Replaces the list: the program fills it from the game's file and empties it on close.
void setBookmarks(MemoryTools& tools, const std::vector<std::string>& entries);
std::vector<std::string> bookmarkEntries(const MemoryTools& tools);
// "add bookmark...": asks for the address (proposing the editor's address box) and the
// text; an empty answer ends the command, an address that is not one hex number up to
// FFFF is named in a message and ends it too.
void addBookmark(MemoryTools& tools);
// "edit bookmark...": the same questions proposing the selected entry's address and text;
// with both answered the entry is removed and the new one appended.
void editBookmark(MemoryTools& tools);
// "remove bookmark".
void removeBookmark(MemoryTools& tools);
// "use bookmark for memory editing": the selected entry's address goes to the address box.
void useBookmarkForEditing(MemoryTools& tools);
// Double click on a bookmark: the view starts at its address (as near as the view goes).
void showBookmark(MemoryTools& tools);
// "use address for memory editing" of the results: the result goes to the address box.
void useResultForEditing(MemoryTools& tools);
