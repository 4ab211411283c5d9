#include "features/input_movie.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/frame_loop.h"
#include "core/machine.h"
#include "features/feature_files.h"
#include "features/feature_messages.h"
#include "features/machine_snapshot.h"

namespace {

std::string systemReason() { return std::strerror(errno); }

bool isPauseRecord(uint32_t record) { return (record & kPauseRecordTagMask) == kPauseRecordTag; }

// Cuts a movie that ends in part of a record back to its last whole record. Cutting never
// needs room on the disk, so it works on the full disk that left the part behind.
std::string cutToWholeRecords(const std::string& path, size_t headerSize) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return cannotReadMessage(path, systemReason());
  const int64_t size = static_cast<int64_t>(info.st_size);
  const int64_t header = static_cast<int64_t>(headerSize);
  if (size <= header) return {};
  const int64_t whole = header + (size - header) / kMovieRecordSize * kMovieRecordSize;
  return whole == size ? std::string() : truncateFile(path, whole);
}

// Appends one record while recording; a failure is kept for the frame end, which ends the
// recording.
void appendRecord(MovieFile& movie, uint32_t value) {
  if (!movie.file || !movie.writeError.empty()) return;
  const uint8_t record[kMovieRecordSize] = {
      static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
      static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  if (std::fwrite(record, 1, sizeof record, movie.file) != sizeof record) {
    movie.writeError = cannotWriteMessage(movie.path, systemReason());
    return;
  }
  movie.length += kMovieRecordSize;
  movie.unflushed = true;
}

// Playing: reads the record after the one just used into nextRecord.
void readAhead(MovieFile& movie) {
  uint8_t record[kMovieRecordSize];
  const size_t got = movie.file ? std::fread(record, 1, sizeof record, movie.file) : 0;
  movie.bytesLeft -= static_cast<int64_t>(got);
  movie.hasNextRecord = got == sizeof record;
  movie.partialTail = got > 0 && got < sizeof record;
  if (movie.hasNextRecord) {
    movie.nextRecord = static_cast<uint32_t>(record[0]) | static_cast<uint32_t>(record[1]) << 8 |
                       static_cast<uint32_t>(record[2]) << 16 |
                       static_cast<uint32_t>(record[3]) << 24;
  }
}

// Playing: the record just used was the last whole one. A part of a record after it ends
// playback only at the read that finds it, as a read always has.
void endIfNothingFollows(MovieFile& movie) {
  if (!movie.hasNextRecord && !movie.partialTail) movie.playbackEnded = true;
}

// Playing: delivers the pause presses recorded for this point, those whose frame end has
// come (or passed, which only a damaged movie makes happen).
void deliverDuePauses(Machine& machine, MovieFile& movie) {
  while (!movie.playbackEnded && movie.hasNextRecord && isPauseRecord(movie.nextRecord) &&
         static_cast<int32_t>(movie.nextRecord & ~kPauseRecordTagMask) <=
             machine.framesSinceMovieRecord) {
    deliverPauseNmi(machine);
    machine.framesSinceMovieRecord = 0;
    readAhead(movie);
    endIfNothingFollows(movie);
  }
}

void closeFile(MovieFile& movie) {
  if (movie.file) std::fclose(movie.file);
  movie.file = nullptr;
  movie.unflushed = false;
  movie.playbackEnded = false;
  movie.writeError.clear();
  movie.hasNextRecord = false;
  movie.partialTail = false;
}

// Opens the file for appending and takes its length; the movie is recording afterwards.
std::string openForRecords(Machine& machine, MovieFile& movie, const std::string& path,
                           size_t headerSize) {
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) return cannotWriteMessage(path, systemReason());
  if (std::fseek(file, 0, SEEK_END) != 0) {
    const std::string reason = systemReason();
    std::fclose(file);
    return cannotWriteMessage(path, reason);
  }
  movie.file = file;
  movie.path = path;
  movie.headerSize = headerSize;
  movie.length = std::ftell(file);
  movie.unflushed = false;
  movie.writeError.clear();
  machine.movieRecording = -1;
  return {};
}

}  // namespace

std::string startMovieRecording(Machine& machine, MovieFile& movie, const std::string& path,
                                SnapshotForm form) {
  if (machine.movieRecording || machine.moviePlaying) return {};
  machine.framesSinceMovieRecord = 0;
  std::vector<uint8_t> header(snapshotSize(form));
  writeSnapshot(machine, form, {0, 0}, header.data());
  // The new header replaces the slot's old movie in one step, so a failure keeps the old one.
  if (std::string error = writeRecordFile(path, header.data(), header.size()); !error.empty()) {
    return error;
  }
  return openForRecords(machine, movie, path, header.size());
}

std::string resumeMovieRecording(Machine& machine, MovieFile& movie, const std::string& path,
                                 SnapshotForm form) {
  if (machine.movieRecording || machine.moviePlaying || !pathExists(path)) return {};
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return cannotReadMessage(path, systemReason());
  // Records after a damaged header would make a movie that can never be played.
  const size_t headerSize = snapshotSize(form);
  if (static_cast<size_t>(info.st_size) < headerSize) {
    return damagedFileMessage(path, static_cast<size_t>(info.st_size), headerSize);
  }
  // Records appended after part of one would all be read shifted.
  if (std::string error = cutToWholeRecords(path, headerSize); !error.empty()) return error;
  return openForRecords(machine, movie, path, headerSize);
}

std::string stopMovieRecording(Machine& machine, MovieFile& movie) {
  if (!machine.movieRecording) return {};
  std::string error = flushMovie(machine, movie);
  if (!machine.movieRecording) return error;  // the flush failed and ended the recording
  machine.movieRecording = 0;
  if (movie.file && std::fclose(movie.file) != 0) {
    error = cannotWriteMessage(movie.path, systemReason());
    movie.file = nullptr;
    cutToWholeRecords(movie.path, movie.headerSize);
  }
  movie.file = nullptr;
  closeFile(movie);
  return error;
}

std::string startMoviePlayback(Machine& machine, MovieFile& movie, const std::string& path,
                               bool* started, SnapshotForm form) {
  if (started) *started = false;
  if (machine.movieRecording || machine.moviePlaying || !pathExists(path)) return {};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return cannotReadMessage(path, systemReason());
  std::vector<uint8_t> header(snapshotSize(form));
  const size_t got = std::fread(header.data(), 1, header.size(), file);
  if (std::ferror(file)) {
    const std::string reason = systemReason();
    std::fclose(file);
    return cannotReadMessage(path, reason);
  }
  if (got < header.size()) {
    std::fclose(file);
    return damagedFileMessage(path, got, header.size());
  }
  std::fseek(file, 0, SEEK_END);
  const int64_t length = std::ftell(file);
  std::fseek(file, static_cast<long>(header.size()), SEEK_SET);
  readSnapshot(machine, form, header.data());  // rewindCounter kept
  movie.file = file;
  movie.path = path;
  movie.headerSize = header.size();
  movie.bytesLeft = length - static_cast<int64_t>(header.size());
  movie.playbackEnded = false;
  machine.moviePlaying = -1;
  machine.paused = 0;
  readAhead(movie);
  // A press recorded at the frame end the recording started at is due now.
  deliverDuePauses(machine, movie);
  if (started) *started = true;
  return {};
}

bool closeMoviePlayback(Machine& machine, MovieFile& movie) {
  if (!machine.moviePlaying) return false;
  machine.moviePlaying = 0;
  closeFile(movie);
  return true;
}

void recordOrReplayPortValue(Machine& machine, MovieFile& movie, int32_t& value) {
  if (machine.movieRecording) {
    if (!movie.file || !movie.writeError.empty()) return;
    appendRecord(movie, static_cast<uint32_t>(value) & 0xFF);
    machine.framesSinceMovieRecord = 0;
    return;
  }
  if (!machine.moviePlaying || movie.playbackEnded || !movie.file) return;
  // A press still waiting here missed its frame end (a damaged movie): it is dropped, since
  // an interrupt cannot come in the middle of an instruction.
  while (movie.hasNextRecord && isPauseRecord(movie.nextRecord)) readAhead(movie);
  if (!movie.hasNextRecord) {
    movie.playbackEnded = true;  // the live byte stays
    return;
  }
  // A record is a byte; anything wider in a damaged file must not reach the CPU.
  value = static_cast<int32_t>(movie.nextRecord & 0xFF);
  machine.framesSinceMovieRecord = 0;
  readAhead(movie);
  endIfNothingFollows(movie);
}

void pressPauseButton(Machine& machine, MovieFile& movie) {
  if (machine.moviePlaying) return;
  if (machine.movieRecording) {
    appendRecord(movie, kPauseRecordTag | static_cast<uint32_t>(machine.framesSinceMovieRecord));
    machine.framesSinceMovieRecord = 0;
  }
  deliverPauseNmi(machine);
}

std::string movieFrameEnd(Machine& machine, MovieFile& movie) {
  if (machine.moviePlaying) {
    deliverDuePauses(machine, movie);
    return {};
  }
  return flushMovie(machine, movie);
}

std::string flushMovie(Machine& machine, MovieFile& movie) {
  if (!machine.movieRecording || !movie.file) return {};
  std::string error = movie.writeError;
  if (error.empty() && movie.unflushed && std::fflush(movie.file) != 0) {
    error = cannotWriteMessage(movie.path, systemReason());
  }
  movie.unflushed = false;
  if (error.empty()) return {};
  // Ending here keeps the records that reached the file in order; a record the disk took
  // only part of goes too.
  machine.movieRecording = 0;
  closeFile(movie);
  cutToWholeRecords(movie.path, movie.headerSize);
  return error;
}

std::string cutMovie(Machine& machine, MovieFile& movie, int64_t length) {
  if (!machine.movieRecording || !movie.file) return {};
  std::fflush(movie.file);
  std::fclose(movie.file);
  movie.file = nullptr;
  std::string error = truncateFile(movie.path, length);
  if (error.empty()) error = openForRecords(machine, movie, movie.path, movie.headerSize);
  if (error.empty()) return {};
  // A movie that keeps records from after the snapshot would no longer match the game.
  machine.movieRecording = 0;
  closeFile(movie);
  return error;
}
