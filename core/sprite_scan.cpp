#include "core/sprite_scan.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Screen y of an entry's first row: Y + 1, or from Y = 240 on a row above the top edge.
int32_t spriteTop(int32_t entry) { return entry + 1 > 240 ? entry + 1 - 256 : entry + 1; }

}  // namespace

SpriteScan scanSpriteTableByEntry(const uint8_t* yTable, int32_t line, int32_t height) {
  SpriteScan scan{0, 0};
  for (int32_t i = 0; i < 64; ++i) {
    const int32_t entry = yTable[i];
    if (entry == 0xD0) break;
    const int32_t y = spriteTop(entry);
    if (line >= y && line - y < height) {
      scan.onLine |= uint64_t{1} << i;
      if (y >= 0) scan.drawable |= uint64_t{1} << i;
    }
  }
  return scan;
}

#if defined(__SSE2__)
// Sixteen entries per step, in bytes: row = line - 1 - Y wraps to the sprite's row both for
// y = Y + 1 and for y = Y - 255 (Y >= 240), so one unsigned compare against the height
// settles it once Y < line or Y >= 240 is known.
SpriteScan scanSpriteTable(const uint8_t* yTable, int32_t line, int32_t height) {
  const __m128i lineLess1 = _mm_set1_epi8(static_cast<char>(line - 1));
  const __m128i lastRow = _mm_set1_epi8(static_cast<char>(height - 1));
  const __m128i lineSigned = _mm_set1_epi8(static_cast<char>(line ^ 0x80));
  const __m128i signBit = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i wrapStart = _mm_set1_epi8(static_cast<char>(0xF0));
  const __m128i lastY = _mm_set1_epi8(static_cast<char>(0xFF));
  const __m128i terminator = _mm_set1_epi8(static_cast<char>(0xD0));
  uint64_t onLine = 0;
  uint64_t drawable = 0;
  for (int chunk = 0; chunk < 4; ++chunk) {
    const __m128i ys = _mm_loadu_si128(reinterpret_cast<const __m128i*>(yTable + 16 * chunk));
    const __m128i row = _mm_sub_epi8(lineLess1, ys);
    const __m128i rowInside = _mm_cmpeq_epi8(_mm_min_epu8(row, lastRow), row);
    const __m128i above = _mm_cmpgt_epi8(lineSigned, _mm_xor_si128(ys, signBit));
    const __m128i wrapped = _mm_cmpeq_epi8(_mm_max_epu8(ys, wrapStart), ys);
    const __m128i negative = _mm_andnot_si128(_mm_cmpeq_epi8(ys, lastY), wrapped);
    const __m128i on = _mm_and_si128(rowInside, _mm_or_si128(above, wrapped));
    const int shift = 16 * chunk;
    uint64_t chunkOn = uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(on))} << shift;
    uint64_t chunkDrawable =
        uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_andnot_si128(negative, on)))} << shift;
    const uint32_t ends = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(ys, terminator)));
    if (ends != 0) {
      const uint64_t before = (uint64_t{1} << (shift + std::countr_zero(ends))) - 1;
      return {onLine | (chunkOn & before), drawable | (chunkDrawable & before)};
    }
    onLine |= chunkOn;
    drawable |= chunkDrawable;
  }
  return {onLine, drawable};
}
#else
SpriteScan scanSpriteTable(const uint8_t* yTable, int32_t line, int32_t height) {
  return scanSpriteTableByEntry(yTable, line, height);
}
#endif

void scanSpriteTableByLine(const uint8_t* yTable, int32_t height,
                           std::array<SpriteScan, kSpriteListLines>& scans) {
  // Each entry's bit flips on at its first line and off after its last; entries that
  // start above the top edge are on their lines but never drawn.
  std::array<uint64_t, kSpriteListLines + 1> flips{};
  uint64_t aboveTop = 0;
  for (int32_t i = 0; i < 64; ++i) {
    const int32_t entry = yTable[i];
    if (entry == 0xD0) break;
    const int32_t y = spriteTop(entry);
    const uint64_t bit = uint64_t{1} << i;
    if (y < 0) aboveTop |= bit;
    const int32_t first = std::max(y, 0);
    const int32_t end = std::min(y + height, kSpriteListLines);
    if (first >= end) continue;
    flips[first] ^= bit;
    flips[end] ^= bit;
  }
  uint64_t on = 0;
  for (int32_t line = 0; line < kSpriteListLines; ++line) {
    on ^= flips[line];
    scans[line] = {on, on & ~aboveTop};
  }
}
