/*
 * Builds the texts shown to the user by the time features. Each message names the path or the
 * counts it is given. Example: damagedFileMessage(path, 100, 200) says the file holds 100 bytes
 * where 200 are needed.
 */
#include "features/feature_messages.h"

std::string cannotReadMessage(const std::string& path, const std::string& reason) {
  return "The file " + path + " could not be read: " + reason + ".";
}

std::string cannotWriteMessage(const std::string& path, const std::string& reason) {
  return "The file " + path + " could not be written: " + reason + ".";
}

std::string cannotDeleteMessage(const std::string& path, const std::string& reason) {
  return "The file " + path + " could not be deleted: " + reason + ".";
}

std::string damagedFileMessage(const std::string& path, size_t size, size_t needed) {
  return "The file " + path + " is damaged: it holds " + std::to_string(size) + " bytes where " +
         std::to_string(needed) + " are needed. Nothing was loaded.";
}

std::string rewindBeforeMovieMessage(const std::string& moviePath) {
  return "Rewinding further would go back past the start of the movie being recorded (" +
         moviePath + "). Stop the recording to rewind further.";
}

std::string timePlayedMessage(int32_t seconds, int32_t milliseconds) {
  return "Time played: " + std::to_string(seconds) + "." + std::to_string(milliseconds) +
         " seconds.";
}
