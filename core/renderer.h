#pragma once
#include <array>
#include <cstdint>

#include "core/sprite_scan.h"

struct Machine;

constexpr int kScreenWidth = 256;
constexpr int kScreenHeight = 192;

// The picture: 256 x 192 host colours 0x00RRGGBB, 256 per row, plus a spare row and
// cell that catch pixels running past column 255 of the last row.
struct FrameBuffer {
  std::array<uint32_t, 49409> pixels{};
};

// One name-table row drawn at one pattern row, unscrolled (cell 8j + n is pixel n of the
// row's tile j), as colour indices and priority flags, with the bytes it was drawn from so
// that a later line can tell, by content, whether it still holds.
struct BackgroundRowCache {
  uint64_t lastLookup = 0;  // when a line last took the row, to choose rows to replace
  // Vdp::vramWrites when the row was last decoded or checked against video RAM: while the
  // count stays there, the row still holds.
  uint64_t checkedAt = 0;
  std::array<uint8_t, 64> names{};
  // Each tile's pattern row: its address, and the four plane bytes it was decoded from.
  std::array<uint32_t, 32> patternAddresses{};
  std::array<uint32_t, 32> patternBytes{};
  // Colour indices 0-31, and the priority flags of the background pass (40h where the pixel
  // hides sprites, else 0); each row twice over.
  std::array<uint8_t, 512> cells{};
  std::array<uint8_t, 512> hides{};
};

constexpr int kRowCacheWays = 32;  // rows kept per pattern row

// The colour indices of one pattern row (pixel n in byte n), with the four pattern bytes
// they were decoded from.
struct DecodedPatternRow {
  uint64_t indices = 0;
  uint32_t planes = 0;
};

constexpr int32_t kPatternRows = 4096;  // 16 KiB of video memory, four bytes per row

// Colour indices of a line: cram 0-31, the switched-off layer's colour, then sprite colours
// 1-15 again (cram 17-31) as 34-48, so that a cell tells whether a sprite took it.
constexpr int32_t kLineColours = 49;

// The sprite scans of all drawn lines, made once the sprite table's Y bytes and the sprite
// height have held from one line to the next, and kept while they hold: games rewrite the
// table once per frame, not between lines.
struct SpriteLines {
  std::array<uint8_t, 64> ys{};  // as last seen
  int32_t height = 0;            // as last seen; 0 before any line
  bool made = false;             // scans hold the lines' scans of ys and height
  // Vdp::vramWrites and the table's address when ys was last found to match video RAM.
  uint64_t checkedAt = 0;
  int32_t tableAddress = -1;
  std::array<SpriteScan, kSpriteListLines> scans{};
  // Pattern rows as sprites draw them, by tile * 8 + row: pixel n in byte n, its colour index
  // + kSpriteColours where set, 0 where clear; made again when the four pattern bytes they
  // were made from differ. Two arrays, so that one index reaches both.
  std::array<uint32_t, kPatternRows> planes{};
  std::array<uint64_t, kPatternRows> colours{};
  // The same rows zoomed, each pixel twice (pixels 0-3, then 4-7), for the plain path.
  std::array<std::array<uint64_t, 2>, kPatternRows> zoomedColours{};
};

// The renderer's ways of decoding, checking, drawing and colouring rows: portable code, the
// SSE2 that every x86-64 processor has, or AVX2 on top of it. All draw the same pixels.
enum class RendererPath : uint8_t { Plain, Sse2, Avx2 };
constexpr RendererPath kRendererPaths[] = {RendererPath::Plain, RendererPath::Sse2,
                                           RendererPath::Avx2};

// Whether this processor (and this build) can run a path.
bool rendererPathAvailable(RendererPath path);
// The fastest path this processor can run (checked once).
RendererPath fastestRendererPath();
// "plain", "sse2" or "avx2".
const char* rendererPathName(RendererPath path);

struct RendererLines {
  std::array<uint8_t, 271> priorityLine{};
  // The line being drawn as colour indices, cell by cell from column 0 (the last cells run
  // into the next row).
  std::array<uint8_t, 288> colourLine{};
  // Host colours of the indices as last seen, and of two neighbouring cells at once:
  // entry (second << 8 | first) holds first's colour in its low half, second's in its high.
  std::array<uint32_t, kLineColours> colours{};
  std::array<uint64_t, 256 * kLineColours> colourPairs{};
  uint64_t pairsBehind = 0;  // bit c: colourPairs do not hold colour c as it is now
  // Blue, green and red bytes of colours 0-31, for lookups by byte shuffles; those apply
  // only while no colour has a top byte (bit c of `colourTopBytes` for colour c).
  std::array<std::array<uint8_t, 32>, 3> colourPlanes{};
  uint32_t colourTopBytes = 0;
  // How rows are decoded, checked and coloured: the fastest this processor has unless a
  // program or test chooses another. Kept across resets.
  RendererPath path = fastestRendererPath();
  uint64_t rowLookups = 0;
  // Name-row address + 1 of each cached row, by pattern row; 0 where none is held.
  std::array<std::array<uint16_t, kRowCacheWays>, 8> rowTags{};
  std::array<uint8_t, 8> lastFilled{};  // the way of each pattern row filled last
  // The way each name row (address / 64) last had, by pattern row: tried before the search.
  std::array<std::array<uint8_t, 256>, 8> lastWays{};
  std::array<BackgroundRowCache, 8 * kRowCacheWays> rowCache{};  // pattern row * ways + way
  std::array<DecodedPatternRow, kPatternRows> patternRows{};     // by tile * 8 + row
  SpriteLines sprites;
};

// Empties the line buffers and the caches, as after power-on.
void resetRendererLines(RendererLines& lines);

// Layer switches of the Video menu. Not part of any saved state.
struct LayerSwitches {
  bool backgroundLayerEnabled = true;
  bool spriteLayerEnabled = true;
  int32_t backgroundColourIndex = 13;
  bool limitSprites = false;  // eight sprites per line, with the overflow flag
};

// Colours painted in place of the background while its layer is off, by menu index.
extern const std::array<uint32_t, 16> kBackgroundColours;

void renderLine(Machine& machine, int32_t line);
void clearGgBorder(FrameBuffer& frame);
