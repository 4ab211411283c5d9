#pragma once
#include <string>

#include "features/machine_snapshot.h"

// How one program names and lays out its per-game time files. Folders are relative to the
// program's data folder; an empty folder means the program has no such files.
struct FileLayouts {
  const char* saveStateFolder = "";
  const char* movieFolder = "";
  const char* rewindFolder = "";
  const char* saveStateExtension = ".vs";
  const char* movieExtension = ".vm";
  SnapshotForm saveStateForm = SnapshotForm::SaveState;
  SnapshotForm movieHeaderForm = SnapshotForm::MovieHeader;
};

// "<folder><game><extension><slot>"; folder may or may not end in '/'.
std::string perGameFilePath(const std::string& folder, const std::string& gameName,
                            const char* extension, int slot);
