#include "core/vdp.h"

#include "core/machine.h"

namespace {

constexpr int32_t kAddressMask = 0x3FFF;

constexpr uint32_t hostColour(uint32_t red, uint32_t green, uint32_t blue) {
  return (red << 16) | (green << 8) | blue;
}

// Colour bytes are 00BBGGRR; each 2-bit channel becomes v * step.
constexpr std::array<uint32_t, 64> makeSmsTable(uint32_t step) {
  std::array<uint32_t, 64> table{};
  for (uint32_t i = 0; i < 64; ++i)
    table[i] = hostColour((i & 3) * step, ((i >> 2) & 3) * step, ((i >> 4) & 3) * step);
  return table;
}

// 12-bit colours are BBBB GGGG RRRR; each 4-bit channel becomes v * 17.
constexpr ColourTables makeColourTables() {
  ColourTables tables{};
  // A full channel of 3 gives 3 * 84 = 252; the table scaled by 85 reaches 255.
  tables.sms = makeSmsTable(84);
  // Example: 0x0F0 is green 15 * 17 = 255, with red and blue 0.
  for (uint32_t i = 0; i < 4096; ++i)
    tables.gg[i] = hostColour((i & 15) * 17, ((i >> 4) & 15) * 17, ((i >> 8) & 15) * 17);
  return tables;
}

constexpr ColourTables kColourTables = makeColourTables();
constexpr std::array<uint32_t, 64> kSmsColoursBy85 = makeSmsTable(85);

void advanceAddress(Vdp& vdp) { vdp.address = (vdp.address + 1) & kAddressMask; }

}  // namespace

const ColourTables& colourTables() { return kColourTables; }
const std::array<uint32_t, 64>& smsColourTableBy85() { return kSmsColoursBy85; }

// Changing the count tells the renderer that video RAM bytes it checked earlier may no longer
// hold.
void videoMemoryReplaced(Machine& machine) { ++machine.vdp.vramWrites; }

void resetVdp(Machine& machine) {
  Vdp& vdp = machine.vdp;
  vdp.vram.fill(0);
  videoMemoryReplaced(machine);
  vdp.cram.fill(0);
  vdp.registers.fill(0);
  vdp.registers[2] = 0x0E;
  vdp.registers[5] = 0x7E;
  vdp.registers[6] = 0xFF;
  vdp.registers[10] = 0x01;
  vdp.status = 0;
  vdp.address = 0;
  vdp.lineCounter = 0;
  vdp.expectFirstByte = -1;
  vdp.lineInterruptPending = 0;
  vdp.frameInterruptPending = 0;
  machine.irqLine = 0;
  machine.frame.pixels.fill(0);
  resetRendererLines(machine.lines);
}

void writeControlPort(Machine& machine, int32_t value) {
  Vdp& vdp = machine.vdp;
  value &= 0xFF;
  if (vdp.expectFirstByte) {
    vdp.controlLatch = value;
    vdp.expectFirstByte = 0;
    if (machine.rules->firstControlByteSetsAddress) vdp.address = (vdp.address & 0x3F00) | value;
    return;
  }
  vdp.expectFirstByte = -1;

  // A second byte of 0x80 to 0x8F writes the latched first byte into the register given by its low
  // four bits.
  if ((value >> 4) == 8) {
    const int32_t reg = value & 0x0F;
    const int32_t latch = vdp.controlLatch;
    vdp.registers[reg] = static_cast<uint8_t>(latch);
    // Enabling or disabling an interrupt that is already pending acts on the line at once.
    if (vdp.lineInterruptPending && reg == 0) machine.irqLine = (latch & 0x10) ? -1 : 0;
    if (vdp.frameInterruptPending && reg == 1) machine.irqLine = (latch & 0x20) ? -1 : 0;
    return;
  }

  const int32_t low =
      machine.rules->firstControlByteSetsAddress ? (vdp.address & 0xFF) : vdp.controlLatch;
  vdp.code = value >> 6;
  vdp.address = ((value & 0x3F) << 8) | low;
  // Code 0 prefetches the addressed byte, so the first data read returns it and the address has
  // already moved on.
  if (vdp.code == 0) {
    vdp.readBuffer = vdp.vram[vdp.address];
    advanceAddress(vdp);
  }
}

void writeDataPort(Machine& machine, int32_t value) {
  Vdp& vdp = machine.vdp;
  value &= 0xFF;
  if (vdp.code != 3) {
    writeVram(vdp, value);
    return;
  }
  vdp.expectFirstByte = -1;
  if (machine.isGameGear && machine.rules->gameGearColours) {
    // Two bytes per colour: the even byte is held until the odd one completes it.
    if ((vdp.address & 1) == 0) {
      vdp.ggColourLatch = value;
    } else {
      // The address halved picks the colour. Example: even byte 0x3C and odd byte 0x0A give table
      // index 0xA3C.
      vdp.cram[(vdp.address >> 1) & 0x1F] =
          kColourTables.gg[((value & 0x0F) << 8) | (vdp.ggColourLatch & 0xFF)];
    }
  } else {
    vdp.cram[vdp.address & 0x1F] = machine.smsColourTable[value & 0x3F];
  }
  advanceAddress(vdp);
}

int32_t readDataPort(Machine& machine) {
  Vdp& vdp = machine.vdp;
  vdp.expectFirstByte = -1;
  int32_t result = 0;
  // Reads lag one byte behind the address through readBuffer. Codes 2 and 3 return 0 but still
  // advance the address.
  if (vdp.code <= 1) {
    result = vdp.readBuffer;
    vdp.readBuffer = vdp.vram[vdp.address];
  }
  advanceAddress(vdp);
  return result;
}

int32_t readStatusPort(Machine& machine) {
  Vdp& vdp = machine.vdp;
  const int32_t result = vdp.status;
  // The caller gets the flags as they were before bits 7, 6 and 5 are cleared.
  vdp.status &= ~0xE0;
  vdp.expectFirstByte = -1;
  vdp.lineInterruptPending = 0;
  vdp.frameInterruptPending = 0;
  machine.irqLine = 0;
  return result;
}

int32_t readVCounter(const Machine& machine) {
  const int32_t line = machine.vdp.currentLine;
  // Lines past 261 would count beyond 0xFF; the port carries only the low byte.
  return (line <= 0xDA ? line : line - 6) & 0xFF;
}

void startLine(Machine& machine, int32_t line) {
  Vdp& vdp = machine.vdp;
  vdp.currentLine = line;
  if (line > 192) {
    // Some games acknowledge the frame interrupt during line 192 and still expect one.
    if (line == 193 && machine.quirks.lateFrameInterrupt) vdp.frameInterruptPending = -1;
    // Below the drawn lines the counter reloads on every line, so it starts from register 10 on
    // the next frame.
    vdp.lineCounter = vdp.registers[10];
    if ((vdp.registers[1] & 0x20) && line < 224 && vdp.frameInterruptPending) machine.irqLine = -1;
    return;
  }
  if (line == 192) {
    vdp.status |= 0x80;
    vdp.frameInterruptPending = -1;
  }
  if (vdp.lineCounter == 0) {
    vdp.lineCounter = vdp.registers[10];
    vdp.lineInterruptPending = -1;
  } else {
    --vdp.lineCounter;
  }
  if ((vdp.registers[0] & 0x10) && vdp.lineInterruptPending) machine.irqLine = -1;
}
