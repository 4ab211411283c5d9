#include "features/save_states.h"

#include <array>
#include <vector>

#include "core/machine.h"
#include "features/feature_files.h"
#include "features/machine_snapshot.h"

std::string saveState(const Machine& machine, const std::string& path) {
  std::array<uint8_t, kSaveStateSize> record;
  writeSnapshot(machine, SnapshotForm::SaveState, {0, machine.rewindCounter}, record.data());
  return writeRecordFile(path, record.data(), record.size());
}

std::string loadState(Machine& machine, const std::string& path, bool* loaded) {
  if (loaded) *loaded = false;
  if (!pathExists(path)) return {};
  std::vector<uint8_t> record;
  if (std::string error = readRecordFile(path, kSaveStateSize, record); !error.empty()) {
    return error;
  }
  machine.rewindCounter = readSnapshot(machine, SnapshotForm::SaveState, record.data()).trailing;
  if (loaded) *loaded = true;
  return {};
}
