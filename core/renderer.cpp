#include "core/renderer.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/machine.h"
#include "core/sprite_scan.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// A line is drawn in two steps: background and sprites as colour indices into
// RendererLines::colourLine (one byte per cell), then every cell turned into its host colour
// (by byte shuffles where the processor has AVX2, else two cells per table lookup). Indices stay
// valid whatever the colours do, and a byte per pixel keeps the per-tile and per-sprite work small.

// Rows of colour indices are handled eight bytes to a word, pixel n in byte n.
static_assert(std::endian::native == std::endian::little);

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
// A priority flag where the background hides sprites (else 0): above every sprite colour.
constexpr uint8_t kHides = 0x40;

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

uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

uint16_t load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

#if defined(__SSE2__)
__m128i loadBytes(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
void storeBytes(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// Whether the n bytes at a and b (n a multiple of 16) are equal.
[[gnu::always_inline]] inline bool sameBytesBySse2(const void* a, const void* b, size_t n) {
  const auto* const from = static_cast<const uint8_t*>(a);
  const auto* const to = static_cast<const uint8_t*>(b);
  __m128i same = _mm_set1_epi8(-1);
#pragma GCC unroll 8
  for (size_t i = 0; i < n; i += 16)
    same = _mm_and_si128(same, _mm_cmpeq_epi8(loadBytes(from + i), loadBytes(to + i)));
  return _mm_movemask_epi8(same) == 0xFFFF;
}
#endif

// Whether the n bytes at a and b are equal, by vectors unless the path is the plain one.
[[gnu::always_inline]] inline bool sameBytes(const void* a, const void* b, size_t n,
                                             RendererPath path) {
#if defined(__SSE2__)
  if (path != RendererPath::Plain) return sameBytesBySse2(a, b, n);
#else
  (void)path;
#endif
  return std::memcmp(a, b, n) == 0;
}

uint64_t expandRow(const uint8_t* planes) {
  const auto& e = kPatterns.expand;
  return e[0][planes[0]] | e[1][planes[1]] | e[2][planes[2]] | e[3][planes[3]];
}

// Colour indices of pattern row `row` (tile * 8 + row within the tile), decoded again only
// when its bytes differ from those it was decoded from. Checking the bytes themselves keeps
// it right however video memory was written.
[[gnu::always_inline]] inline uint64_t decodedRow(RendererLines& lines, const uint8_t* vram,
                                                  uint32_t row) {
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

#if defined(__x86_64__)
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i loadVector(const void* p) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

// Where the eight words at a and b are equal.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i equal(const uint32_t* a,
                                                                 const uint32_t* b) {
  return _mm256_cmpeq_epi32(loadVector(a), loadVector(b));
}

[[gnu::target("avx2")]] bool coloursHoldByVectors(const uint32_t* cram, const uint32_t* colours) {
  const __m256i same = _mm256_and_si256(
      _mm256_and_si256(equal(cram, colours), equal(cram + 8, colours + 8)),
      _mm256_and_si256(equal(cram + 16, colours + 16), equal(cram + 24, colours + 24)));
  return _mm256_movemask_epi8(same) == -1;
}
#endif

// Whether the 32 cram colours are those last seen.
bool coloursHold(const uint32_t* cram, const uint32_t* colours, RendererPath path) {
#if defined(__x86_64__)
  if (path == RendererPath::Avx2) return coloursHoldByVectors(cram, colours);
#endif
  return sameBytes(cram, colours, 32 * sizeof(uint32_t), path);
}

// The colours of the indices from cram and the switched-off layer's colour, noting which
// changed.
[[gnu::noinline]] void takeColours(RendererLines& lines, const uint32_t* cram, uint32_t layerOff) {
  std::array<uint32_t, kLineColours> now;
  std::copy_n(cram, 32, now.begin());
  now[kLayerOffColour] = layerOff;
  std::copy_n(cram + 16, 16, now.begin() + kSpriteColours);
  for (int32_t c = 0; c < kLineColours; ++c) {
    if (now[c] == lines.colours[c]) continue;
    lines.colours[c] = now[c];
    lines.pairsBehind |= uint64_t{1} << c;
    if (c < 32) {
      for (int32_t plane = 0; plane < 3; ++plane)
        lines.colourPlanes[plane][c] = static_cast<uint8_t>(now[c] >> (8 * plane));
      const uint32_t bit = 1u << c;
      lines.colourTopBytes =
          (now[c] >> 24) != 0 ? lines.colourTopBytes | bit : lines.colourTopBytes & ~bit;
    }
  }
}

// Brings the host colours of the indices and their shuffle planes up to date: cram, and the
// switched-off layer's colour. The two-cell table only notes what changed.
void refreshColours(Machine& machine) {
  RendererLines& lines = machine.lines;
  const uint32_t* cram = machine.vdp.cram.data();
  const uint32_t layerOff = kBackgroundColours[machine.layers.backgroundColourIndex & 15];
  // The sprite copies follow cram 16-31, so comparing cram and the layer colour is enough.
  if (layerOff == lines.colours[kLayerOffColour] &&
      coloursHold(cram, lines.colours.data(), lines.path))
    return;
  takeColours(lines, cram, layerOff);
}

// Brings the two-cell table up to date with the colours, only when a line needs it: lines
// on the shuffles never do.
void refreshColourPairs(RendererLines& lines) {
  for (uint64_t behind = lines.pairsBehind; behind != 0; behind &= behind - 1) {
    const int32_t c = std::countr_zero(behind);
    const uint32_t colour = lines.colours[c];
    for (int32_t other = 0; other < kLineColours; ++other) {
      lines.colourPairs[other << 8 | c] = uint64_t{lines.colours[other]} << 32 | colour;
      lines.colourPairs[c << 8 | other] = uint64_t{colour} << 32 | lines.colours[other];
    }
  }
  lines.pairsBehind = 0;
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
// every byte read. The pattern row's indices come from the kept pattern rows: tiles repeat.
[[gnu::always_inline]] inline void decodeTile(RendererLines& lines, BackgroundRowCache& row,
                                              const uint8_t* vram, const uint8_t* names, int32_t j,
                                              int32_t fineY) {
  const uint32_t low = names[2 * j];
  const uint32_t high = names[2 * j + 1];
  row.names[2 * j] = static_cast<uint8_t>(low);
  row.names[2 * j + 1] = static_cast<uint8_t>(high);
  const uint32_t address = patternAddress(low, high, fineY);
  row.patternAddresses[j] = address;
  row.patternBytes[j] = load32(vram + address);
  uint64_t indices = decodedRow(lines, vram, address >> 2);
  if (high & 2) indices = __builtin_bswap64(indices);  // flipped left to right
  const uint64_t hides = (high & 0x10) ? opaqueFlags(indices) * kHides : 0;
  const uint64_t cells = indices | kPaletteBits[(high >> 3) & 1];
  // The row is kept twice over, so that a scrolled line copies it in one piece.
  store64(row.hides.data() + 8 * j, hides);
  store64(row.hides.data() + 256 + 8 * j, hides);
  store64(row.cells.data() + 8 * j, cells);
  store64(row.cells.data() + 256 + 8 * j, cells);
}

#if defined(__x86_64__)
// Shuffles that copy byte p of each tile's dword into that tile's eight bytes, for the
// first four tiles of a block (half 0) or the last four, laid out as decodeTilesByVectors
// arranges them: tiles 0, 1, 4, 5 in the first lane, 2, 3, 6, 7 in the second.
constexpr auto kTileBroadcasts = [] {
  std::array<std::array<uint8_t, 4 * 32>, 2> shuffles{};
  for (int32_t half = 0; half < 2; ++half)
    for (int32_t p = 0; p < 4; ++p)
      for (int32_t n = 0; n < 32; ++n)
        shuffles[half][32 * p + n] = static_cast<uint8_t>(8 * half + 4 * ((n >> 3) & 1) + p);
  return shuffles;
}();

// Constants of decodeTilesByVectors, loaded from memory rather than built in registers.
struct TileVectorConstants {
  std::array<uint32_t, 8> byteMask, four, one;
  std::array<uint64_t, 4> bitOfPixel;  // pixel n is bit 7 - n of a plane byte
  std::array<uint8_t, 32> two, eight, hidesBit;
  // Reverses the eight bytes of each tile, for a tile flipped left to right.
  std::array<uint8_t, 32> mirror;
};
constexpr TileVectorConstants kTileVectors = [] {
  TileVectorConstants c{};
  c.byteMask.fill(0xFF);
  c.four.fill(4);
  c.one.fill(1);
  c.bitOfPixel.fill(0x0102040810204080ull);
  c.two.fill(2);
  c.eight.fill(8);
  c.hidesBit.fill(kHides);
  for (int32_t n = 0; n < 32; ++n) c.mirror[n] = static_cast<uint8_t>((n & 8) | (7 - (n & 7)));
  return c;
}();

// Decodes the tiles of a row in the blocks of eight (tiles 8b to 8b + 7) where `tiles` has
// a bit set, as decodeTile does, a block at a time.
[[gnu::target("avx2")]] void decodeTilesByVectors(BackgroundRowCache& row, const uint8_t* vram,
                                                  const uint8_t* names, uint32_t tiles,
                                                  int32_t fineY) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i rowInTile = _mm256_set1_epi32(fineY);
  for (int32_t block = 0; block < 4; ++block) {
    if (((tiles >> (8 * block)) & 0xFF) == 0) continue;
    const __m128i entries = _mm_loadu_si128(reinterpret_cast<const __m128i*>(names + 16 * block));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row.names.data() + 16 * block), entries);
    const __m256i words = _mm256_cvtepu16_epi32(entries);  // tile t in dword t
    const __m256i low = _mm256_and_si256(words, loadVector(kTileVectors.byteMask.data()));
    const __m256i high = _mm256_srli_epi32(words, 8);
    // Counted from the bottom for an upside-down tile (7 - y = y ^ 7).
    const __m256i upsideDown =
        _mm256_srli_epi32(_mm256_and_si256(high, loadVector(kTileVectors.four.data())), 2);
    const __m256i tileRow =
        _mm256_xor_si256(rowInTile, _mm256_sub_epi32(_mm256_slli_epi32(upsideDown, 3), upsideDown));
    const __m256i tileBit =
        _mm256_slli_epi32(_mm256_and_si256(high, loadVector(kTileVectors.one.data())), 11);
    const __m256i addresses = _mm256_slli_epi32(
        _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(low, 3), tileBit), tileRow), 2);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row.patternAddresses.data() + 8 * block),
                        addresses);
    const __m256i bytes = _mm256_i32gather_epi32(reinterpret_cast<const int*>(vram), addresses, 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row.patternBytes.data() + 8 * block), bytes);

    // Tiles 0, 1, 4, 5 in lane 0 and 2, 3, 6, 7 in lane 1, so that a byte broadcast within
    // each lane gives tiles 0-3 (first two dwords of each lane) or 4-7 (last two) in order.
    const __m256i planes = _mm256_permute4x64_epi64(bytes, 0xD8);
    const __m256i flags = _mm256_permute4x64_epi64(high, 0xD8);
#pragma GCC unroll 2
    for (int32_t half = 0; half < 2; ++half) {
      const auto* const broadcasts = reinterpret_cast<const __m256i*>(kTileBroadcasts[half].data());
      __m256i indices = zero;
#pragma GCC unroll 4
      for (int32_t p = 3; p >= 0; --p) {
        const __m256i plane = _mm256_shuffle_epi8(planes, _mm256_loadu_si256(broadcasts + p));
        const __m256i bit = loadVector(kTileVectors.bitOfPixel.data());
        const __m256i set = _mm256_cmpeq_epi8(_mm256_and_si256(plane, bit), bit);
        indices = _mm256_sub_epi8(_mm256_add_epi8(indices, indices), set);  // * 2 + bit
      }
      const __m256i tileFlags = _mm256_shuffle_epi8(flags, _mm256_loadu_si256(broadcasts));
      const __m256i flipped =
          _mm256_cmpeq_epi8(_mm256_and_si256(tileFlags, loadVector(kTileVectors.two.data())),
                            loadVector(kTileVectors.two.data()));
      indices = _mm256_blendv_epi8(
          indices, _mm256_shuffle_epi8(indices, loadVector(kTileVectors.mirror.data())), flipped);
      const __m256i palette =
          _mm256_slli_epi16(_mm256_and_si256(tileFlags, loadVector(kTileVectors.eight.data())), 1);
      const __m256i cells = _mm256_or_si256(indices, palette);
      const __m256i inFront = _mm256_and_si256(_mm256_slli_epi16(tileFlags, 2),
                                               loadVector(kTileVectors.hidesBit.data()));
      const __m256i hides = _mm256_and_si256(_mm256_cmpgt_epi8(indices, zero), inFront);
      uint8_t* const at = row.cells.data() + 64 * block + 32 * half;
      uint8_t* const hidesAt = row.hides.data() + 64 * block + 32 * half;
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), cells);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + 256), cells);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(hidesAt), hides);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(hidesAt + 256), hides);
    }
  }
}
#endif

#if defined(__SSE2__)

// Each 64-bit half of v with its eight bytes in reverse order.
__m128i mirroredHalves(__m128i v) {
  v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x1B), 0x1B);
  return _mm_or_si128(_mm_srli_epi16(v, 8), _mm_slli_epi16(v, 8));
}

// The colour indices of tile j's pattern row, whose address the row holds, noting the
// pattern bytes they come from.
[[gnu::always_inline]] inline uint64_t patternRowOf(RendererLines& lines, BackgroundRowCache& row,
                                                    const uint8_t* vram, int32_t j) {
  const uint32_t address = row.patternAddresses[j];
  const uint32_t bytes = load32(vram + address);
  row.patternBytes[j] = bytes;
  // Entries are four times the size of a pattern row, so the address scales to its entry
  // in the addressing itself.
  static_assert(sizeof(DecodedPatternRow) == 16);
  DecodedPatternRow& entry = *reinterpret_cast<DecodedPatternRow*>(
      reinterpret_cast<uint8_t*>(lines.patternRows.data()) + 4 * size_t{address});
  if (entry.planes != bytes) [[unlikely]] {
    entry.planes = bytes;
    entry.indices = expandRow(vram + address);
  }
  return entry.indices;
}

// decodeTile for the blocks of eight tiles (8b to 8b + 7) where `tiles` has a bit set, a
// block at a time: pattern addresses, flips, palettes and priorities worked out eight or
// two tiles to a step, the pattern rows' indices taken from the kept pattern rows.
// With kAll, every tile, with no test of which changed.
template <bool kAll>
void decodeTilesBySse2(RendererLines& lines, BackgroundRowCache& row, const uint8_t* vram,
                       const uint8_t* names, uint32_t tiles, int32_t fineY) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i rowInTile = _mm_set1_epi16(static_cast<short>(fineY));
  for (int32_t block = 0; block < 4; ++block) {
    if (!kAll && ((tiles >> (8 * block)) & 0xFF) == 0) continue;
    // Entry t in word t: the tile's low byte, then its flags.
    const __m128i entries = loadBytes(names + 16 * block);
    storeBytes(row.names.data() + 16 * block, entries);
    // Counted from the bottom for an upside-down tile (7 - y = y ^ 7).
    const __m128i upsideDown =
        _mm_cmpeq_epi16(_mm_and_si128(entries, _mm_set1_epi16(0x0400)), _mm_set1_epi16(0x0400));
    const __m128i tileRow = _mm_xor_si128(rowInTile, _mm_and_si128(upsideDown, _mm_set1_epi16(7)));
    // Tile number (low byte and flag bit 0) * 32 + row * 4: at most 3FFCh, so words hold it.
    const __m128i addresses = _mm_slli_epi16(
        _mm_or_si128(_mm_slli_epi16(_mm_and_si128(entries, _mm_set1_epi16(0x01FF)), 3), tileRow),
        2);
    uint32_t* const blockAddresses = row.patternAddresses.data() + 8 * block;
    storeBytes(blockAddresses, _mm_unpacklo_epi16(addresses, zero));
    storeBytes(blockAddresses + 4, _mm_unpackhi_epi16(addresses, zero));
    // Each tile's flags in all eight of its bytes, two tiles to a vector.
    const __m128i flagBytes = _mm_packus_epi16(_mm_srli_epi16(entries, 8), zero);
    const __m128i flagPairs = _mm_unpacklo_epi8(flagBytes, flagBytes);
    const __m128i flagFours[2] = {_mm_unpacklo_epi16(flagPairs, flagPairs),
                                  _mm_unpackhi_epi16(flagPairs, flagPairs)};
    // Bit t for tile t flipped left to right: most pairs have neither, and skip the mirroring.
    const uint32_t flippedTiles = static_cast<uint32_t>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_and_si128(flagBytes, _mm_set1_epi8(2)), _mm_set1_epi8(2))));
#pragma GCC unroll 4
    for (int32_t pair = 0; pair < 4; ++pair) {
      const int32_t first = 8 * block + 2 * pair;
      if (!kAll && ((tiles >> first) & 3) == 0) continue;  // both as they were
      const __m128i fours = flagFours[pair >> 1];
      const __m128i flags =
          (pair & 1) ? _mm_unpackhi_epi32(fours, fours) : _mm_unpacklo_epi32(fours, fours);
      const uint64_t firstIndices = patternRowOf(lines, row, vram, first);
      const uint64_t secondIndices = patternRowOf(lines, row, vram, first + 1);
      __m128i indices =
          _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<long long>(firstIndices)),
                             _mm_cvtsi64_si128(static_cast<long long>(secondIndices)));
      if ((flippedTiles >> (2 * pair)) & 3) {
        const __m128i flipped =
            _mm_cmpeq_epi8(_mm_and_si128(flags, _mm_set1_epi8(2)), _mm_set1_epi8(2));
        indices = _mm_xor_si128(
            indices, _mm_and_si128(flipped, _mm_xor_si128(indices, mirroredHalves(indices))));
      }
      // kHides where the pixel is opaque, kept where the tile's priority bit (bit 4, shifted
      // to bit 0 of its byte) is set.
      const __m128i hides = _mm_slli_epi16(
          _mm_and_si128(_mm_min_epu8(indices, _mm_set1_epi8(1)), _mm_srli_epi16(flags, 4)), 6);
      const __m128i palette = _mm_and_si128(flags, _mm_set1_epi8(8));
      const __m128i cells = _mm_or_si128(indices, _mm_add_epi8(palette, palette));  // 8 -> 16
      // The row is kept twice over, so that a scrolled line copies it in one piece.
      storeBytes(row.cells.data() + 8 * first, cells);
      storeBytes(row.cells.data() + 256 + 8 * first, cells);
      storeBytes(row.hides.data() + 8 * first, hides);
      storeBytes(row.hides.data() + 256 + 8 * first, hides);
    }
  }
}
#endif

// Decodes the tiles whose bit is set in `tiles`.
void decodeTiles(RendererLines& lines, BackgroundRowCache& row, const uint8_t* vram,
                 const uint8_t* names, uint32_t tiles, int32_t fineY) {
  // A tile or two (an animated tile's pattern row, mostly) cost less one by one than the
  // blocks of eight that vectors work in.
  const uint32_t rest = tiles & (tiles - 1);                   // all but the first
  [[maybe_unused]] const bool few = (rest & (rest - 1)) == 0;  // x86 paths only
#if defined(__x86_64__)
  if (lines.path == RendererPath::Avx2 && !few) {
    decodeTilesByVectors(row, vram, names, tiles, fineY);
    return;
  }
#endif
#if defined(__SSE2__)
  if (lines.path == RendererPath::Sse2 && !few) {
    if (tiles == ~uint32_t{0})
      decodeTilesBySse2<true>(lines, row, vram, names, tiles, fineY);
    else
      decodeTilesBySse2<false>(lines, row, vram, names, tiles, fineY);
    return;
  }
#endif
  for (uint32_t t = tiles; t != 0; t &= t - 1)
    decodeTile(lines, row, vram, names, std::countr_zero(t), fineY);
}

#if defined(__x86_64__)
// changedTiles with vectors: the name entries sixteen at a time, the pattern rows by
// gathers of eight.
[[gnu::target("avx2")]] uint32_t changedTilesByVectors(const BackgroundRowCache& row,
                                                       const uint8_t* vram, const uint8_t* names) {
  const __m256i firstNames = _mm256_cmpeq_epi16(loadVector(names), loadVector(row.names.data()));
  const __m256i lastNames =
      _mm256_cmpeq_epi16(loadVector(names + 32), loadVector(row.names.data() + 32));
  // Packing works within lanes: tiles 0-7, 16-23, 8-15, 24-31, put in order by the permute.
  const __m256i namesSame =
      _mm256_permute4x64_epi64(_mm256_packs_epi16(firstNames, lastNames), 0xD8);
  uint32_t patternsSame = 0;
#pragma GCC unroll 4
  for (int32_t block = 0; block < 4; ++block) {
    const __m256i now = _mm256_i32gather_epi32(
        reinterpret_cast<const int*>(vram), loadVector(row.patternAddresses.data() + 8 * block), 1);
    const __m256i equal = _mm256_cmpeq_epi32(now, loadVector(row.patternBytes.data() + 8 * block));
    patternsSame |= static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(equal)))
                    << (8 * block);
  }
  return ~(static_cast<uint32_t>(_mm256_movemask_epi8(namesSame)) & patternsSame);
}
#endif

#if defined(__SSE2__)
// Tiles whose name-table entry differs from the kept one, sixteen entries a step.
uint32_t changedNamesBySse2(const uint8_t* names, const uint8_t* kept) {
  const auto same = [names, kept](int32_t at) {
    return _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(names + at)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + at)));
  };
  const auto tiles = [&same](int32_t at) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(same(at), same(at + 16))));
  };
  return ~(tiles(0) | tiles(32) << 16);
}
#endif

#if defined(__SSE2__)
// Tiles whose pattern bytes differ from those the row was decoded from, four to a step.
uint32_t changedPatternsBySse2(const BackgroundRowCache& row, const uint8_t* vram) {
  uint32_t same = 0;
#pragma GCC unroll 8
  for (int32_t j = 0; j < 32; j += 4) {
    const auto bytes = [&](int32_t k) {
      return _mm_cvtsi32_si128(static_cast<int>(load32(vram + row.patternAddresses[j + k])));
    };
    const __m128i now = _mm_unpacklo_epi64(_mm_unpacklo_epi32(bytes(0), bytes(1)),
                                           _mm_unpacklo_epi32(bytes(2), bytes(3)));
    const __m128i equal = _mm_cmpeq_epi32(now, loadBytes(row.patternBytes.data() + j));
    same |= static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(equal))) << j;
  }
  return ~same;
}
#endif

// Tiles whose name-table entry differs from the kept one, four entries (a word) a step.
uint32_t changedNames(const uint8_t* names, const uint8_t* kept) {
  uint32_t tiles = 0;
  for (int32_t word = 0; word < 8; ++word) {
    const uint64_t differ = load64(names + 8 * word) ^ load64(kept + 8 * word);
    if (differ == 0) continue;
    for (int32_t k = 0; k < 4; ++k)
      if ((differ >> (16 * k)) & 0xFFFF) tiles |= 1u << (4 * word + k);
  }
  return tiles;
}

// Tiles (bit j for tile j) whose name-table entry or pattern bytes differ from those the
// row was decoded from.
uint32_t changedTiles(const BackgroundRowCache& row, const uint8_t* vram, const uint8_t* names,
                      [[maybe_unused]] RendererPath path) {
  uint32_t tiles = 0;
#if defined(__x86_64__)
  if (path == RendererPath::Avx2) return changedTilesByVectors(row, vram, names);
#endif
#if defined(__SSE2__)
  if (path == RendererPath::Sse2) {
    tiles = changedNamesBySse2(names, row.names.data());
    // Every entry changed: all tiles are decoded anyway.
    return tiles == ~uint32_t{0} ? tiles : tiles | changedPatternsBySse2(row, vram);
  }
#endif
  tiles = changedNames(names, row.names.data());
  if (tiles == ~uint32_t{0}) return tiles;  // every entry changed: all tiles are decoded anyway
  // The pattern bytes all together first: they seldom change.
  uint32_t patternsDiffer = 0;
#pragma GCC unroll 32
  for (int32_t j = 0; j < 32; ++j)
    patternsDiffer |= load32(vram + row.patternAddresses[j]) ^ row.patternBytes[j];
  if (patternsDiffer != 0)
    for (int32_t j = 0; j < 32; ++j)
      if (load32(vram + row.patternAddresses[j]) != row.patternBytes[j]) tiles |= 1u << j;
  return tiles;
}

// The way whose tag is `tag` among a pattern row's tags, or -1.
int32_t findRow(const uint16_t* tags, uint32_t tag, bool vectors) {
#if defined(__SSE2__)
  if (vectors) {
    static_assert(kRowCacheWays == 32);
    const __m128i key = _mm_set1_epi16(static_cast<short>(tag));
    const auto match = [&](int32_t at) {
      return _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tags + at)), key);
    };
    // Sixteen ways to a mask, a byte each.
    const auto ways = [&](int32_t at) {
      return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(match(at), match(at + 8))));
    };
    const uint32_t hits = ways(0) | ways(16) << 16;
    return hits == 0 ? -1 : std::countr_zero(hits);
  }
#else
  (void)vectors;
#endif
  for (int32_t way = 0; way < kRowCacheWays; ++way)
    if (tags[way] == tag) return way;
  return -1;
}

#if !defined(NDEBUG)
// A kept row that video RAM no longer matches although no write was counted: something
// wrote video RAM without Vdp::vramWrites (or videoMemoryReplaced), and the picture would
// go stale. Checked only in builds with assertions.
[[noreturn, gnu::cold]] void staleRow(int32_t nameRowAddress, int32_t fineY) {
  std::fprintf(stderr,
               "renderer: video RAM changed without a counted write (name row %04X, pattern "
               "row %d); call videoMemoryReplaced after writing it directly\n",
               static_cast<unsigned>(nameRowAddress), fineY);
  std::abort();
}
#endif

// The cached row for this name row and pattern row, decoded again where any byte it was
// decoded from has changed. The bytes are looked at only when video RAM was written since
// the row was last checked: games write it in the border, so a row that several lines of
// a frame take is checked once. Rows are kept per pattern row by name-row address, the
// least recently used giving way. Colours play no part: the row holds indices.
const BackgroundRowCache& cachedRow(const Vdp& vdp, RendererLines& lines, int32_t nameRowAddress,
                                    int32_t fineY) {
  uint16_t* const tags = lines.rowTags[fineY].data();
  BackgroundRowCache* const rows = lines.rowCache.data() + fineY * kRowCacheWays;
  const uint8_t* const vram = vdp.vram.data();
  const uint8_t* const names = vram + nameRowAddress;
  // Name rows start at multiples of 64, so bit 0 of a tag is free to tell it from an empty way.
  const uint32_t tag = static_cast<uint32_t>(nameRowAddress) | 1;
  uint8_t& lastWay = lines.lastWays[fineY][static_cast<uint32_t>(nameRowAddress) >> 6];
  int32_t way = lastWay;
  if (tags[way] != tag) [[unlikely]]
    way = findRow(tags, tag, lines.path != RendererPath::Plain);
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
    lastWay = static_cast<uint8_t>(way);
    BackgroundRowCache& row = rows[way];
    row.lastLookup = ++lines.rowLookups;
    row.checkedAt = vdp.vramWrites;
    decodeTiles(lines, row, vram, names, ~uint32_t{0}, fineY);
    return row;
  }
  lastWay = static_cast<uint8_t>(way);
  BackgroundRowCache& row = rows[way];
  row.lastLookup = ++lines.rowLookups;
  if (row.checkedAt == vdp.vramWrites) [[likely]] {
#if !defined(NDEBUG)
    if (changedTiles(row, vram, names, lines.path) != 0) staleRow(nameRowAddress, fineY);
#endif
    return row;
  }
  row.checkedAt = vdp.vramWrites;
  const uint32_t tiles = changedTiles(row, vram, names, lines.path);
  if (tiles != 0) decodeTiles(lines, row, vram, names, tiles, fineY);
  return row;
}

// Copies kCount cells of a row from cell start on (the row is kept twice over, so no wrap).
template <size_t kCount>
void copyCells(uint8_t* to, const std::array<uint8_t, 512>& row, int32_t start) {
  std::memcpy(to, row.data() + start, kCount);
}

#if defined(__x86_64__)
[[gnu::target("avx2"), gnu::always_inline]] inline void copy264(uint8_t* to, const uint8_t* from) {
#pragma GCC unroll 8
  for (int32_t x = 0; x < 256; x += 32)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x), loadVector(from + x));
  std::memcpy(to + 256, from + 256, 8);
}

// The 264 cells of a line from one row.
[[gnu::target("avx2")]] void copyWholeRow(uint8_t* cells, const uint8_t* rowCells) {
  copy264(cells, rowCells);
}
#endif

#if defined(__SSE2__)
// 264 cells sixteen to a step, where a plain copy of that size goes eight bytes at a time.
[[gnu::always_inline]] inline void copy264BySse2(uint8_t* to, const uint8_t* from) {
#pragma GCC unroll 16
  for (int32_t x = 0; x < 256; x += 16) storeBytes(to + x, loadBytes(from + x));
  std::memcpy(to + 256, from + 256, 8);
}
#endif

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
    store64(priority + 8 * k, (high & 0x10)
                                  ? opaqueFlags(tileIndices(
                                        vram + patternAddress(names[column], high, fineY), high)) *
                                        kHides
                                  : 0);
  }
}

// 33 tiles from cell fineX on: the last ones run past column 255 into the next row.
// Tiles 24 to 32 take their rows from rightY, which differs from y only under the
// right-hand scroll lock. Returns fineX; cells left of it are marked to keep. spritePriority
// is where sprites find the line's priority flags from cell 8 on: the kept row itself when
// one row makes the line, which saves copying them. priorityLine then holds only cells 0-7
// as the line left them, the only ones a later line keeps.
int32_t drawBackground(Machine& machine, int32_t line, bool scrollLocks, bool spritesFollow,
                       const uint8_t*& spritePriority) {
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
  spritePriority = lines.priorityLine.data();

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
  // Sprites read this line's priority flags from the row; priorityLine needs them only where
  // a later line's pass does not overwrite them: below that line's fineX, so cells 0 to 6.
  // The first tile covers all of those that this line writes.
  const BackgroundRowCache& left = cachedRow(vdp, lines, rowAddress(y), y & 7);
  copyCells<8>(priority, left.hides, start);
  if (rightY == y) {
    // Line cell x >= fineX is row cell start + x - fineX; the row is kept twice over.
    spritePriority = left.hides.data() + ((start - fineX) & 255);
#if defined(__x86_64__)
    if (lines.path == RendererPath::Avx2) {
      copyWholeRow(cells, left.cells.data() + start);
      return fineX;
    }
#endif
#if defined(__SSE2__)
    if (lines.path == RendererPath::Sse2) {
      copy264BySse2(cells, left.cells.data() + start);
      return fineX;
    }
#endif
    copyCells<264>(cells, left.cells, start);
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

#if defined(__x86_64__)
// 16 bytes at p in both lanes.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i bothLanes(const uint8_t* p) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// One plane's bytes of 32 colours, looked up by indices 0-31: indices 0-15 from `low`,
// 16-31 from `high` (bit 4, shifted to bit 7, picks the half).
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i planeBytes(__m256i low, __m256i high,
                                                                      __m256i indices,
                                                                      __m256i upperHalf) {
  return _mm256_blendv_epi8(_mm256_shuffle_epi8(low, indices), _mm256_shuffle_epi8(high, indices),
                            upperHalf);
}

// 264 cells in host colours, 32 per step by byte shuffles of the colour planes. Every cell
// holds a background colour (0-31) or a sprite colour (34-48, cram 17-31).
[[gnu::target("avx2")]] void putCellsByShuffles(const RendererLines& lines, const uint8_t* cells,
                                                uint32_t* out) {
  const auto* const planes = lines.colourPlanes.data();
  const __m256i blueLow = bothLanes(planes[0].data()), blueHigh = bothLanes(planes[0].data() + 16);
  const __m256i greenLow = bothLanes(planes[1].data()),
                greenHigh = bothLanes(planes[1].data() + 16);
  const __m256i redLow = bothLanes(planes[2].data()), redHigh = bothLanes(planes[2].data() + 16);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i cellOrder = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  const __m256i layerOff = _mm256_set1_epi8(kLayerOffColour);
  const __m256i spriteOffset = _mm256_set1_epi8(kSpriteColours - 16);
  // Steps at 0, 32, ..., 224, then one at 232 that redoes 24 cells to end at 264.
#pragma GCC unroll 9
  for (int32_t step = 0; step < 9; ++step) {
    const int32_t x = step < 8 ? 32 * step : 232;
    // Cells 0-3, 8-11, 16-19, 24-27 in the first lane, the others in the second, so that
    // interleaving within lanes leaves eight neighbouring cells in each result.
    const __m256i raw = _mm256_permutevar8x32_epi32(loadVector(cells + x), cellOrder);
    const __m256i indices =
        _mm256_sub_epi8(raw, _mm256_and_si256(_mm256_cmpgt_epi8(raw, layerOff), spriteOffset));
    const __m256i upperHalf = _mm256_slli_epi16(indices, 3);
    const __m256i blue = planeBytes(blueLow, blueHigh, indices, upperHalf);
    const __m256i green = planeBytes(greenLow, greenHigh, indices, upperHalf);
    const __m256i red = planeBytes(redLow, redHigh, indices, upperHalf);
    const __m256i blueGreenLow = _mm256_unpacklo_epi8(blue, green);
    const __m256i blueGreenHigh = _mm256_unpackhi_epi8(blue, green);
    const __m256i redLowWords = _mm256_unpacklo_epi8(red, zero);
    const __m256i redHighWords = _mm256_unpackhi_epi8(red, zero);
    auto* const to = reinterpret_cast<__m256i*>(out + x);
    _mm256_storeu_si256(to, _mm256_unpacklo_epi16(blueGreenLow, redLowWords));
    _mm256_storeu_si256(to + 1, _mm256_unpackhi_epi16(blueGreenLow, redLowWords));
    _mm256_storeu_si256(to + 2, _mm256_unpacklo_epi16(blueGreenHigh, redHighWords));
    _mm256_storeu_si256(to + 3, _mm256_unpackhi_epi16(blueGreenHigh, redHighWords));
  }
}
#endif

// The line's cells in host colours: the 264 cells from fineX on, and those left of fineX
// only where a sprite was drawn.
#if defined(__SSE2__)
// 264 cells in host colours by two-cell lookups, two lookups to a 16-byte store.
void putCellsByPairs(const uint64_t* pairs, const uint8_t* cells, uint32_t* out) {
  const auto four = [pairs, cells, out](int32_t x) {
    const __m128i first =
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pairs + load16(cells + x)));
    const __m128d both = _mm_loadh_pd(
        _mm_castsi128_pd(first), reinterpret_cast<const double*>(pairs + load16(cells + x + 2)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_castpd_si128(both));
  };
#pragma GCC unroll 66
  for (int32_t x = 0; x < 264; x += 4) four(x);
}
#endif

void putLine(Machine& machine, int32_t line, int32_t fineX) {
  RendererLines& lines = machine.lines;
  const uint8_t* cells = lines.colourLine.data();
  uint32_t* out = machine.frame.pixels.data() + line * kScreenWidth;
  // Left of fineX, only cells that a sprite took: seldom any.
  const uint64_t leftTaken = load64(cells) ^ (0x0101010101010101ull * kKeepCell);
  if (fineX != 0 && (leftTaken << (64 - 8 * fineX)) != 0)
    for (int32_t x = 0; x < fineX; ++x)
      if (cells[x] != kKeepCell) out[x] = lines.colours[cells[x]];
#if defined(__x86_64__)
  // With the background layer off, cells hold its colour, which the shuffles do not know.
  if (lines.path == RendererPath::Avx2 && lines.colourTopBytes == 0 &&
      machine.layers.backgroundLayerEnabled) {
    putCellsByShuffles(lines, cells + fineX, out + fineX);
    return;
  }
#endif
  // Two cells per lookup.
  refreshColourPairs(lines);
  const uint64_t* pairs = lines.colourPairs.data();
#if defined(__SSE2__)
  if (lines.path != RendererPath::Plain) {
    putCellsByPairs(pairs, cells + fineX, out + fineX);
    return;
  }
#endif
  for (int32_t x = fineX; x < fineX + 264; x += 8) {
    store64(out + x, pairs[load16(cells + x)]);
    store64(out + x + 2, pairs[load16(cells + x + 2)]);
    store64(out + x + 4, pairs[load16(cells + x + 4)]);
    store64(out + x + 6, pairs[load16(cells + x + 6)]);
  }
}

// Where sprite pixels go on the current line.
struct SpriteTarget {
  uint8_t* cells;           // colourLine
  const uint8_t* kept;      // priorityLine, for cells 0-7
  const uint8_t* priority;  // from cell 8 on
  bool collisions;
  bool collided;
};

// colour: kSpriteColours + the pixel's colour index, or 0 where the pixel is clear.
void drawSpritePixel(SpriteTarget& t, int32_t x, uint32_t colour) {
  if (colour == 0 || (x < 8 ? t.kept : t.priority)[x]) return;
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
[[gnu::noinline]] bool drawSpriteRow(RendererLines& lines, const uint8_t* priority,
                                     uint64_t colours, int32_t x, bool zoomed, bool collisions) {
  SpriteTarget t{lines.colourLine.data(), lines.priorityLine.data(), priority, collisions, false};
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
template <bool kZoomed, bool kCollisions, bool kGather>
[[gnu::always_inline]] inline void drawSpriteSpan(RendererLines& lines, const uint8_t* priority,
                                                  size_t x, size_t patternRow, __m128i& hits) {
  uint8_t* const cells = lines.colourLine.data() + x;
  // Zoomed, the row's doubled pixels as made with it.
  const __m128i colours =
      kZoomed
          ? loadBytes(lines.sprites.zoomedColours[patternRow].data())
          : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&lines.sprites.colours[patternRow]));
  const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells));
  // A priority flag that is set (kHides) is above every sprite colour.
  const __m128i hidden = _mm_loadu_si128(reinterpret_cast<const __m128i*>(priority + x));
  __m128i draw = _mm_cmpgt_epi8(colours, hidden);
  if constexpr (kCollisions) {
    // Signed bytes: sprite cells are above kSpriteColours, a kept cell (FFh) is below zero.
    const __m128i taken = _mm_cmpgt_epi8(under, _mm_set1_epi8(kSpriteColours));
    if constexpr (kGather) hits = _mm_or_si128(hits, _mm_and_si128(draw, taken));
    draw = _mm_andnot_si128(taken, draw);  // the earlier sprite stays in front
  }
  const __m128i merged = _mm_xor_si128(under, _mm_and_si128(draw, _mm_xor_si128(under, colours)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(cells), merged);
}
#endif

constexpr uint64_t bytesOf(uint8_t value) { return 0x0101010101010101ull * value; }
constexpr uint64_t kHighBits = bytesOf(0x80);

// drawSpriteSpan eight cells at a time in a 64-bit word, for processors without vectors. The
// cells and colours involved stay below 80h (a kept cell, FFh, aside), so a byte plus 7Fh or
// less never carries into the next; bit 7 of each byte then holds the byte's test.
template <bool kCollisions, bool kGather>
[[gnu::always_inline]] inline void drawSpriteWord(uint8_t* cells, const uint8_t* priority,
                                                  uint64_t colours, uint64_t& hits) {
  const uint64_t under = load64(cells);
  // Opaque pixels (colour not 0) where the background has no priority (flag bytes 0 or kHides).
  uint64_t draw = (colours + bytesOf(0x7F)) & ~(load64(priority) << 1) & kHighBits;
  if constexpr (kCollisions) {
    // Cells an earlier sprite took: kSpriteColours + 1 to + 15.
    const uint64_t low = under & bytesOf(0x7F);
    const uint64_t taken = (low + bytesOf(0x80 - (kSpriteColours + 1))) &
                           ~(low + bytesOf(0x80 - (kSpriteColours + 16))) & ~under & kHighBits;
    if constexpr (kGather) hits |= draw & taken;
    draw &= ~taken;  // the earlier sprite stays in front
  }
  const uint64_t mask = (draw >> 7) * 0xFF;
  store64(cells, under ^ ((under ^ colours) & mask));
}

// Bytes 0-3 of v, each twice: byte n becomes bytes 2n and 2n + 1.
uint64_t doubledBytes(uint64_t v) {
  v &= 0xFFFFFFFFull;
  v = (v | v << 16) & 0x0000FFFF0000FFFFull;
  v = (v | v << 8) & 0x00FF00FF00FF00FFull;
  return v | v << 8;
}

template <bool kZoomed, bool kCollisions, bool kGather>
[[gnu::always_inline]] inline void drawSpriteWords(RendererLines& lines, const uint8_t* rowPriority,
                                                   size_t x, size_t patternRow, uint64_t row,
                                                   uint64_t& hits) {
  uint8_t* const cells = lines.colourLine.data() + x;
  const uint8_t* const priority = rowPriority + x;
  if constexpr (kZoomed) {
    const auto& doubled = lines.sprites.zoomedColours[patternRow];
    drawSpriteWord<kCollisions, kGather>(cells, priority, doubled[0], hits);
    drawSpriteWord<kCollisions, kGather>(cells + 8, priority + 8, doubled[1], hits);
  } else {
    drawSpriteWord<kCollisions, kGather>(cells, priority, row, hits);
  }
}

// A span left of cell 8, where the kept priority flags meet this line's: both gathered in
// priorityLine first. Returns whether it met an earlier sprite.
template <bool kZoomed, bool kCollisions>
bool drawSpriteLeft(RendererLines& lines, const uint8_t* priority, size_t x, size_t patternRow,
                    bool vectors) {
  uint8_t* const kept = lines.priorityLine.data();
  if (priority != kept) std::memcpy(kept + 8, priority + 8, 16);
#if defined(__SSE2__)
  if (vectors) {
    __m128i hits = _mm_setzero_si128();
    drawSpriteSpan<kZoomed, kCollisions, true>(lines, kept, x, patternRow, hits);
    return _mm_movemask_epi8(hits) != 0;
  }
#else
  (void)vectors;
#endif
  uint64_t hits = 0;
  drawSpriteWords<kZoomed, kCollisions, true>(lines, kept, x, patternRow,
                                              lines.sprites.colours[patternRow], hits);
  return hits != 0;
}

// A sprite row that no span of the line's own flags takes: left of cell 8 by a span all the
// same, past either edge pixel by pixel. Returns whether it met an earlier sprite.
[[gnu::noinline]] bool drawSpriteAside(RendererLines& lines, const uint8_t* priority,
                                       size_t patternRow, int32_t x, bool zoomed, bool collisions,
                                       bool vectors) {
  if (x < 0 || x >= 8)
    return drawSpriteRow(lines, priority, lines.sprites.colours[patternRow], x, zoomed, collisions);
  const auto at = static_cast<size_t>(x);
  if (zoomed)
    return collisions ? drawSpriteLeft<true, true>(lines, priority, at, patternRow, vectors)
                      : drawSpriteLeft<true, false>(lines, priority, at, patternRow, vectors);
  return collisions ? drawSpriteLeft<false, true>(lines, priority, at, patternRow, vectors)
                    : drawSpriteLeft<false, false>(lines, priority, at, patternRow, vectors);
}

// Makes pattern row `row` again for sprites, from its decoded colour indices.
[[gnu::noinline]] void makeSpriteRow(RendererLines& lines, const uint8_t* vram, size_t row) {
  const uint64_t indices = decodedRow(lines, vram, static_cast<uint32_t>(row));
  lines.sprites.planes[row] = load32(vram + 4 * row);
  const uint64_t colours = indices + opaqueFlags(indices) * kSpriteColours;
  lines.sprites.colours[row] = colours;
  lines.sprites.zoomedColours[row] = {doubledBytes(colours), doubledBytes(colours >> 32)};
}

// Draws the rows of the visible sprites, lowest entry first; returns whether two sprites
// met. One loop for each size, collision rule and kind of span, so that none is chosen per
// sprite.
template <bool kZoomed, bool kCollisions, bool kVectors, bool kGather>
[[gnu::noinline]] bool drawSpriteRows(Machine& machine, int32_t line, uint64_t visible,
                                      const uint8_t* priority) {
  const auto& reg = machine.vdp.registers;
  RendererLines& lines = machine.lines;
  const uint8_t* const vram = machine.vdp.vram.data();
  const uint8_t* const table = vram + ((reg[5] & 0x7E) << 7);  // x and tile of entry i at 128 + 2i
  const size_t lineLess1 = static_cast<size_t>(line - 1);
  const size_t xShift = (reg[0] & 0x08) ? 8 : 0;
  const size_t tileHigh = (reg[6] & 0x04) ? 0x100 : 0;
  const size_t tileMask = (reg[1] & 0x02) ? 0x1FE : 0x1FF;
  bool collided = false;
  // Spans start at 8 <= x <= kLastX, clear of the kept cells; drawSpriteAside takes the rest.
  constexpr size_t kLastX = kScreenWidth - (kZoomed ? 16 : 8);
  const size_t shiftAnd8 = xShift + 8;
  uint64_t wordHits = 0;
#if defined(__SSE2__)
  __m128i hits = _mm_setzero_si128();
#endif
  for (; visible != 0; visible &= visible - 1) {
    const size_t i = static_cast<uint32_t>(std::countr_zero(visible));
    // The scan has kept only sprites with y = Y + 1 <= line, or Y = 0xFF (y = 0).
    const size_t row = ((lineLess1 - table[i]) & 0xFF) >> (kZoomed ? 1 : 0);
    const size_t xLess8 = table[128 + 2 * i] - shiftAnd8;  // wraps when left of 8
    const size_t tile = (table[129 + 2 * i] | tileHigh) & tileMask;
    const size_t patternRow = tile * 8 + row;
    if (load32(vram + 4 * patternRow) != lines.sprites.planes[patternRow]) [[unlikely]]
      makeSpriteRow(lines, vram, patternRow);
    if (xLess8 <= kLastX - 8) [[likely]] {
#if defined(__SSE2__)
      if constexpr (kVectors) {
        drawSpriteSpan<kZoomed, kCollisions, kGather>(lines, priority, xLess8 + 8, patternRow,
                                                      hits);
        continue;
      }
#endif
      drawSpriteWords<kZoomed, kCollisions, kGather>(lines, priority, xLess8 + 8, patternRow,
                                                     lines.sprites.colours[patternRow], wordHits);
      continue;
    }
    collided |= drawSpriteAside(lines, priority, patternRow, static_cast<int32_t>(xLess8 + 8),
                                kZoomed, kCollisions, kVectors);
  }
#if defined(__SSE2__)
  collided |= _mm_movemask_epi8(hits) != 0;
#endif
  return collided || wordHits != 0;
}

// The scan of one line: from the scans of all lines while the table holds. Its Y bytes are
// compared only when video RAM was written since they last matched, or the table moved.
SpriteScan scanSprites(SpriteLines& sprites, const Vdp& vdp, int32_t tableAddress, int32_t line,
                       int32_t height, RendererPath path) {
  const uint8_t* const ys = vdp.vram.data() + tableAddress;
  if (line >= kSpriteListLines) return scanSpriteTable(ys, line, height);
  const bool checked = sprites.checkedAt == vdp.vramWrites && sprites.tableAddress == tableAddress;
#if !defined(NDEBUG)
  if (checked && height == sprites.height && !sameBytes(ys, sprites.ys.data(), 64, path)) {
    std::fprintf(stderr, "renderer: sprite table changed without a counted write\n");
    std::abort();
  }
#endif
  sprites.checkedAt = vdp.vramWrites;
  sprites.tableAddress = tableAddress;
  if (height != sprites.height || (!checked && !sameBytes(ys, sprites.ys.data(), 64, path))) {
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
  const int32_t height = ((reg[1] & 0x02) ? 16 : 8) << (reg[1] & 0x01);
  const SpriteScan scan = scanSprites(machine.lines.sprites, vdp, (reg[5] & 0x7E) << 7, line,
                                      height, machine.lines.path);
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

template <bool kVectors>
bool drawSpritesBy(Machine& machine, int32_t line, uint64_t visible, const uint8_t* priority) {
  const bool zoomed = machine.vdp.registers[1] & 0x01;
  if (!machine.rules->spriteCollision)
    return zoomed ? drawSpriteRows<true, false, kVectors, false>(machine, line, visible, priority)
                  : drawSpriteRows<false, false, kVectors, false>(machine, line, visible, priority);
  // Once the collision flag is up, only the earlier sprite's place in front matters.
  if (machine.vdp.status & 0x20)
    return zoomed ? drawSpriteRows<true, true, kVectors, false>(machine, line, visible, priority)
                  : drawSpriteRows<false, true, kVectors, false>(machine, line, visible, priority);
  return zoomed ? drawSpriteRows<true, true, kVectors, true>(machine, line, visible, priority)
                : drawSpriteRows<false, true, kVectors, true>(machine, line, visible, priority);
}

// priority: where the line's priority flags are from cell 8 on (see drawBackground).
void drawSprites(Machine& machine, int32_t line, uint64_t visible, const uint8_t* priority) {
  const bool collided = machine.lines.path == RendererPath::Plain
                            ? drawSpritesBy<false>(machine, line, visible, priority)
                            : drawSpritesBy<true>(machine, line, visible, priority);
  if (collided) machine.vdp.status |= 0x20;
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
  lines.pairsBehind = 0;
  lines.colourPlanes = {};
  lines.colourTopBytes = 0;
  lines.rowLookups = 0;
  lines.lastFilled.fill(0);
  for (auto& ways : lines.lastWays) ways.fill(0);
  for (auto& tags : lines.rowTags) tags.fill(0);
  for (BackgroundRowCache& row : lines.rowCache) row.lastLookup = 0;
  lines.sprites.height = 0;
  lines.sprites.made = false;
  lines.sprites.tableAddress = -1;
}

void renderLine(Machine& machine, int32_t line) {
  if (displayShows(machine)) {
    refreshColours(machine);
    const uint64_t sprites = machine.layers.spriteLayerEnabled ? findSprites(machine, line) : 0;
    const bool gameGearPass = machine.isGameGear && machine.rules->gameGearRenderPath;
    const uint8_t* spritePriority = nullptr;
    const int32_t fineX =
        drawBackground(machine, line, !gameGearPass, sprites != 0, spritePriority);
    if (sprites != 0) drawSprites(machine, line, sprites, spritePriority);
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

bool rendererPathAvailable(RendererPath path) {
  switch (path) {
    case RendererPath::Plain: return true;
#if defined(__x86_64__)
    case RendererPath::Sse2: return true;
    case RendererPath::Avx2: {
      static const bool hasAvx2 = __builtin_cpu_supports("avx2");
      return hasAvx2;
    }
#endif
    default: return false;
  }
}

RendererPath fastestRendererPath() {
  for (RendererPath path : {RendererPath::Avx2, RendererPath::Sse2})
    if (rendererPathAvailable(path)) return path;
  return RendererPath::Plain;
}

const char* rendererPathName(RendererPath path) {
  switch (path) {
    case RendererPath::Plain: return "plain";
    case RendererPath::Sse2: return "sse2";
    case RendererPath::Avx2: return "avx2";
  }
  return "plain";
}
