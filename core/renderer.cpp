#include "core/renderer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/machine.h"
#include "core/sprite_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t rgb(uint32_t red, uint32_t green, uint32_t blue) {
  return (red << 16) | (green << 8) | blue;
}

// Pattern bytes hold one bit plane of a tile row, pixel n at mask 0x80 >> n. The tables
// turn plane byte p into eight packed 4-bit fields (pixel n in bits 4n..4n+3) holding bit p
// of each colour index, so ORing one lookup per plane gives a row's colour indices.
struct PatternTables {
  std::array<std::array<std::array<uint32_t, 256>, 4>, 2> expand{};  // [mirrored][plane]
  std::array<std::array<uint64_t, 256>, 4> expandZoomed{};           // [plane], each pixel doubled
  std::array<uint64_t, 256> opaqueBytes{};                       // byte n = 1 where pixel n is set
  std::array<std::array<uint64_t, 2>, 256> opaqueBytesZoomed{};  // pixels 0-7, 8-15
  std::array<uint16_t, 256> opaquePair{};  // byte of two fields: 1 in byte n if field n != 0
  std::array<uint16_t, 256> pairUse{};     // byte of two fields: bit f set for each field f
};

constexpr PatternTables makePatternTables() {
  PatternTables t{};
  for (uint32_t value = 0; value < 256; ++value) {
    for (uint32_t n = 0; n < 8; ++n) {
      for (uint32_t plane = 0; plane < 4; ++plane) {
        if (value & (0x80u >> n)) {
          t.expand[0][plane][value] |= 1u << (4 * n + plane);
          t.expandZoomed[plane][value] |= uint64_t{0x11} << (8 * n + plane);
        }
        if (value & (1u << n)) t.expand[1][plane][value] |= 1u << (4 * n + plane);
      }
      if (value & (0x80u >> n)) {
        t.opaqueBytes[value] |= uint64_t{1} << (8 * n);
        t.opaqueBytesZoomed[value][n / 4] |= uint64_t{0x0101} << (16 * (n % 4));
      }
    }
    t.opaquePair[value] =
        static_cast<uint16_t>(((value & 0x0F) ? 0x0001 : 0) | ((value & 0xF0) ? 0x0100 : 0));
    t.pairUse[value] = static_cast<uint16_t>((1u << (value & 15)) | (1u << (value >> 4)));
  }
  return t;
}

constexpr PatternTables kPatterns = makePatternTables();

void store64(void* p, uint64_t v) { std::memcpy(p, &v, 8); }

using PlaneTables = std::array<std::array<uint32_t, 256>, 4>;

uint32_t patternRow(const uint8_t* row, const PlaneTables& expand) {
  return expand[0][row[0]] | expand[1][row[1]] | expand[2][row[2]] | expand[3][row[3]];
}

// Brings the two-pixel colour table up to date with cram; a palette change touches only
// the 31 entries that hold the changed colour.
void refreshColourPairs(const Vdp& vdp, RendererLines& lines) {
  if (std::memcmp(vdp.cram.data(), lines.colourPairsSource.data(), 32 * sizeof(uint32_t)) == 0)
    return;
  ++lines.colourVersion;
  for (int c = 0; c < 32; ++c) {
    const uint32_t colour = vdp.cram[c];
    if (colour == lines.colourPairsSource[c]) continue;
    lines.colourPairsSource[c] = colour;
    uint64_t* pairs = lines.colourPairs.data() + (c >> 4) * 256;
    const int index = c & 15;
    for (int other = 0; other < 16; ++other) {
      uint64_t& low = pairs[other << 4 | index];
      low = (low & 0xFFFFFFFF00000000ull) | colour;
      uint64_t& high = pairs[index << 4 | other];
      high = (high & 0xFFFFFFFFull) | uint64_t{colour} << 32;
    }
  }
}

// What the high byte of a name-table entry selects: the plane tables (mirrored or not),
// the palette, and the pattern row. patternXor holds tile bit 8 (pattern offset 0x2000)
// and, for an upside-down tile, 28, which turns the offset of row r into that of row 7 - r.
struct TileForm {
  const PlaneTables* expand;
  uint32_t patternXor;
  uint32_t paletteOffset;  // into the colour pairs
};

constexpr std::array<TileForm, 256> kTileForms = [] {
  std::array<TileForm, 256> forms{};
  for (uint32_t h = 0; h < 256; ++h)
    forms[h] = {&kPatterns.expand[(h >> 1) & 1], ((h & 1) << 13) | ((h & 4) ? 28u : 0u),
                (h & 8) ? 256u : 0u};
  return forms;
}();

uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Priority flags of one tile row: byte n is 1 where pixel n has a non-zero colour index.
uint64_t opaqueFlags(uint32_t indices) {
  const auto& opaque = kPatterns.opaquePair;
  return uint64_t{opaque[indices & 0xFF]} | uint64_t{opaque[(indices >> 8) & 0xFF]} << 16 |
         uint64_t{opaque[(indices >> 16) & 0xFF]} << 32 | uint64_t{opaque[indices >> 24]} << 48;
}

// Host colours of count / 2 pixel pairs from their indices into the colour pairs.
void lookUpPairs(uint32_t* out, const uint16_t* pairIndices, const uint64_t* pairs, int32_t count) {
#if defined(__SSE2__)
  // Two pairs per 16-byte store.
  const auto two = [pairs](uint16_t low, uint16_t high) {
    const __m128d half =
        _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pairs + low)));
    return _mm_castpd_si128(_mm_loadh_pd(half, reinterpret_cast<const double*>(pairs + high)));
  };
  for (int32_t i = 0; i < count; i += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i),
                     two(pairIndices[i], pairIndices[i + 1]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 4),
                     two(pairIndices[i + 2], pairIndices[i + 3]));
  }
#else
  for (int32_t i = 0; i < count; i += 4) {
    store64(out + 2 * i, pairs[pairIndices[i]]);
    store64(out + 2 * i + 2, pairs[pairIndices[i + 1]]);
    store64(out + 2 * i + 4, pairs[pairIndices[i + 2]]);
    store64(out + 2 * i + 6, pairs[pairIndices[i + 3]]);
  }
#endif
}

// Host colours of a cached row from its colour indices and the current colours.
void colourRowCache(BackgroundRowCache& row, const RendererLines& lines) {
  lookUpPairs(row.pixels.data(), row.pairIndices.data(), lines.colourPairs.data(), 128);
  row.colours = lines.colourPairsSource;
  row.colourVersion = lines.colourVersion;
}

// Decodes tile j of a row at pattern row offset rowOffset (4 * fineY) from its name-table
// entry, remembering every byte read; with kPixels, in the current colours as well (without,
// the caller colours the whole row afterwards).
template <bool kPixels>
[[gnu::always_inline]] inline void decodeTile(BackgroundRowCache& row, const uint8_t* vram,
                                              const uint8_t* names, int32_t j, uint32_t rowOffset,
                                              const uint64_t* pairs) {
  const uint32_t low = names[2 * j];
  const uint32_t high = names[2 * j + 1];
  row.names[2 * j] = static_cast<uint8_t>(low);
  row.names[2 * j + 1] = static_cast<uint8_t>(high);
  const TileForm& form = kTileForms[high];
  const uint32_t address = (low << 5) | (rowOffset ^ form.patternXor);
  row.patternAddresses[j] = static_cast<uint16_t>(address);
  const uint32_t indices = patternRow(vram + address, *form.expand);
  const uint32_t b0 = indices & 0xFF, b1 = (indices >> 8) & 0xFF, b2 = (indices >> 16) & 0xFF,
                 b3 = indices >> 24;
  const uint32_t palette = form.paletteOffset;
  uint16_t* pairIndices = row.pairIndices.data() + 4 * j;
#if defined(__SSE2__)
  // The four index bytes widened to 16 bits, the palette added, in one store.
  const __m128i wide =
      _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(indices)), _mm_setzero_si128());
  _mm_storel_epi64(reinterpret_cast<__m128i*>(pairIndices),
                   _mm_or_si128(wide, _mm_set1_epi16(static_cast<short>(palette))));
#else
  pairIndices[0] = static_cast<uint16_t>(palette | b0);
  pairIndices[1] = static_cast<uint16_t>(palette | b1);
  pairIndices[2] = static_cast<uint16_t>(palette | b2);
  pairIndices[3] = static_cast<uint16_t>(palette | b3);
#endif
  const auto& use = kPatterns.pairUse;
  row.tileUse[j] = uint32_t(use[b0] | use[b1] | use[b2] | use[b3]) << (palette >> 4);
  if constexpr (kPixels) {
    const uint64_t* colours = pairs + palette;
    uint32_t* out = row.pixels.data() + 8 * j;
    store64(out, colours[b0]);
    store64(out + 2, colours[b1]);
    store64(out + 4, colours[b2]);
    store64(out + 6, colours[b3]);
  }
  store64(row.hides.data() + 8 * j, (high & 0x10) ? opaqueFlags(indices) : 0);
}

// After tiles were decoded: the colours the row uses, and its distinct pattern rows with
// their bytes. Rows tend to repeat a few tiles, so checking each distinct pattern row once
// makes the check on each line short.
void finishDecode(BackgroundRowCache& row, const uint8_t* vram) {
  uint32_t use = 0;
  for (const uint32_t tileUse : row.tileUse) use |= tileUse;
  row.colourUse = use;
  // Addresses seen so far by a small hash of their tile number: a clash only lists an
  // address twice, which costs a second read in the check but is as exact.
  std::array<uint16_t, 64> seen;
  std::array<uint8_t, 64> seenSlot;
  seen.fill(0xFFFF);  // pattern addresses are below 0x4000
  int32_t count = 0;
  row.slotTiles.fill(0);
  for (int32_t j = 0; j < 32; ++j) {
    const uint16_t address = row.patternAddresses[j];
    const uint32_t hash = ((address >> 5) ^ (address >> 11)) & 63;
    if (seen[hash] != address) {
      seen[hash] = address;
      seenSlot[hash] = static_cast<uint8_t>(count);
      row.distinctAddresses[count] = address;
      row.distinctBytes[count] = load32(vram + address);
      ++count;
    }
    row.slotTiles[seenSlot[hash]] |= 1u << j;
  }
  // The check reads two at a time: an odd count repeats the first.
  row.distinctCount = (count + 1) & ~1;
  for (int32_t slot = count; slot < row.distinctCount; ++slot) {
    row.distinctAddresses[slot] = row.distinctAddresses[0];
    row.distinctBytes[slot] = row.distinctBytes[0];
    row.slotTiles[slot] = row.slotTiles[0];
  }
}

// After only pattern bytes changed (the names, and so the pattern addresses, held): the
// distinct pattern rows stay, with their bytes read again, and the colours in use follow
// the tiles decoded again.
void refreshPatternBytes(BackgroundRowCache& row, const uint8_t* vram) {
  uint32_t use = 0;
  for (const uint32_t tileUse : row.tileUse) use |= tileUse;
  row.colourUse = use;
  for (int32_t slot = 0; slot < row.distinctCount; ++slot)
    row.distinctBytes[slot] = load32(vram + row.distinctAddresses[slot]);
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

// Whether the colours in use still equal those the pixels were coloured with.
bool coloursHold(const BackgroundRowCache& row, const RendererLines& lines) {
  for (uint32_t use = row.colourUse; use != 0; use &= use - 1) {
    const int c = std::countr_zero(use);
    if (row.colours[c] != lines.colourPairsSource[c]) return false;
  }
  return true;
}

// A value that changes, almost surely, when any colour in use changes.
uint64_t colourFingerprint(const BackgroundRowCache& row, const RendererLines& lines) {
  uint64_t print = 0;
  for (uint32_t use = row.colourUse; use != 0; use &= use - 1)
    print = (print ^ lines.colourPairsSource[std::countr_zero(use)]) * 0x9E3779B97F4A7C15ull;
  return print;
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

// A cached row, and whether its pixels hold the current colours.
struct RowUse {
  const BackgroundRowCache& row;
  bool coloured;
};

// The cached row for this name row and pattern row, decoded again where any byte it was
// decoded from has changed. Rows are kept per pattern row by name-row address, the least
// recently used giving way. Pixels whose colours changed are coloured again once the new
// colours have held from one line that took the row to the next; until then, as under
// raster colour changes, each line looks its colours up afresh.
RowUse cachedRow(const Vdp& vdp, RendererLines& lines, int32_t nameRowAddress, int32_t fineY) {
  uint16_t* const tags = lines.rowTags[fineY].data();
  BackgroundRowCache* const rows = lines.rowCache.data() + fineY * kRowCacheWays;
  const uint8_t* const vram = vdp.vram.data();
  const uint8_t* const names = vram + nameRowAddress;
  const uint64_t* const pairs = lines.colourPairs.data();
  const uint32_t rowOffset = static_cast<uint32_t>(fineY) * 4;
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
    for (int32_t j = 0; j < 32; ++j) decodeTile<true>(row, vram, names, j, rowOffset, pairs);
    finishDecode(row, vram);
    row.colours = lines.colourPairsSource;
    row.colourVersion = lines.colourVersion;
    return {row, true};
  }
  BackgroundRowCache& row = rows[way];
  row.lastLookup = ++lines.rowLookups;

  bool namesHold = false;
  if (const uint32_t tiles = changedTiles(row, vram, names, namesHold); tiles != 0) {
    const bool held = row.colourVersion == lines.colourVersion || coloursHold(row, lines);
    if (held) {
      for (uint32_t t = tiles; t != 0; t &= t - 1)
        decodeTile<true>(row, vram, names, std::countr_zero(t), rowOffset, pairs);
    } else {
      for (uint32_t t = tiles; t != 0; t &= t - 1)
        decodeTile<false>(row, vram, names, std::countr_zero(t), rowOffset, pairs);
    }
    if (namesHold) {
      refreshPatternBytes(row, vram);
    } else {
      finishDecode(row, vram);
    }
    // The new tiles are in the current colours; the rest as well only if theirs held.
    if (held) {
      row.colours = lines.colourPairsSource;
      row.colourVersion = lines.colourVersion;
    } else {
      colourRowCache(row, lines);
    }
    return {row, true};
  }
  if (row.colourVersion == lines.colourVersion) return {row, true};
  if (coloursHold(row, lines)) {
    row.colourVersion = lines.colourVersion;
    return {row, true};
  }
  const uint64_t print = colourFingerprint(row, lines);
  if (print == row.seenColours) {
    colourRowCache(row, lines);
    return {row, true};
  }
  row.seenColours = print;
  return {row, false};
}

// Copies count cells of a 256-cell unscrolled row, from cell start on, wrapping once.
template <typename Cell>
void copyWrapped(Cell* to, const Cell* row, int32_t start, int32_t count) {
  const int32_t first = std::min(count, 256 - start);
  std::memcpy(to, row + start, static_cast<size_t>(first) * sizeof(Cell));
  std::memcpy(to + first, row, static_cast<size_t>(count - first) * sizeof(Cell));
}

// Puts count cells of a row, from cell start on and wrapping once, at out: copied if the
// row's pixels hold the current colours, else looked up from its colour indices. Both
// start and count are multiples of 8.
void drawRowCells(uint32_t* out, RowUse use, const uint64_t* pairs, int32_t start, int32_t count) {
  if (use.coloured) {
    copyWrapped(out, use.row.pixels.data(), start, count);
    return;
  }
  const int32_t first = std::min(count, 256 - start);
  const uint16_t* pairIndices = use.row.pairIndices.data();
  lookUpPairs(out, pairIndices + start / 2, pairs, first / 2);
  lookUpPairs(out + first, pairIndices, pairs, (count - first) / 2);
}

// Tiles k = first..last-1 in the colour of the switched-off background layer; their
// priority flags only where a sprite may read them (withPriority).
void drawSolidTiles(const uint8_t* vram, const uint8_t* names, int32_t startColumn, int32_t fineY,
                    int32_t first, int32_t last, uint32_t* out, uint8_t* priority, uint32_t colour,
                    bool withPriority) {
  const uint64_t two = uint64_t{colour} << 32 | colour;
  const uint32_t rowOffset = static_cast<uint32_t>(fineY) * 4;
  for (int32_t k = first; k < last; ++k) {
    uint32_t* at = out + 8 * k;
    store64(at, two);
    store64(at + 2, two);
    store64(at + 4, two);
    store64(at + 6, two);
    if (!withPriority) continue;
    const int32_t column = ((startColumn + k) & 31) * 2;
    const uint32_t high = names[column + 1];
    uint64_t hides = 0;
    if (high & 0x10) {
      const TileForm& form = kTileForms[high];
      const uint32_t address = (uint32_t{names[column]} << 5) | (rowOffset ^ form.patternXor);
      hides = opaqueFlags(patternRow(vram + address, *form.expand));
    }
    store64(priority + 8 * k, hides);
  }
}

// 33 tiles from pixel fineX on: the last ones run past column 255 into the next row.
// Tiles 24 to 32 take their rows from rightY, which differs from y only under the
// right-hand scroll lock.
void drawBackground(Machine& machine, int32_t line, bool scrollLocks, bool spritesFollow) {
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

  uint32_t* out = machine.frame.pixels.data() + line * kScreenWidth + fineX;
  uint8_t* priority = machine.lines.priorityLine.data() + fineX;
  // With no sprites to read them, this line's priority flags matter only where a later
  // line's pass does not overwrite them: below that line's fineX, so cells 0 to 6. The
  // first tile covers all of those that this line writes.
  const int32_t flagCount = spritesFollow ? 264 : 8;

  if (!machine.layers.backgroundLayerEnabled) {
    const uint32_t colour = kBackgroundColours[machine.layers.backgroundColourIndex & 15];
    const uint8_t* vram = vdp.vram.data();
    drawSolidTiles(vram, vram + rowAddress(y), startColumn, y & 7, 0, 24, out, priority, colour,
                   spritesFollow);
    drawSolidTiles(vram, vram + rowAddress(rightY), startColumn, rightY & 7, 24, 33, out, priority,
                   colour, spritesFollow);
    if (!spritesFollow)
      drawSolidTiles(vram, vram + rowAddress(y), startColumn, y & 7, 0, 1, out, priority, colour,
                     true);
    return;
  }

  // Cell 8k of the line is cell 8 * (startColumn + k) of the unscrolled row.
  const int32_t start = (startColumn * 8) & 255;
  const uint64_t* pairs = machine.lines.colourPairs.data();
  const RowUse left = cachedRow(vdp, machine.lines, rowAddress(y), y & 7);
  if (rightY == y) {
    drawRowCells(out, left, pairs, start, 264);
    copyWrapped(priority, left.row.hides.data(), start, flagCount);
    return;
  }
  drawRowCells(out, left, pairs, start, 192);
  copyWrapped(priority, left.row.hides.data(), start, std::min(flagCount, 192));
  const RowUse right = cachedRow(vdp, machine.lines, rowAddress(rightY), rightY & 7);
  const int32_t rightStart = (start + 192) & 255;
  drawRowCells(out + 192, right, pairs, rightStart, 72);
  if (spritesFollow) copyWrapped(priority + 192, right.row.hides.data(), rightStart, 72);
}

// Where sprite pixels go on the current line. Everything is copied out of the machine so
// that the byte stores into the line buffers do not force reloads.
struct SpriteTarget {
  uint32_t* out;  // frame cell of pixel 0 of the line
  const uint8_t* priority;
  uint8_t* taken;           // spriteLine
  const uint32_t* colours;  // cram + 16
  const uint64_t* pairs;    // the sprite palette's colour pairs
  bool collisions;
  bool collided;
};

void drawSpritePixel(SpriteTarget& t, int32_t x, uint32_t ci) {
  if (ci == 0 || t.priority[x]) return;
  if (t.collisions) {
    if (t.taken[x]) {
      t.collided = true;  // the earlier sprite stays in front
      return;
    }
    t.taken[x] = 1;
  }
  t.out[x] = t.colours[ci];
}

#if defined(__SSE2__)
// kPixels (8 or 16) neighbouring pixels at x.. (0 <= x <= 256 - kPixels). opaque: byte n is
// 1 where pixel n is not transparent; byte b of pairBytes indexes the colour pairs for
// pixels 2b and 2b + 1. Pixels of one sprite never overlap each other, so the tests run on
// all of them at once.
template <int kPixels>
[[gnu::always_inline]] inline void drawSpriteSpan(SpriteTarget& t, int32_t x, __m128i opaque,
                                                  uint64_t pairBytes) {
  const auto loadFlags = [](const uint8_t* p) {
    if constexpr (kPixels == 16) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    } else {
      return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    }
  };
  const __m128i zero = _mm_setzero_si128();
  __m128i draw = _mm_andnot_si128(loadFlags(t.priority + x), opaque);
  if (t.collisions) {
    const __m128i taken = loadFlags(t.taken + x);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(draw, taken), zero)) != 0xFFFF)
      t.collided = true;  // the earlier sprite stays in front
    draw = _mm_andnot_si128(taken, draw);
    const __m128i nowTaken = _mm_or_si128(taken, draw);
    if constexpr (kPixels == 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(t.taken + x), nowTaken);
    } else {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(t.taken + x), nowTaken);
    }
  }
  const __m128i mask = _mm_cmpgt_epi8(draw, zero);
  const int drawn = _mm_movemask_epi8(mask);
  if (drawn == 0) return;
  const uint64_t* pairs = t.pairs;
  uint32_t* out = t.out + x;
  // Pixels 4q to 4q + 3, from pair bytes 2q and 2q + 1.
  const auto colours = [pairs, pairBytes](int q) {
    const __m128d low = _mm_castsi128_pd(_mm_loadl_epi64(
        reinterpret_cast<const __m128i*>(pairs + ((pairBytes >> (16 * q)) & 0xFF))));
    return _mm_castpd_si128(_mm_loadh_pd(
        low, reinterpret_cast<const double*>(pairs + ((pairBytes >> (16 * q + 8)) & 0xFF))));
  };
  const auto put = [out](int q, __m128i value) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * q), value);
  };
  if (drawn == (1 << kPixels) - 1) {
    for (int q = 0; q < kPixels / 4; ++q) put(q, colours(q));
    return;
  }
  // Some pixels are transparent, hidden or taken: one mask per pixel, merged with what
  // is there.
  const auto blend = [out, put](int q, __m128i value, __m128i pixelMask) {
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + 4 * q));
    put(q, _mm_or_si128(_mm_and_si128(pixelMask, value), _mm_andnot_si128(pixelMask, old)));
  };
  const __m128i words = _mm_unpacklo_epi8(mask, mask);
  blend(0, colours(0), _mm_unpacklo_epi16(words, words));
  blend(1, colours(1), _mm_unpackhi_epi16(words, words));
  if constexpr (kPixels == 16) {
    const __m128i high = _mm_unpackhi_epi8(mask, mask);
    blend(2, colours(2), _mm_unpacklo_epi16(high, high));
    blend(3, colours(3), _mm_unpackhi_epi16(high, high));
  }
}
#else
uint64_t load64(const void* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Gathers bit 0 of each of the eight bytes of `bytes` into bit n for byte n.
uint32_t byteFlagsToBits(uint64_t bytes) {
  return static_cast<uint32_t>((bytes * 0x0102040810204080ull) >> 56);
}

// Eight neighbouring pixels at x..x+7 (0 <= x <= 248), colour index of pixel n in field n,
// opaque: byte n is 1 where pixel n is not transparent. Pixels of one sprite never overlap
// each other, so the tests can run on all eight at once.
void drawSpriteSpan(SpriteTarget& t, int32_t x, uint64_t opaque, uint32_t indices) {
  uint64_t draw = opaque & ~load64(t.priority + x);
  if (t.collisions) {
    const uint64_t taken = load64(t.taken + x);
    if (draw & taken) t.collided = true;
    draw &= ~taken;
    store64(t.taken + x, taken | draw);
  }
  uint32_t* out = t.out + x;
  const uint64_t* pairs = t.pairs;
  const uint32_t bits = byteFlagsToBits(draw);
  static constexpr uint64_t kPairMask[4] = {0, 0xFFFFFFFFull, 0xFFFFFFFF00000000ull, ~0ull};
  for (int32_t pair = 0; pair < 4; ++pair) {
    const uint64_t colours = pairs[(indices >> (8 * pair)) & 0xFF];
    const uint64_t mask = kPairMask[(bits >> (2 * pair)) & 3];
    const uint64_t old = load64(out + 2 * pair);
    store64(out + 2 * pair, old ^ ((old ^ colours) & mask));
  }
}
#endif

void drawSpriteRow(SpriteTarget& t, const uint8_t* pattern, int32_t x) {
  const uint32_t p0 = pattern[0], p1 = pattern[1], p2 = pattern[2], p3 = pattern[3];
  const uint32_t opaque = p0 | p1 | p2 | p3;
  if (opaque == 0) return;
  const PlaneTables& e = kPatterns.expand[0];
  const uint32_t indices = e[0][p0] | e[1][p1] | e[2][p2] | e[3][p3];
  if (x >= 0 && x <= kScreenWidth - 8) {
#if defined(__SSE2__)
    drawSpriteSpan<8>(
        t, x, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kPatterns.opaqueBytes[opaque])),
        indices);
#else
    drawSpriteSpan(t, x, kPatterns.opaqueBytes[opaque], indices);
#endif
    return;
  }
  for (int32_t n = 0; n < 8; ++n) {
    const int32_t px = x + n;
    if (px >= 0 && px < kScreenWidth) drawSpritePixel(t, px, (indices >> (4 * n)) & 15);
  }
}

// Each pattern pixel n covers x + 2n and x + 2n + 1.
void drawZoomedSpriteRow(SpriteTarget& t, const uint8_t* pattern, int32_t x) {
  const uint32_t p0 = pattern[0], p1 = pattern[1], p2 = pattern[2], p3 = pattern[3];
  const uint32_t opaque = p0 | p1 | p2 | p3;
  if (opaque == 0) return;
  const auto& e = kPatterns.expandZoomed;
  // Byte n: pattern pixel n's colour index in both fields, so one colour pair is two
  // copies of its colour.
  const uint64_t wide = e[0][p0] | e[1][p1] | e[2][p2] | e[3][p3];
  if (x >= 0 && x <= kScreenWidth - 16) {
#if defined(__SSE2__)
    drawSpriteSpan<16>(t, x,
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                           kPatterns.opaqueBytesZoomed[opaque].data())),
                       wide);
#else
    drawSpriteSpan(t, x, kPatterns.opaqueBytesZoomed[opaque][0], static_cast<uint32_t>(wide));
    drawSpriteSpan(t, x + 8, kPatterns.opaqueBytesZoomed[opaque][1],
                   static_cast<uint32_t>(wide >> 32));
#endif
    return;
  }
  // Near the edges: a doubled pixel starting at 255 puts its second half at 256, the first
  // cell of the next row.
  for (int32_t n = 0; n < 8 && x + 2 * n < kScreenWidth; ++n) {
    const uint32_t ci = (wide >> (8 * n)) & 15;
    const int32_t px = x + 2 * n;
    if (px >= 0) drawSpritePixel(t, px, ci);
    if (px + 1 >= 0) drawSpritePixel(t, px + 1, ci);
  }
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
  Vdp& vdp = machine.vdp;
  const auto& reg = vdp.registers;
  const uint8_t* const vram = vdp.vram.data();
  const uint8_t* const ys = vram + ((reg[5] & 0x7E) << 7);
  const uint8_t* const attributes = ys + 128;  // x and tile of each entry
  const bool tall = reg[1] & 0x02;
  const bool zoomed = reg[1] & 0x01;

  SpriteTarget target{};
  target.out = machine.frame.pixels.data() + line * kScreenWidth;
  target.priority = machine.lines.priorityLine.data();
  target.taken = machine.lines.spriteLine.data();
  target.colours = vdp.cram.data() + 16;
  target.pairs = machine.lines.colourPairs.data() + 256;
  target.collisions = machine.rules->spriteCollision;
  target.collided = false;
  // spriteLine starts empty on every line; only this pass reads it.
  if (target.collisions) machine.lines.spriteLine.fill(0);

  const int32_t xShift = (reg[0] & 0x08) ? 8 : 0;
  const int32_t tileHigh = (reg[6] & 0x04) ? 0x100 : 0;
  const int32_t tileMask = tall ? 0x1FE : 0x1FF;
  // One loop per sprite size, so that the choice is not made again for every sprite.
  const auto drawRows = [&]<bool kZoomed>() {
    for (; visible != 0; visible &= visible - 1) {
      const int32_t i = std::countr_zero(visible);
      // The scan has kept only sprites with y = Y + 1 <= line, or Y = 0xFF (y = 0).
      const int32_t row = ((line - 1 - ys[i]) & 0xFF) >> (kZoomed ? 1 : 0);
      const int32_t x = attributes[2 * i] - xShift;
      const int32_t tile = (attributes[2 * i + 1] | tileHigh) & tileMask;
      const uint8_t* pattern = vram + tile * 32 + row * 4;
      if constexpr (kZoomed) {
        drawZoomedSpriteRow(target, pattern, x);
      } else {
        drawSpriteRow(target, pattern, x);
      }
    }
  };
  if (zoomed) {
    drawRows.template operator()<true>();
  } else {
    drawRows.template operator()<false>();
  }
  if (target.collided) vdp.status |= 0x20;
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
  lines.spriteLine.fill(0);
  lines.colourPairs.fill(0);
  lines.colourPairsSource.fill(0);
  lines.colourVersion = 0;
  lines.rowLookups = 0;
  lines.lastFilled.fill(0);
  for (auto& tags : lines.rowTags) tags.fill(0);
  for (BackgroundRowCache& row : lines.rowCache) row.lastLookup = 0;
  lines.sprites.height = 0;
  lines.sprites.made = false;
}

void renderLine(Machine& machine, int32_t line) {
  if (displayShows(machine)) {
    refreshColourPairs(machine.vdp, machine.lines);
    const uint64_t sprites = machine.layers.spriteLayerEnabled ? findSprites(machine, line) : 0;
    const bool gameGearPass = machine.isGameGear && machine.rules->gameGearRenderPath;
    drawBackground(machine, line, !gameGearPass, sprites != 0);
    if (sprites != 0) drawSprites(machine, line, sprites);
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
