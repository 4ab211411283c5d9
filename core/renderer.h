#pragma once
#include <array>
#include <cstdint>

struct Machine;

constexpr int kScreenWidth = 256;
constexpr int kScreenHeight = 192;

// The picture: 256 x 192 host colours 0x00RRGGBB, 256 per row, plus a spare row and
// cell that catch pixels running past column 255 of the last row.
struct FrameBuffer {
  std::array<uint32_t, 49409> pixels{};
};

// One name-table row drawn at one pattern row, unscrolled (pixel 8j + n is pixel n of the
// row's tile j), with the bytes it was drawn from so that a later line can tell, by
// content, whether it still holds.
struct BackgroundRowCache {
  int32_t valid = 0;
  uint64_t colourVersion = 0;
  std::array<uint8_t, 64> names{};
  std::array<uint16_t, 32> patternAddresses{};
  std::array<uint32_t, 32> patternBytes{};  // the four plane bytes at each address
  std::array<uint32_t, 32> indices{};       // colour indices of tile j, pixel n in bits 4n..
  std::array<uint32_t, 256> pixels{};
  std::array<uint8_t, 256> hides{};  // the priority flags of the background pass
};

struct RendererLines {
  std::array<uint8_t, 271> priorityLine{};
  std::array<uint8_t, 257> spriteLine{};
  // Two background pixels per lookup: entry p * 256 + b holds the host colours of colour
  // indices b & 15 (low half) and b >> 4 (high half) of palette p, as built from
  // colourPairsSource, the copy of cram[0..31] they were made from. colourVersion counts
  // the changes.
  std::array<uint64_t, 512> colourPairs{};
  std::array<uint32_t, 32> colourPairsSource{};
  uint64_t colourVersion = 0;
  // Rows by (name-table row mod 32, pattern row).
  std::array<BackgroundRowCache, 256> rowCache{};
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
