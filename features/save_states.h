#pragma once
#include <string>

#include "features/machine_snapshot.h"

struct Machine;

// Save states: the machine at a frame boundary in one file per game and slot. Both return
// an empty text on success, else the message for the user; on failure the machine and the
// file already on disk are as they were.

// Writes the record with lead 0 and trailing rewindCounter. `form` is SaveState or, for
// Brannock+, BareSaveState.
std::string saveState(const Machine& machine, const std::string& path,
                      SnapshotForm form = SnapshotForm::SaveState);
// Reads the record if the file exists (a missing file does nothing and is no error);
// rewindCounter takes the trailing value, and a bare state, which has none, leaves it
// alone. `loaded` tells whether the machine changed.
std::string loadState(Machine& machine, const std::string& path, bool* loaded = nullptr,
                      SnapshotForm form = SnapshotForm::SaveState);
