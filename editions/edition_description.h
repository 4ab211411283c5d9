#pragma once
#include <initializer_list>

#include "core/console_rules.h"
#include "features/file_layouts.h"

// What a program is, as plain data every front end reads: the desktop programs for their
// captions, folders and features, the headless runner for the console rules and the files it
// writes and reads. Behaviour that is a program's own stays in its folder.
struct EditionDescription {
  const char* name;         // captions, message titles, the per-user data folder
  const char* commandName;  // the executable, and the headless runner's --edition value
  const char* versionText;
  Edition coreEdition;
  // Working folders below the data folder, created at start-up (parents first).
  std::initializer_list<const char*> workingFolders;
  const char* temporaryFolder;  // where archives are extracted; empty: no archives
  const char* screenshotFolder;
  FileLayouts files;
  const char* paletteFile;  // colours from this file in the shipped folder; empty: none
  bool memoryBookmarks;     // the memory editor keeps bookmarks per game
  const char* iconName;     // the icon theme's name of the program's icon, also its windows'
};
