#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where the time features keep their files: absolute folder paths ending in '/', filled by
// the program from its working folders.
struct FeatureFolders {
  std::string saveStates;
  std::string movies;
  std::string rewinds;
};

// The per-game file names: "<game>.vs<slot>", "<game>.vm<slot>", "<game>.rw<movie slot>-<n>".
std::string saveStatePath(const FeatureFolders& folders, const std::string& gameName, int slot);
std::string moviePath(const FeatureFolders& folders, const std::string& gameName, int movieSlot);
std::string rewindPath(const FeatureFolders& folders, const std::string& gameName, int movieSlot,
                       int32_t number);
// True for a name "<game>.rw<digits>-<digits>" of exactly this game.
bool isRewindFileOf(const std::string& fileName, const std::string& gameName);

bool pathExists(const std::string& path);

// The whole-file operations below return an empty text on success, else the message for the
// user, naming the path and the system's reason.

// Reads the first `size` bytes; a shorter file is refused with the damaged-file message.
std::string readRecordFile(const std::string& path, size_t size, std::vector<uint8_t>& bytes);
// Replaces the file's contents as one step: written beside it and renamed over it, so a
// failed write (disk full, no permission) leaves the earlier contents in place.
std::string writeRecordFile(const std::string& path, const uint8_t* bytes, size_t size);
// Cuts the existing file to `length` bytes.
std::string truncateFile(const std::string& path, int64_t length);
