#pragma once
#include <array>
#include <cstdint>

// Which of the 64 sprite-table entries concern one line, as bit masks (bit i = entry i).
// Only entries before the first Y of 0xD0 are considered.
struct SpriteScan {
  uint64_t onLine;    // the line lies within the sprite's rows, negative y included
  uint64_t drawable;  // on the line and starting at y >= 0
};

constexpr int32_t kSpriteListLines = 192;  // the drawn lines

// yTable: the 64 Y bytes of the sprite attribute table; height 8, 16 or 32.
SpriteScan scanSpriteTable(const uint8_t* yTable, int32_t line, int32_t height);
// The same, one entry at a time; the vector form above must agree with it.
SpriteScan scanSpriteTableByEntry(const uint8_t* yTable, int32_t line, int32_t height);
// The scans of all drawn lines at once, entry by entry over the lines each one covers:
// cheaper than a scan per line when the table holds for a whole frame.
void scanSpriteTableByLine(const uint8_t* yTable, int32_t height,
                           std::array<SpriteScan, kSpriteListLines>& scans);
