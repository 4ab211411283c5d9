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

struct RendererLines {
  std::array<uint8_t, 271> priorityLine{};
  std::array<uint8_t, 257> spriteLine{};
  // Two background pixels per lookup: entry p * 256 + b holds the host colours of colour
  // indices b & 15 (low half) and b >> 4 (high half) of palette p, as built from
  // colourPairsSource, the copy of cram[0..31] they were made from.
  std::array<uint64_t, 512> colourPairs{};
  std::array<uint32_t, 32> colourPairsSource{};
};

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
