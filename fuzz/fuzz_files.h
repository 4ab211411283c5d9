#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A folder of this fuzzing process's own under the system's temporary folder, removed with
// everything in it when the process ends.
const std::string& fuzzFolder();
// Writes the bytes to a file in fuzzFolder() and returns its path.
std::string writeFuzzFile(const std::string& name, const uint8_t* data, size_t size);
