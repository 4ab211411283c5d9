#pragma once
#include <cstdint>
#include <string>

// Writes a 0x00RRGGBB picture as an 8-bit RGB PNG (stored, uncompressed deflate blocks).
bool writePng(const std::string& path, const uint32_t* pixels, int width, int height);
