#include "core/renderer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/machine.h"
#include "core/sprite_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A line is drawn in two steps: background and sprites as colour indices into
// RendererLines::colourLine (one byte per cell), then every cell turned into its host colour,
// two cells per lookup. Indices stay valid whatever the colours do, and a byte per pixel
// keeps the per-tile and per-sprite work small.

namespace {

constexpr uint32_t rgb(uint32_t red, uint32_t green, uint32_t blue) {
  return (red << 16) | (green << 8) | blue;
}

// Colour indices in colourLine besides 0-31 (cram): the colour of the switched-off
// background layer, and a cell left as the frame holds it (left of the scroll, where the
// line's own pass does not draw).
constexpr uint8_t kLayerOffColour = 32;
constexpr uint8_t kSpriteColours = 33;  // + colour index 1-15
constexpr uint8_t kKeepCell = 0xFF;

// Pattern bytes hold one bit plane of a tile row, pixel n at mask 0x80 >> n. expand[p][b]
// has bit p of byte n set where pixel n of plane byte b is set, so ORing one lookup per
// plane gives a row's colour indices, pixel n in byte n.
struct PatternTables {
  std::array<std::array<uint64_t, 256>, 4> expand{};
};

constexpr PatternTables makePatternTables() {
  PatternTables t{};
  for (uint32_t value = 0; value < 256; ++value)
    for (uint32_t n = 0; n < 8; ++n)
      if (value & (0x80u >> n))
        for (uint32_t plane = 0; plane < 4; ++plane)
          t.expand[plane][value] |= uint64_t{1} << (8 * n + plane);
  return t;
}

constexpr PatternTables kPatterns = makePatternTables();

// For row fineY of a line within its tile and the high byte h of a name-table entry: what
// the entry's pattern row adds to low byte * 8, tile bit 8 and the row within the tile
// (counted from the bottom when the tile is upside down).
constexpr std::array<std::array<uint16_t, 256>, 8> kRowOffsets = [] {
  std::array<std::array<uint16_t, 256>, 8> offsets{};
  for (uint32_t fineY = 0; fineY < 8; ++fineY)
    for (uint32_t h = 0; h < 256; ++h)
      offsets[fineY][h] = static_cast<uint16_t>(((h & 1) << 11) | ((h & 4) ? 7 - fineY : fineY));
  return offsets;
}();

constexpr std::array<uint64_t, 2> kPaletteBits = {0, 0x1010101010101010ull};

void store64(void* p, uint64_t v) { std::memcpy(p, &v, 8); }

uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

uint16_t load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

uint64_t expandRow(const uint8_t* planes) {
  const auto& e = kPatterns.expand;
  return e[0][planes[0]] | e[1][planes[1]] | e[2][planes[2]] | e[3][planes[3]];
}

// Colour indices of pattern row `row` (tile * 8 + row within the tile), decoded again only
// when its bytes differ from those it was decoded from. Checking the bytes themselves keeps
// it right however video memory was written.
uint64_t decodedRow(RendererLines& lines, const uint8_t* vram, uint32_t row) {
  DecodedPatternRow& entry = lines.patternRows[row];
  const uint8_t* planes = vram + 4 * row;
  const uint32_t bytes = load32(planes);
  if (entry.planes != bytes) [[unlikely]] {
    entry.planes = bytes;
    entry.indices = expandRow(planes);
  }
  return entry.indices;
}

// Byte n is 1 where byte n of a row of colour indices (0-15) is not 0.
uint64_t opaqueFlags(uint64_t indices) {
  return (indices | indices >> 1 | indices >> 2 | indices >> 3) & 0x0101010101010101ull;
}

// Brings the host colours of the indices, and the two-cell table, up to date: cram, and
// the switched-off layer's colour. A changed colour touches only the pairs that hold it.
void refreshColours(Machine& machine) {
  RendererLines& lines = machine.lines;
  const uint32_t* cram = machine.vdp.cram.data();
  const uint32_t layerOff = kBackgroundColours[machine.layers.backgroundColourIndex & 15];
  // The sprite copies follow cram 16-31, so comparing cram and the layer colour is enough.
  if (std::memcmp(cram, lines.colours.data(), 32 * sizeof(uint32_t)) == 0 &&
      layerOff == lines.colours[kLayerOffColour])
    return;
  std::array<uint32_t, kLineColours> now;
  std::copy_n(cram, 32, now.begin());
  now[kLayerOffColour] = layerOff;
  std::copy_n(cram + 16, 16, now.begin() + kSpriteColours);
  for (int32_t c = 0; c < kLineColours; ++c) {
    if (now[c] == lines.colours[c]) continue;
    lines.colours[c] = now[c];
    for (int32_t other = 0; other < kLineColours; ++other) {
      lines.colourPairs[other << 8 | c] = uint64_t{lines.colours[other]} << 32 | now[c];
      lines.colourPairs[c << 8 | other] = uint64_t{now[c]} << 32 | lines.colours[other];
    }
  }
}

// Address of the pattern row a name-table entry (low, high) shows at row fineY of its tile.
uint32_t patternAddress(uint32_t low, uint32_t high, int32_t fineY) {
  return 4 * ((low << 3) + kRowOffsets[fineY][high]);
}

// Colour indices of the pattern row at `planes` as an entry with high byte `high` shows
// it: pixel n in byte n, mirrored for a tile flipped left to right.
uint64_t tileIndices(const uint8_t* planes, uint32_t high) {
  const uint64_t indices = expandRow(planes);
  return (high & 2) ? __builtin_bswap64(indices) : indices;
}

// Decodes tile j of a row at row fineY of its tiles from its name-table entry, remembering
// every byte read.
[[gnu::always_inline]] inline void decodeTile(BackgroundRowCache& row, const uint8_t* vram,
                                              const uint8_t* names, int32_t j, int32_t fineY) {
  const uint32_t low = names[2 * j];
  const uint32_t high = names[2 * j + 1];
  row.names[2 * j] = static_cast<uint8_t>(low);
  row.names[2 * j + 1] = static_cast<uint8_t>(high);
  const uint32_t address = patternAddress(low, high, fineY);
  row.patternAddresses[j] = static_cast<uint16_t>(address);
  const uint64_t indices = tileIndices(vram + address, high);
  const uint64_t hides = (high & 0x10) ? opaqueFlags(indices) : 0;
  const uint64_t cells = indices | kPaletteBits[(high >> 3) & 1];
  // The row is kept twice over, so that a scrolled line copies it in one piece.
  store64(row.hides.data() + 8 * j, hides);
  store64(row.hides.data() + 256 + 8 * j, hides);
  store64(row.cells.data() + 8 * j, cells);
  store64(row.cells.data() + 256 + 8 * j, cells);
}

// After tiles were decoded: the row's distinct pattern rows with their bytes. Rows tend to
// repeat a few tiles, so checking each distinct pattern row once makes the check on each
// line short.
void finishDecode(RendererLines& lines, BackgroundRowCache& row, const uint8_t* vram) {
  // Which pattern rows this pass has listed, by a stamp per pattern row: the table needs no
  // clearing, only a new stamp.
  if (++lines.decodeStamp == 0) {  // wrapped: old stamps could match again
    lines.distinctSeen.fill({});
    lines.decodeStamp = 1;
  }
  const uint32_t stamp = lines.decodeStamp;
  int32_t count = 0;
  row.slotTiles.fill(0);
  for (int32_t j = 0; j < 32; ++j) {
    const uint16_t address = row.patternAddresses[j];
    DistinctPatternRow& seen = lines.distinctSeen[address >> 2];
    if (seen.stamp != stamp) {
      seen.stamp = stamp;
      seen.slot = static_cast<uint8_t>(count);
      row.distinctAddresses[count] = address;
      row.distinctBytes[count] = load32(vram + address);
      ++count;
    }
    row.slotTiles[seen.slot] |= 1u << j;
  }
  // The check reads two at a time: an odd count repeats the first.
  row.distinctCount = (count + 1) & ~1;
  for (int32_t slot = count; slot < row.distinctCount; ++slot) {
    row.distinctAddresses[slot] = row.distinctAddresses[0];
    row.distinctBytes[slot] = row.distinctBytes[0];
    row.slotTiles[slot] = row.slotTiles[0];
  }
}

// Tiles (bit j for tile j) whose name-table entry or pattern bytes differ from those the
// row was decoded from; namesHold tells whether every name-table entry is as it was.
uint32_t changedTiles(const BackgroundRowCache& row, const uint8_t* vram, const uint8_t* names,
                      bool& namesHold) {
  // Tiles whose pattern row changed, through the distinct pattern rows.
  uint32_t tiles = 0;
  const uint16_t* addresses = row.distinctAddresses.data();
  const uint32_t* bytes = row.distinctBytes.data();
  for (int32_t slot = 0; slot < row.distinctCount; ++slot)
    if (load32(vram + addresses[slot]) != bytes[slot]) tiles |= row.slotTiles[slot];
      // Tiles whose entry changed: bit j where byte 2j or 2j + 1 differs.
#if defined(__SSE2__)
  uint64_t same = 0;
  for (int32_t block = 0; block < 4; ++block) {
    const auto load = [block](const uint8_t* p) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * block));
    };
    const int equal = _mm_movemask_epi8(_mm_cmpeq_epi8(load(names), load(row.names.data())));
    same |= uint64_t{static_cast<uint16_t>(equal)} << (16 * block);
  }
  namesHold = same == ~uint64_t{0};
  if (namesHold) return tiles;
  // Bit 2j: a byte of entry j differs; then bit 2j moved to bit j.
  uint64_t differ = ~(same & (same >> 1)) & 0x5555555555555555ull;
  differ = (differ | differ >> 1) & 0x3333333333333333ull;
  differ = (differ | differ >> 2) & 0x0F0F0F0F0F0F0F0Full;
  differ = (differ | differ >> 4) & 0x00FF00FF00FF00FFull;
  differ = (differ | differ >> 8) & 0x0000FFFF0000FFFFull;
  tiles |= static_cast<uint32_t>(differ | differ >> 16);
#else
  namesHold = std::memcmp(row.names.data(), names, 64) == 0;
  if (namesHold) return tiles;
  for (int32_t j = 0; j < 32; ++j)
    if (names[2 * j] != row.names[2 * j] || names[2 * j + 1] != row.names[2 * j + 1])
      tiles |= 1u << j;
#endif
  return tiles;
}

// The way whose tag is `tag` among a pattern row's tags, or -1.
int32_t findRow(const uint16_t* tags, uint32_t tag) {
#if defined(__SSE2__)
  static_assert(kRowCacheWays == 32);
  const __m128i key = _mm_set1_epi16(static_cast<short>(tag));
  const auto match = [&](int32_t at) {
    const __m128i ways = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tags + at));
    return static_cast<uint64_t>(
        static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi16(ways, key))));
  };
  const uint64_t hits = match(0) | match(8) << 16 | match(16) << 32 | match(24) << 48;
  return hits == 0 ? -1 : std::countr_zero(hits) / 2;
#else
  for (int32_t way = 0; way < kRowCacheWays; ++way)
    if (tags[way] == tag) return way;
  return -1;
#endif
}

// The cached row for this name row and pattern row, decoded again where any byte it was
// decoded from has changed. Rows are kept per pattern row by name-row address, the least
// recently used giving way. Colours play no part: the row holds indices.
const BackgroundRowCache& cachedRow(const Vdp& vdp, RendererLines& lines, int32_t nameRowAddress,
                                    int32_t fineY) {
  uint16_t* const tags = lines.rowTags[fineY].data();
  BackgroundRowCache* const rows = lines.rowCache.data() + fineY * kRowCacheWays;
  const uint8_t* const vram = vdp.vram.data();
  const uint8_t* const names = vram + nameRowAddress;
  // Name rows start at multiples of 64, so bit 0 of a tag is free to tell it from an empty way.
  const uint32_t tag = static_cast<uint32_t>(nameRowAddress) | 1;
  int32_t way = findRow(tags, tag);
  if (way < 0) {
    way = 0;
    for (int32_t other = 1; other < kRowCacheWays; ++other)
      if (rows[other].lastLookup < rows[way].lastLookup) way = other;
    // Even the least recently used row served within about a frame: more rows take turns
    // than there are ways, and evicting the oldest would miss on every row. Newcomers take
    // turns in one way instead, so that the others keep serving.
    constexpr uint64_t kAboutAFrame = 512;  // more lookups than one frame makes
    const uint64_t lastLookup = rows[way].lastLookup;
    if (lastLookup != 0 && lastLookup + kAboutAFrame > lines.rowLookups)
      way = lines.lastFilled[fineY];
    lines.lastFilled[fineY] = static_cast<uint8_t>(way);
    tags[way] = static_cast<uint16_t>(tag);
    BackgroundRowCache& row = rows[way];
    row.lastLookup = ++lines.rowLookups;
    for (int32_t j = 0; j < 32; ++j) decodeTile(row, vram, names, j, fineY);
    finishDecode(lines, row, vram);
    return row;
  }
  BackgroundRowCache& row = rows[way];
  row.lastLookup = ++lines.rowLookups;
  bool namesHold = false;
  if (const uint32_t tiles = changedTiles(row, vram, names, namesHold); tiles != 0) {
    for (uint32_t t = tiles; t != 0; t &= t - 1)
      decodeTile(row, vram, names, std::countr_zero(t), fineY);
    if (namesHold) {
      // The pattern addresses held: only their bytes are read again.
      for (int32_t slot = 0; slot < row.distinctCount; ++slot)
        row.distinctBytes[slot] = load32(vram + row.distinctAddresses[slot]);
    } else {
      finishDecode(lines, row, vram);
    }
  }
  return row;
}

// Copies kCount cells of a row from cell start on (the row is kept twice over, so no wrap).
template <size_t kCount>
void copyCells(uint8_t* to, const std::array<uint8_t, 512>& row, int32_t start) {
  std::memcpy(to, row.data() + start, kCount);
}

// Tiles k = first..last-1 in the colour of the switched-off background layer; their
// priority flags only where a sprite may read them (withPriority).
void drawSolidTiles(const uint8_t* vram, const uint8_t* names, int32_t startColumn, int32_t fineY,
                    int32_t first, int32_t last, uint8_t* cells, uint8_t* priority,
                    bool withPriority) {
  for (int32_t k = first; k < last; ++k) {
    store64(cells + 8 * k, 0x0101010101010101ull * kLayerOffColour);
    if (!withPriority) continue;
    const int32_t column = ((startColumn + k) & 31) * 2;
    const uint32_t high = names[column + 1];
    store64(priority + 8 * k,
            (high & 0x10)
                ? opaqueFlags(tileIndices(vram + patternAddress(names[column], high, fineY), high))
                : 0);
  }
}

// 33 tiles from cell fineX on: the last ones run past column 255 into the next row.
// Tiles 24 to 32 take their rows from rightY, which differs from y only under the
// right-hand scroll lock. Returns fineX; cells left of it are marked to keep.
int32_t drawBackground(Machine& machine, int32_t line, bool scrollLocks, bool spritesFollow) {
  Vdp& vdp = machine.vdp;
  const auto& reg = vdp.registers;
  const int32_t nameBase = (reg[2] & 0x0E) << 10;

  int32_t y = line + reg[9];
  if (y > 223) y -= 224;

  int32_t fineX = 0;
  int32_t startColumn = 0;
  if (!(scrollLocks && (reg[0] & 0x40) && line < 16) && reg[8] != 0) {
    fineX = reg[8] & 7;
    startColumn = 32 - (reg[8] >> 3);
  }
  const int32_t rightY = (scrollLocks && (reg[0] & 0x80)) ? line : y;
  const auto rowAddress = [nameBase](int32_t v) { return nameBase + (v >> 3) * 64; };

  RendererLines& lines = machine.lines;
  // Cells 0-7 marked to keep; the tiles overwrite them from fineX on.
  store64(lines.colourLine.data(), 0x0101010101010101ull * kKeepCell);
  uint8_t* cells = lines.colourLine.data() + fineX;
  uint8_t* priority = lines.priorityLine.data() + fineX;

  if (!machine.layers.backgroundLayerEnabled) {
    const uint8_t* vram = vdp.vram.data();
    const uint8_t* leftNames = vram + rowAddress(y);
    drawSolidTiles(vram, leftNames, startColumn, y & 7, 0, 24, cells, priority, spritesFollow);
    drawSolidTiles(vram, vram + rowAddress(rightY), startColumn, rightY & 7, 24, 33, cells,
                   priority, spritesFollow);
    if (!spritesFollow)
      drawSolidTiles(vram, leftNames, startColumn, y & 7, 0, 1, cells, priority, true);
    return fineX;
  }

  // Cell 8k of the line is cell 8 * (startColumn + k) of the unscrolled row.
  const int32_t start = (startColumn * 8) & 255;
  // With no sprites to read them, this line's priority flags matter only where a later
  // line's pass does not overwrite them: below that line's fineX, so cells 0 to 6. The
  // first tile covers all of those that this line writes.
  const BackgroundRowCache& left = cachedRow(vdp, lines, rowAddress(y), y & 7);
  if (!spritesFollow) copyCells<8>(priority, left.hides, start);
  if (rightY == y) {
    copyCells<264>(cells, left.cells, start);
    if (spritesFollow) copyCells<264>(priority, left.hides, start);
    return fineX;
  }
  copyCells<192>(cells, left.cells, start);
  if (spritesFollow) copyCells<192>(priority, left.hides, start);
  // Done with the left row before the lookup that may replace it.
  const BackgroundRowCache& right = cachedRow(vdp, lines, rowAddress(rightY), rightY & 7);
  const int32_t rightStart = (start + 192) & 255;
  copyCells<72>(cells + 192, right.cells, rightStart);
  if (spritesFollow) copyCells<72>(priority + 192, right.hides, rightStart);
  return fineX;
}

// The line's cells in host colours: the 264 cells from fineX on two at a time, and those
// left of fineX only where a sprite was drawn.
void putLine(Machine& machine, int32_t line, int32_t fineX) {
  const RendererLines& lines = machine.lines;
  const uint8_t* cells = lines.colourLine.data();
  uint32_t* out = machine.frame.pixels.data() + line * kScreenWidth;
  for (int32_t x = 0; x < fineX; ++x)
    if (cells[x] != kKeepCell) out[x] = lines.colours[cells[x]];
  const uint64_t* pairs = lines.colourPairs.data();
  for (int32_t x = fineX; x < fineX + 264; x += 8) {
    store64(out + x, pairs[load16(cells + x)]);
    store64(out + x + 2, pairs[load16(cells + x + 2)]);
    store64(out + x + 4, pairs[load16(cells + x + 4)]);
    store64(out + x + 6, pairs[load16(cells + x + 6)]);
  }
}

// Where sprite pixels go on the current line.
struct SpriteTarget {
  uint8_t* cells;  // colourLine
  const uint8_t* priority;
  bool collisions;
  bool collided;
};

// colour: kSpriteColours + the pixel's colour index, or 0 where the pixel is clear.
void drawSpritePixel(SpriteTarget& t, int32_t x, uint32_t colour) {
  if (colour == 0 || t.priority[x]) return;
  if (t.collisions) {
    if (t.cells[x] > kSpriteColours && t.cells[x] != kKeepCell) {
      t.collided = true;  // the earlier sprite stays in front
      return;
    }
  }
  t.cells[x] = static_cast<uint8_t>(colour);
}

// A sprite row pixel by pixel, for rows that run past either edge; returns whether it met
// an earlier sprite. Zoomed, pattern pixel n covers x + 2n and x + 2n + 1, and a doubled
// pixel starting at 255 puts its second half at 256, the first cell of the next row.
[[gnu::noinline]] bool drawSpriteRow(RendererLines& lines, uint64_t colours, int32_t x, bool zoomed,
                                     bool collisions) {
  SpriteTarget t{lines.colourLine.data(), lines.priorityLine.data(), collisions, false};
  const int32_t width = zoomed ? 2 : 1;
  for (int32_t n = 0; n < 8 && x + width * n < kScreenWidth; ++n) {
    const uint32_t colour = (colours >> (8 * n)) & 0xFF;
    const int32_t px = x + width * n;
    if (px >= 0) drawSpritePixel(t, px, colour);
    if (zoomed && px + 1 >= 0) drawSpritePixel(t, px + 1, colour);
  }
  return t.collided;
}

#if defined(__SSE2__)
// 16 cells from x on (x + 16 <= the end of the line buffers). Zoomed, pixel n of the
// pattern row covers bytes 2n and 2n + 1, else byte n (bytes 8-15 then draw nothing).
// Pixels of one sprite never overlap each other, so the tests run on all of them at once;
// cells where an earlier sprite stands are gathered in `hits` rather than tested here.
template <bool kZoomed, bool kCollisions>
[[gnu::always_inline]] inline void drawSpriteSpan(RendererLines& lines, size_t x, uint64_t row,
                                                  __m128i& hits) {
  uint8_t* const cells = lines.colourLine.data() + x;
  __m128i colours = _mm_cvtsi64_si128(static_cast<long long>(row));
  if constexpr (kZoomed) colours = _mm_unpacklo_epi8(colours, colours);
  const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells));
  // Priority flags are 0 or 1, so 64 * flag is above every sprite colour where one is set.
  const __m128i hidden = _mm_slli_epi16(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(lines.priorityLine.data() + x)), 6);
  __m128i draw = _mm_cmpgt_epi8(colours, hidden);
  if constexpr (kCollisions) {
    // Signed bytes: sprite cells are above kSpriteColours, a kept cell (FFh) is below zero.
    const __m128i taken = _mm_cmpgt_epi8(under, _mm_set1_epi8(kSpriteColours));
    hits = _mm_or_si128(hits, _mm_and_si128(draw, taken));
    draw = _mm_andnot_si128(taken, draw);  // the earlier sprite stays in front
  }
  const __m128i merged = _mm_xor_si128(under, _mm_and_si128(draw, _mm_xor_si128(under, colours)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cells), merged);
}
#endif

// Makes pattern row `row` again for sprites, from its decoded colour indices.
[[gnu::noinline]] void makeSpriteRow(RendererLines& lines, const uint8_t* vram, size_t row) {
  const uint64_t indices = decodedRow(lines, vram, static_cast<uint32_t>(row));
  lines.sprites.planes[row] = load32(vram + 4 * row);
  lines.sprites.colours[row] = indices + opaqueFlags(indices) * kSpriteColours;
}

// Draws the rows of the visible sprites, lowest entry first; returns whether two sprites
// met. One loop for each size and collision rule, so that neither is chosen per sprite.
template <bool kZoomed, bool kCollisions>
[[gnu::noinline]] bool drawSpriteRows(Machine& machine, int32_t line, uint64_t visible) {
  const auto& reg = machine.vdp.registers;
  RendererLines& lines = machine.lines;
  const uint8_t* const vram = machine.vdp.vram.data();
  const uint8_t* const table = vram + ((reg[5] & 0x7E) << 7);  // x and tile of entry i at 128 + 2i
  const size_t lineLess1 = static_cast<size_t>(line - 1);
  const size_t xShift = (reg[0] & 0x08) ? 8 : 0;
  const size_t tileHigh = (reg[6] & 0x04) ? 0x100 : 0;
  const size_t tileMask = (reg[1] & 0x02) ? 0x1FE : 0x1FF;
  bool collided = false;
#if defined(__SSE2__)
  // Spans start at x <= kLastX; rows starting further right, or left of 0, go pixel by pixel.
  constexpr size_t kLastX = kScreenWidth - (kZoomed ? 16 : 8);
  __m128i hits = _mm_setzero_si128();
#endif
  for (; visible != 0; visible &= visible - 1) {
    const size_t i = static_cast<uint32_t>(std::countr_zero(visible));
    // The scan has kept only sprites with y = Y + 1 <= line, or Y = 0xFF (y = 0).
    const size_t row = ((lineLess1 - table[i]) & 0xFF) >> (kZoomed ? 1 : 0);
    const size_t x = table[128 + 2 * i] - xShift;  // wraps when left of 0
    const size_t tile = (table[129 + 2 * i] | tileHigh) & tileMask;
    const size_t patternRow = tile * 8 + row;
    if (load32(vram + 4 * patternRow) != lines.sprites.planes[patternRow]) [[unlikely]]
      makeSpriteRow(lines, vram, patternRow);
    const uint64_t colours = lines.sprites.colours[patternRow];
#if defined(__SSE2__)
    if (x <= kLastX) [[likely]] {
      drawSpriteSpan<kZoomed, kCollisions>(lines, x, colours, hits);
      continue;
    }
#endif
    collided |= drawSpriteRow(lines, colours, static_cast<int32_t>(x), kZoomed, kCollisions);
  }
#if defined(__SSE2__)
  collided |= _mm_movemask_epi8(hits) != 0;
#endif
  return collided;
}

// The scan of one line: from the scans of all lines while the table holds.
SpriteScan scanSprites(SpriteLines& sprites, const uint8_t* ys, int32_t line, int32_t height) {
  if (line >= kSpriteListLines) return scanSpriteTable(ys, line, height);
  if (height != sprites.height || std::memcmp(ys, sprites.ys.data(), 64) != 0) {
    // Changed since the last line that looked: maybe again before the next one.
    std::memcpy(sprites.ys.data(), ys, 64);
    sprites.height = height;
    sprites.made = false;
    return scanSpriteTable(ys, line, height);
  }
  if (!sprites.made) {
    scanSpriteTableByLine(ys, height, sprites.scans);
    sprites.made = true;
  }
  return sprites.scans[line];
}

// The sprite entries drawn on this line, as a bit mask; sets the overflow flag when the
// eight-per-line limit cuts the list.
uint64_t findSprites(Machine& machine, int32_t line) {
  Vdp& vdp = machine.vdp;
  const auto& reg = vdp.registers;
  const uint8_t* const ys = vdp.vram.data() + ((reg[5] & 0x7E) << 7);
  const int32_t height = ((reg[1] & 0x02) ? 16 : 8) << (reg[1] & 0x01);
  const SpriteScan scan = scanSprites(machine.lines.sprites, ys, line, height);
  uint64_t visible = scan.drawable;
  if (machine.layers.limitSprites && std::popcount(scan.onLine) >= 8) {
    uint64_t rest = scan.onLine;
    for (int found = 0; found < 7; ++found) rest &= rest - 1;
    const int eighth = std::countr_zero(rest);
    // The entry after the eighth sprite is where the count runs out.
    if (eighth < 63) {
      vdp.status |= 0x40;
      visible &= (uint64_t{2} << eighth) - 1;
    }
  }
  return visible;
}

void drawSprites(Machine& machine, int32_t line, uint64_t visible) {
  const bool zoomed = machine.vdp.registers[1] & 0x01;
  const auto draw = machine.rules->spriteCollision
                        ? (zoomed ? drawSpriteRows<true, true> : drawSpriteRows<false, true>)
                        : (zoomed ? drawSpriteRows<true, false> : drawSpriteRows<false, false>);
  if (draw(machine, line, visible)) machine.vdp.status |= 0x20;
}

bool displayShows(const Machine& machine) {
  const auto& reg = machine.vdp.registers;
  if (!(reg[1] & 0x40)) return false;
  if (machine.rules->displayNeedsRegister2Bit0 && !machine.isGameGear) return reg[2] & 0x01;
  return true;
}

void blankLeftColumns(Machine& machine, int32_t line) {
  const auto& reg = machine.vdp.registers;
  if (!(reg[0] & 0x20)) return;
  if (machine.rules->blankLeftColumnsNeedsBackgroundLayer && !machine.layers.backgroundLayerEnabled)
    return;
  const uint32_t backdrop = machine.vdp.cram[16 + (reg[7] & 0x0F)];
  uint32_t* out = machine.frame.pixels.data() + line * kScreenWidth;
  const uint64_t two = uint64_t{backdrop} << 32 | backdrop;
  store64(out, two);
  store64(out + 2, two);
  store64(out + 4, two);
  store64(out + 6, two);
  out[8] = backdrop;
}

}  // namespace

const std::array<uint32_t, 16> kBackgroundColours = {
    rgb(0, 0, 0),       rgb(128, 0, 0),   rgb(0, 128, 0),   rgb(128, 128, 0),
    rgb(0, 0, 128),     rgb(128, 0, 128), rgb(0, 128, 128), rgb(192, 192, 192),
    rgb(128, 128, 128), rgb(255, 0, 0),   rgb(0, 255, 0),   rgb(255, 255, 0),
    rgb(0, 0, 255),     rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 255, 255)};

void resetRendererLines(RendererLines& lines) {
  lines.priorityLine.fill(0);
  lines.colourLine.fill(0);
  lines.colours.fill(0);
  lines.colourPairs.fill(0);
  lines.rowLookups = 0;
  lines.lastFilled.fill(0);
  for (auto& tags : lines.rowTags) tags.fill(0);
  for (BackgroundRowCache& row : lines.rowCache) row.lastLookup = 0;
  lines.sprites.height = 0;
  lines.sprites.made = false;
}

void renderLine(Machine& machine, int32_t line) {
  if (displayShows(machine)) {
    refreshColours(machine);
    const uint64_t sprites = machine.layers.spriteLayerEnabled ? findSprites(machine, line) : 0;
    const bool gameGearPass = machine.isGameGear && machine.rules->gameGearRenderPath;
    const int32_t fineX = drawBackground(machine, line, !gameGearPass, sprites != 0);
    if (sprites != 0) drawSprites(machine, line, sprites);
    putLine(machine, line, fineX);
  }
  if (!machine.isGameGear || machine.rules->blankLeftColumnsOnGameGear)
    blankLeftColumns(machine, line);
}

namespace {

// Zeroes count cells from p on, count a multiple of 4. Stores of 16 bytes rather than a
// memset, which for large sizes goes byte by byte in a string instruction.
void clearCells(uint32_t* p, int32_t count) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (int32_t i = 0; i < count; i += 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 4), zero);
  }
#else
  std::memset(p, 0, static_cast<size_t>(count) * sizeof(uint32_t));
#endif
}

}  // namespace

void clearGgBorder(FrameBuffer& frame) {
  uint32_t* pixels = frame.pixels.data();
  constexpr int kTop = 24;
  constexpr int kBottom = 168;  // first row below the window
  constexpr int kLeft = 48;
  constexpr int kRight = 208;  // first column right of the window
  clearCells(pixels, kTop * kScreenWidth);
  clearCells(pixels + kBottom * kScreenWidth, (kScreenHeight + 1 - kBottom) * kScreenWidth);
  for (int y = kTop; y < kBottom; ++y) {
    uint32_t* row = pixels + y * kScreenWidth;
    clearCells(row, kLeft);
    clearCells(row + kRight, kScreenWidth - kRight);
  }
}
