#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes 8-bit unsigned mono PCM as a WAV file.
bool writeWav(const std::string& path, const std::vector<uint8_t>& samples, int sampleRate);
