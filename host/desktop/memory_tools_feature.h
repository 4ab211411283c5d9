#pragma once
#include <memory>

#include "host/desktop/feature_seam.h"
#include "tools/memory_tools.h"

class QAction;

// The memory editor and value search as a program carries them, with per-game bookmarks
// where the program's edition keeps them.
struct MemoryToolsFeature {
  std::unique_ptr<MemoryTools> tools;  // made at start-up, once the main window exists
  QAction* menuEntry = nullptr;        // "&Memory editor..." where the feature adds it
  // The program's save and load of machine.stateSlot, for the editor's state buttons.
  void (*saveState)(DesktopApp& app) = nullptr;
  void (*loadState)(DesktopApp& app) = nullptr;
  bool gameMenuEntry = false;  // "&Memory editor..." above "&Exit" in the "&Game" menu
};

DesktopFeature memoryToolsFeature(void (*saveState)(DesktopApp&), void (*loadState)(DesktopApp&),
                                  bool gameMenuEntry);
// Opens the editor, reading the game's bookmarks first where the program keeps them.
void openMemoryTools(DesktopApp& app);
MemoryTools* memoryToolsOf(DesktopApp& app);
