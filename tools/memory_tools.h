#pragma once
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

struct Machine;
class ModelessDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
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
};

// frmValueSearch: every RAM address holding a value, and a jump to one in the editor.
struct ValueSearch {
  QPointer<ModelessDialog> window;
  QGroupBox* frame = nullptr;  // "Search (value)"
  QLineEdit* text1 = nullptr;
  QRadioButton* option1 = nullptr;  // "Hexidecimal"
  QRadioButton* option2 = nullptr;  // "Decimal"
  QListWidget* list1 = nullptr;
  bool prepared = false;
};

struct MemoryTools {
  MemoryTools(Machine& machine, MemoryToolsHooks hooks, QWidget* mainWindow);
  MemoryTools(const MemoryTools&) = delete;
  MemoryTools& operator=(const MemoryTools&) = delete;
  ~MemoryTools();

  Machine& machine;
  MemoryToolsHooks hooks;
  QWidget* mainWindow;  // the editor opens centred on it; may be null
  MemoryEditor editor;
  ValueSearch search;
};

// Both dialogs are built hidden; they belong to the main window when there is one.
std::unique_ptr<MemoryTools> createMemoryTools(Machine& machine, MemoryToolsHooks hooks,
                                               QWidget* mainWindow);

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
