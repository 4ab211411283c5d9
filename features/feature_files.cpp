/*
 * Builds the per-game paths of save states, movies and rewind snapshots, recognises a game's
 * rewind files by name, and reads, writes and cuts whole files for the time features. Each file
 * operation returns an empty text on success, else a user message built from the path and the
 * system's errno text. A write goes to a hidden ".part" file in the same folder, which is renamed
 * over the target only after it is complete and closed.
 */
#include "features/feature_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "features/feature_messages.h"

namespace {

// Reads errno as it stands, so callers must take it before fclose, close or unlink can change it.
std::string systemReason() { return std::strerror(errno); }

bool allDigits(const std::string& text, size_t from, size_t to) {
  // An empty range is refused, so "Sonic.rw-5" and "Sonic.rw2-" are not rewind files.
  if (from >= to) return false;
  for (size_t k = from; k < to; ++k) {
    if (text[k] < '0' || text[k] > '9') return false;
  }
  return true;
}

// Writes everything, carrying on after short writes and interruptions.
bool writeAll(int descriptor, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    // write may take fewer bytes than asked; the loop moves on by what it took, and EINTR retries
    // without advancing.
    const ssize_t written = ::write(descriptor, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

std::string saveStatePath(const FeatureFolders& folders, const std::string& gameName, int slot) {
  return folders.saveStates + gameName + ".vs" + std::to_string(slot);
}

std::string moviePath(const FeatureFolders& folders, const std::string& gameName, int movieSlot) {
  return folders.movies + gameName + ".vm" + std::to_string(movieSlot);
}

std::string rewindPath(const FeatureFolders& folders, const std::string& gameName, int movieSlot,
                       int32_t number) {
  return folders.rewinds + gameName + ".rw" + std::to_string(movieSlot) + "-" +
         std::to_string(number);
}

// Example with gameName "Sonic": "Sonic.rw2-15" is accepted, while "Sonic.rw2-15x" and
// "Sonic2.rw2-15" are not.
bool isRewindFileOf(const std::string& fileName, const std::string& gameName) {
  const std::string prefix = gameName + ".rw";
  if (fileName.compare(0, prefix.size(), prefix) != 0) return false;
  const size_t dash = fileName.find('-', prefix.size());
  if (dash == std::string::npos) return false;
  return allDigits(fileName, prefix.size(), dash) && allDigits(fileName, dash + 1, fileName.size());
}

bool pathExists(const std::string& path) {
  struct stat info {};
  // lstat does not follow a symbolic link, so a link whose target is gone still counts as
  // existing.
  return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

std::string readRecordFile(const std::string& path, size_t size, std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return cannotReadMessage(path, systemReason());
  bytes.resize(size);
  const size_t got = std::fread(bytes.data(), 1, size, file);
  // The error flag and its reason are taken before fclose; a short read without an error means the
  // file is too small.
  const bool failed = std::ferror(file) != 0;
  const std::string reason = failed ? systemReason() : std::string();
  std::fclose(file);
  if (failed) return cannotReadMessage(path, reason);
  if (got < size) return damagedFileMessage(path, got, size);
  return {};
}

std::string writeRecordFile(const std::string& path, const uint8_t* bytes, size_t size) {
  // A hidden name beside the target: the same file system, so the rename is one step.
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // Example: "/data/states/Sonic.vs1" is written first as "/data/states/.Sonic.vs1.part".
  const std::string temporary = path.substr(0, nameStart) + "." + path.substr(nameStart) + ".part";
  const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) return cannotWriteMessage(path, systemReason());
  if (!writeAll(descriptor, bytes, size)) {
    const std::string reason = systemReason();
    ::close(descriptor);
    ::unlink(temporary.c_str());
    return cannotWriteMessage(path, reason);
  }
  // close can report a delayed write error, so the rename waits for it; on any failure the
  // temporary is removed and the target stays untouched.
  if (::close(descriptor) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = systemReason();
    ::unlink(temporary.c_str());
    return cannotWriteMessage(path, reason);
  }
  return {};
}

std::string truncateFile(const std::string& path, int64_t length) {
  if (::truncate(path.c_str(), static_cast<off_t>(length)) != 0) {
    return cannotWriteMessage(path, systemReason());
  }
  return {};
}
