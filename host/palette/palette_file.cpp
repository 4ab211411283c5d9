/*
 * Turns a palette file of 64 three-byte entries into 64 packed colours, and builds the default
 * palette bytes. readPaletteFile checks the path, reads at most 193 bytes and hands them to
 * coloursFromPaletteBytes, which does the packing. colours is written only on the Read result.
 */
#include "host/palette/palette_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

std::array<uint32_t, 64> coloursFromPaletteBytes(const std::vector<uint8_t>& bytes) {
  std::array<uint8_t, kPaletteFileBytes> buffer{};
  // Bytes past 193 are dropped. A shorter input leaves the rest of the zeroed buffer, so the
  // entries it lacks come out as 0.
  std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), buffer.size()), buffer.begin());
  std::array<uint32_t, 64> colours{};
  for (size_t i = 0; i < colours.size(); ++i) {
    const uint8_t* entry = buffer.data() + 3 * i;
    colours[i] = entry[0] | uint32_t{entry[1]} << 8 | uint32_t{entry[2]} << 16;
  }
  return colours;
}

std::vector<uint8_t> defaultPaletteBytes() {
  std::vector<uint8_t> bytes;
  bytes.reserve(192);
  for (int i = 0; i < 64; ++i) {
    // Entry i holds the three 2-bit fields of i: i = 45 (0b101101) gives blue 2 * 85 = 170, green
    // 3 * 85 = 255 and red 1 * 85 = 85.
    bytes.push_back(static_cast<uint8_t>(((i >> 4) & 3) * 85));  // blue
    bytes.push_back(static_cast<uint8_t>(((i >> 2) & 3) * 85));  // green
    bytes.push_back(static_cast<uint8_t>((i & 3) * 85));         // red
  }
  return bytes;
}

PaletteStatus readPaletteFile(const std::string& path, std::array<uint32_t, 64>& colours,
                              std::string& why) {
  std::error_code status;
  if (!std::filesystem::exists(path, status)) return PaletteStatus::Missing;
  if (!std::filesystem::is_regular_file(path, status)) {
    why = "it is not a regular file";
    return PaletteStatus::Unreadable;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    why = "the file cannot be opened";
    return PaletteStatus::Unreadable;
  }
  std::vector<uint8_t> bytes(kPaletteFileBytes);
  file.read(reinterpret_cast<char*>(bytes.data()), kPaletteFileBytes);
  // A short file sets only eof and fail, not bad, so it goes on to the size check below.
  if (file.bad()) {
    why = "the file cannot be read";
    return PaletteStatus::Unreadable;
  }
  bytes.resize(static_cast<size_t>(file.gcount()));
  if (bytes.size() < kPaletteEntryBytes) {
    why = "it holds " + std::to_string(bytes.size()) + " bytes, but its 64 colours take " +
          std::to_string(kPaletteEntryBytes);
    return PaletteStatus::Unreadable;
  }
  colours = coloursFromPaletteBytes(bytes);
  return PaletteStatus::Read;
}
