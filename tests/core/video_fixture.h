#pragma once
// Small VRAM/CRAM/register fixtures for the renderer's tests and benchmark. They write
// video RAM directly, so each tells the renderer (videoMemoryReplaced) as a state load does.
#include <array>
#include <cstdint>
#include <memory>

#include "core/machine.h"

namespace video_fixture {

constexpr int32_t kNameTable = 0x3800;
constexpr int32_t kSpriteTable = 0x3F00;

// Name-table entry flags, in the entry's high byte.
constexpr int32_t kHFlip = 0x02;
constexpr int32_t kVFlip = 0x04;
constexpr int32_t kSpritePalette = 0x08;
constexpr int32_t kPriority = 0x10;

using TileRow = std::array<int32_t, 8>;  // colour index of pixels 0..7

// Colour RAM entry c holds a colour that names c, so a pixel tells which entry drew it.
constexpr uint32_t colourOf(int32_t c) { return 0x0A0000u + static_cast<uint32_t>(c); }

// Display on, name table at 3800, sprite table at 3F00, sprite tiles from the lower 256,
// no sprites (the table starts with the terminator), every colour distinct.
inline std::unique_ptr<Machine> makeMachine(Edition edition = Edition::Morvell321,
                                            bool gameGear = false) {
  auto machine = createMachine(edition);
  machine->isGameGear = gameGear ? -1 : 0;
  resetVdp(*machine);
  Vdp& vdp = machine->vdp;
  vdp.registers[1] = 0x40;
  vdp.registers[2] = 0x0F;
  vdp.registers[5] = 0x7E;
  vdp.registers[6] = 0x00;
  for (int32_t c = 0; c < 32; ++c) vdp.cram[c] = colourOf(c);
  vdp.vram[kSpriteTable] = 0xD0;
  return machine;
}

inline void setTileRow(Machine& m, int32_t tile, int32_t row, const TileRow& indices) {
  for (int32_t plane = 0; plane < 4; ++plane) {
    int32_t bits = 0;
    for (int32_t n = 0; n < 8; ++n)
      if ((indices[n] >> plane) & 1) bits |= 0x80 >> n;
    m.vdp.vram[tile * 32 + row * 4 + plane] = static_cast<uint8_t>(bits);
  }
  videoMemoryReplaced(m);
}

inline void fillTile(Machine& m, int32_t tile, const TileRow& indices) {
  for (int32_t row = 0; row < 8; ++row) setTileRow(m, tile, row, indices);
}

inline void setName(Machine& m, int32_t column, int32_t row, int32_t tile, int32_t flags = 0) {
  const int32_t address = kNameTable + row * 64 + column * 2;
  m.vdp.vram[address] = static_cast<uint8_t>(tile & 0xFF);
  m.vdp.vram[address + 1] = static_cast<uint8_t>((tile >> 8) | flags);
  videoMemoryReplaced(m);
}

inline void setSprite(Machine& m, int32_t i, int32_t y, int32_t x, int32_t tile) {
  m.vdp.vram[kSpriteTable + i] = static_cast<uint8_t>(y);
  m.vdp.vram[kSpriteTable + 128 + 2 * i] = static_cast<uint8_t>(x);
  m.vdp.vram[kSpriteTable + 129 + 2 * i] = static_cast<uint8_t>(tile);
  videoMemoryReplaced(m);
}

inline uint32_t pixel(const Machine& m, int32_t x, int32_t y) {
  return m.frame.pixels[static_cast<size_t>(y * 256 + x)];
}

}  // namespace video_fixture
