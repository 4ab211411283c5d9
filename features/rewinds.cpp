/*
 * Keeps a numbered chain of rewind snapshot files for each game and movie slot, counted by the
 * machine's rewindCounter. captureRewind writes the snapshot at the counter and then advances it,
 * and rewindOneStep reads the one just below, restores the machine from it and steps the counter
 * back. The lead cell of each snapshot holds the length of the movie being recorded, so that
 * stepping back can cut that movie to match. eraseRewinds removes every file of a game without
 * touching the counter.
 */
#include "features/rewinds.h"

#include <dirent.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/machine.h"
#include "features/feature_messages.h"
#include "features/input_movie.h"
#include "features/machine_snapshot.h"

std::string captureRewind(Machine& machine, const MovieFile& movie, const FeatureFolders& folders,
                          const std::string& gameName) {
  const std::string path = rewindPath(folders, gameName, machine.movieSlot, machine.rewindCounter);
  // A snapshot taken while no movie records notes 0, which rewindOneStep checks against the header
  // size before cutting a recording.
  const int32_t lead = machine.movieRecording ? static_cast<int32_t>(movie.length) : 0;
  std::array<uint8_t, kSaveStateSize> record;
  // The trailing cell is the value the counter will have once this capture counts: with a counter
  // of 5, file 5 is written holding 6.
  writeSnapshot(machine, SnapshotForm::RewindSnapshot, {lead, machine.rewindCounter + 1},
                record.data());
  if (std::string error = writeRecordFile(path, record.data(), record.size()); !error.empty()) {
    return error;
  }
  // The counter advances only after the file is on disk, so a failed write lets the next capture
  // reuse the same number.
  machine.rewindCounter += 1;
  return {};
}

std::string rewindOneStep(Machine& machine, MovieFile& movie, const FeatureFolders& folders,
                          const std::string& gameName, bool* stepped) {
  if (stepped) *stepped = false;
  const std::string path =
      rewindPath(folders, gameName, machine.movieSlot, machine.rewindCounter - 1);
  // Nothing changes here, and `stepped` stays false.
  if (machine.moviePlaying || !pathExists(path)) return {};
  std::vector<uint8_t> record;
  if (std::string error = readRecordFile(path, kSaveStateSize, record); !error.empty()) {
    return error;
  }
  // The lead cell is the record's first four bytes, read as a little-endian 32-bit value.
  const int32_t keptLength = static_cast<int32_t>(record[0]) | record[1] << 8 | record[2] << 16 |
                             static_cast<int32_t>(record[3]) << 24;
  // A snapshot from before this recording began (lead 0, or another movie's length) would
  // cut into the header or leave records that do not belong to the game's past.
  if (machine.movieRecording &&
      (keptLength < static_cast<int64_t>(movie.headerSize) || keptLength > movie.length)) {
    return rewindBeforeMovieMessage(movie.path);
  }
  // The machine is left unpaused after the restore, whatever it was before.
  machine.paused = -1;
  // The snapshot's trailing value is ignored, and the counter simply drops by one: from 6 to 5, so
  // the next capture overwrites file 5.
  machine.rewindCounter -= 1;
  readSnapshot(machine, SnapshotForm::RewindSnapshot, record.data());
  std::string error;
  if (machine.movieRecording) error = cutMovie(machine, movie, keptLength);
  machine.paused = 0;
  if (stepped) *stepped = true;
  return error;
}

std::string eraseRewinds(const FeatureFolders& folders, const std::string& gameName) {
  DIR* folder = ::opendir(folders.rewinds.c_str());
  if (!folder)
    return errno == ENOENT ? std::string()
                           : cannotReadMessage(folders.rewinds, std::strerror(errno));
  // Names are gathered first, so that no file is deleted while readdir is still walking the
  // folder.
  std::vector<std::string> doomed;
  while (const dirent* entry = ::readdir(folder)) {
    if (isRewindFileOf(entry->d_name, gameName)) doomed.emplace_back(entry->d_name);
  }
  ::closedir(folder);
  std::string error;
  for (const std::string& name : doomed) {
    // folders.rewinds is joined to the name directly, so it must end with a separator.
    const std::string path = folders.rewinds + name;
    // Deletion goes on after a failure, and only the first failure is reported.
    if (::unlink(path.c_str()) != 0 && error.empty()) {
      error = cannotDeleteMessage(path, std::strerror(errno));
    }
  }
  return error;
}
