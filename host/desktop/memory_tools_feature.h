#pragma once
#include <memory>

#include "host/desktop/feature_seam.h"
#include "tools/memory_tools.h"

class QAction;

// The memory editor and value search as the program carries them.
struct MemoryToolsFeature {
  std::unique_ptr<MemoryTools> tools;  // made at start-up, once the main window exists
  QAction* menuEntry = nullptr;        // "&Memory editor...", always available
};

// "&Memory editor..." above "&Exit"; the editor's state buttons run the program's save
// and load of the state slot.
DesktopFeature memoryToolsFeature();
