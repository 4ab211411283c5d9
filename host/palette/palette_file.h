#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// sms.pal: 64 entries of three bytes, blue, green and red, entry i for the Master System
// colour byte i (00BBGGRR). Byte 192 is read but never used.
constexpr int kPaletteFileBytes = 193;
constexpr int kPaletteEntryBytes = 192;
constexpr char kPaletteFileName[] = "sms.pal";

// Entry i becomes b0 + 256 b1 + 65536 b2 (0x00RRGGBB). Only the first 193 bytes count; what
// a short file lacks reads as zero, so its missing colours are black.
std::array<uint32_t, 64> coloursFromPaletteBytes(const std::vector<uint8_t>& bytes);

// The palette the build places beside the program: each 2-bit channel v as v * 85, so the
// levels are 0, 85, 170 and 255.
std::vector<uint8_t> defaultPaletteBytes();

enum class PaletteStatus { Read, Missing, Unreadable };

// Reads a palette file into colours (left alone unless the file was read). A file shorter
// than the 64 entries would leave colours black without a word: it is Unreadable too. `why`
// tells what went wrong for Unreadable.
PaletteStatus readPaletteFile(const std::string& path, std::array<uint32_t, 64>& colours,
                              std::string& why);
