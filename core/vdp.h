#pragma once
#include <array>
#include <cstdint>

struct Machine;

// The VDP's programmer-visible state. Fields that the saved state stores are kept as
// 32-bit whole numbers (flags -1/0); video RAM holds one byte per cell.
struct Vdp {
  std::array<uint8_t, 16386> vram{};    // ports address 0..3FFF
  std::array<uint32_t, 65> cram{};      // host colours 0x00RRGGBB; 0-15 background, 16-31 sprites
  std::array<uint8_t, 17> registers{};  // 0..15 writable
  int32_t status = 0;                   // bit 7 frame interrupt, bit 6 overflow, bit 5 collision
  int32_t expectFirstByte = -1;
  int32_t controlLatch = 0;
  int32_t address = 0;
  int32_t code = 0;
  int32_t readBuffer = 0;
  int32_t lineCounter = 0;
  int32_t lineInterruptPending = 0;
  int32_t frameInterruptPending = 0;
  int32_t currentLine = 0;
  int32_t ggColourLatch = 0;
  // Bumped by every write to video RAM, so that the renderer can tell that bytes it
  // checked still hold without looking at them. Not part of any saved state.
  uint64_t vramWrites = 0;
};

// Per-game quirks chosen by the checksum table when a game is loaded.
struct GameQuirks {
  bool lateFrameInterrupt = false;
  bool halfRatePresent = false;
};

// Host colour tables, filled once before any game runs.
struct ColourTables {
  std::array<uint32_t, 64> sms{};
  std::array<uint32_t, 4096> gg{};
};
const ColourTables& colourTables();
// The Master System table of the editions that scale each 2-bit channel by 85.
const std::array<uint32_t, 64>& smsColourTableBy85();

// A data port write while the code register selects video RAM (codes 0 to 2). Inline, so
// that the console bus can take OTIR's bytes to the data port straight to video RAM.
inline void writeVram(Vdp& vdp, int32_t value) {
  vdp.expectFirstByte = -1;
  ++vdp.vramWrites;
  vdp.vram[vdp.address] = static_cast<uint8_t>(value);
  vdp.address = (vdp.address + 1) & 0x3FFF;
}

// For whatever changes video RAM other than through the data port (a state load, a
// tool, a test): the renderer then checks its kept rows against the bytes again.
void videoMemoryReplaced(Machine& machine);

void resetVdp(Machine& machine);
void writeControlPort(Machine& machine, int32_t value);
void writeDataPort(Machine& machine, int32_t value);
int32_t readDataPort(Machine& machine);
int32_t readStatusPort(Machine& machine);
int32_t readVCounter(const Machine& machine);
void startLine(Machine& machine, int32_t line);
