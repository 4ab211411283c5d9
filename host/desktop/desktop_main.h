#pragma once
#include <memory>

#include "host/desktop/desktop_program.h"

struct Machine;
struct Dialogs;

// How a program's main() starts it; everything else comes from its description.
struct DesktopMain {
  const char* summary;          // one sentence for --help
  const char* gameTypes;        // the files it opens, for --help; empty: none named
  const char* desktopId;        // the desktop entry it is started from ("" outside an install)
  bool joysticks = true;        // opens the host's joysticks
  bool commandLineGame = true;  // the whole command line names a game to load
  // The program's own record (may be null).
  std::shared_ptr<void> (*makeState)(Machine& machine) = nullptr;
  // Readies the console before any window exists (Halberd's palette); false ends the program
  // with status 1 once it has told the user why.
  bool (*prepare)(Machine& machine, const QString& shippedFolder, const Dialogs& dialogs) = nullptr;
};

// The whole life of a desktop program: --help and --version, the application, the console,
// the windows, the command line's game, the event loop, and the ending.
int runDesktopProgram(int argc, char** argv, const DesktopProgram& program,
                      const DesktopMain& main);
