#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Every text the time features show the user (the program puts them in "Morvell" boxes).

// A file that could not be opened, read, written, cut or deleted; reason is the system's.
std::string cannotReadMessage(const std::string& path, const std::string& reason);
std::string cannotWriteMessage(const std::string& path, const std::string& reason);
std::string cannotDeleteMessage(const std::string& path, const std::string& reason);
// A state, snapshot or movie file shorter than its record.
std::string damagedFileMessage(const std::string& path, size_t size, size_t needed);
// A movie cannot be cut back to a point before its own header.
std::string rewindBeforeMovieMessage(const std::string& moviePath);
// At the end of a movie's playback: "Time played: 12.5 seconds."
std::string timePlayedMessage(int32_t seconds, int32_t milliseconds);
