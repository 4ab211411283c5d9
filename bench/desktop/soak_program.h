#pragma once
#include <QString>
#include <memory>

#include "core/machine.h"

struct DesktopApp;

// What the soak needs of the program it measures; each soak binary links one program.
struct SoakProgram {
  const char* name;      // as --program names it
  const char* soakName;  // the binary
  Edition coreEdition;
  const char* zoomEntry;  // the menu entry of zoom 3; null where the picture has one size
  // The program's window, not yet shown, with its settings and folders in `folder`.
  std::unique_ptr<DesktopApp> (*makeApp)(Machine& machine, const QString& folder);
};

extern const SoakProgram kSoakProgram;
