/*
 * Saves and loads whole save-state files through the snapshot layout, with writeRecordFile and
 * readRecordFile doing the disk work for the form's exact size.
 */
#include "features/save_states.h"

#include <vector>

#include "core/machine.h"
#include "features/feature_files.h"
#include "features/machine_snapshot.h"

std::string saveState(const Machine& machine, const std::string& path, SnapshotForm form) {
  std::vector<uint8_t> record(snapshotSize(form));
  // A lead of 0 ties the state to no recording, and the trailing cell carries the counter over to
  // the next load.
  writeSnapshot(machine, form, {0, machine.rewindCounter}, record.data());
  return writeRecordFile(path, record.data(), record.size());
}

std::string loadState(Machine& machine, const std::string& path, bool* loaded, SnapshotForm form) {
  if (loaded) *loaded = false;
  if (!pathExists(path)) return {};
  std::vector<uint8_t> record;
  if (std::string error = readRecordFile(path, snapshotSize(form), record); !error.empty()) {
    return error;
  }
  const SnapshotEnds ends = readSnapshot(machine, form, record.data());
  // Bare forms read back 0 for their ends, so without this check they would reset the counter.
  if (hasEndCells(form)) machine.rewindCounter = ends.trailing;
  if (loaded) *loaded = true;
  return {};
}
