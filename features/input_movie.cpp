#include "features/input_movie.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/machine.h"
#include "features/feature_files.h"
#include "features/feature_messages.h"
#include "features/machine_snapshot.h"

namespace {

std::string systemReason() { return std::strerror(errno); }

void closeFile(MovieFile& movie) {
  if (movie.file) std::fclose(movie.file);
  movie.file = nullptr;
  movie.unflushed = false;
  movie.playbackEnded = false;
  movie.writeError.clear();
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
  return openForRecords(machine, movie, path, headerSize);
}

std::string stopMovieRecording(Machine& machine, MovieFile& movie) {
  if (!machine.movieRecording) return {};
  std::string error = flushMovie(machine, movie);
  if (!machine.movieRecording) return error;  // the flush failed and ended the recording
  machine.movieRecording = 0;
  if (movie.file && std::fclose(movie.file) != 0 && error.empty()) {
    error = cannotWriteMessage(movie.path, systemReason());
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
    const uint32_t byte = static_cast<uint32_t>(value) & 0xFF;
    const uint8_t record[kMovieRecordSize] = {static_cast<uint8_t>(byte), 0, 0, 0};
    if (std::fwrite(record, 1, sizeof record, movie.file) != sizeof record) {
      movie.writeError = cannotWriteMessage(movie.path, systemReason());
      return;
    }
    movie.length += kMovieRecordSize;
    movie.unflushed = true;
    return;
  }
  if (!machine.moviePlaying || movie.playbackEnded || !movie.file) return;
  uint8_t record[kMovieRecordSize];
  const size_t got = std::fread(record, 1, sizeof record, movie.file);
  movie.bytesLeft -= static_cast<int64_t>(got);
  if (got == sizeof record) {
    // A record is a byte; anything wider in a damaged file must not reach the CPU.
    value = record[0];
  }
  if (got < sizeof record || movie.bytesLeft <= 0) movie.playbackEnded = true;
}

std::string flushMovie(Machine& machine, MovieFile& movie) {
  if (!machine.movieRecording || !movie.file) return {};
  std::string error = movie.writeError;
  if (error.empty() && movie.unflushed && std::fflush(movie.file) != 0) {
    error = cannotWriteMessage(movie.path, systemReason());
  }
  movie.unflushed = false;
  if (error.empty()) return {};
  // Ending here keeps the records that reached the file whole and in order.
  machine.movieRecording = 0;
  closeFile(movie);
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
