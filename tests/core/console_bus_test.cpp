// The console's bus sends a repeating OUT's bytes in one go where the port cannot move the
// interrupt line, and moves LDIR and LDDR's bytes in one go where they land in work RAM;
// the VDP, memory and CPU must then end up exactly as after one pass per call.
#include "core/console_bus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/machine.h"
#include "core/z80_unprefixed.h"

namespace {

struct OutCase {
  const char* name;
  int32_t op;  // B3 OTIR, BB OTDR
  int32_t hl, bc;
  int32_t code;                // the VDP's code register: 1 video RAM, 3 colour RAM
  std::vector<uint8_t> bytes;  // at C000h on; the rest of the page counts up
};

// Runs for at least `cycles` T-states; with inPlace the instruction gets the rest of
// those cycles as room, else each pass is a call of its own.
std::unique_ptr<Machine> runFor(const OutCase& c, int32_t cycles, bool inPlace) {
  std::unique_ptr<Machine> m = createMachine();
  resetVdp(*m);
  m->vdp.code = c.code;
  m->vdp.address = 0x3FF0;  // wraps within the first pass of most cases
  m->vdp.frameInterruptPending = -1;
  for (int32_t k = 0; k < 0x100; ++k) m->memory.systemRam[k] = static_cast<uint8_t>(k * 5 + 1);
  for (size_t k = 0; k < c.bytes.size(); ++k) m->memory.systemRam[k] = c.bytes[k];
  m->memory.slotView[0x100] = 0xED;
  m->memory.slotView[0x101] = static_cast<uint8_t>(c.op);
  Z80Cpu& cpu = m->cpu;
  cpu.pc = 0x100;
  cpu.hl = c.hl;
  setBc(cpu, c.bc);
  cpu.iff1 = cpu.iff2 = kTrue;
  ConsoleBus bus{*m, 0};
  int32_t total = 0;
  while (total < cycles) {
    bus.cycleBudget = inPlace ? total - cycles : 0;
    total += executeInstruction(cpu, bus);
    // A raised line would be taken here; these runs only watch where the passes stop.
    if (m->irqLine && cpu.pc == 0x100) break;
  }
  return m;
}

const OutCase kCases[] = {
    {"otir_vram", 0xB3, 0xC000, 0x40BE, 1, {}},
    {"otdr_vram_256", 0xBB, 0xC0FF, 0x00BE, 1, {}},
    {"otir_cram", 0xB3, 0xC000, 0x20BE, 3, {}},
    {"otir_psg", 0xB3, 0xC000, 0x107F, 1, {}},
    // Register pairs to the control port: the third pair enables the pending frame
    // interrupt, so the passes stop right after its second byte.
    {"otir_control", 0xB3, 0xC000, 0x0ABF, 1, {0x00, 0x87, 0x00, 0x80, 0x20, 0x81, 0x05, 0x87}},
};

TEST(ConsoleBus, RepeatingOutInPlaceEndsAsOnePassPerCall) {
  for (const OutCase& c : kCases) {
    for (const int32_t cycles : {1, 50, 400, 6000}) {
      SCOPED_TRACE(testing::Message() << c.name << " for " << cycles << " cycles");
      const auto want = runFor(c, cycles, false);
      const auto got = runFor(c, cycles, true);
      EXPECT_EQ(std::memcmp(&got->cpu, &want->cpu, sizeof got->cpu), 0);
      EXPECT_TRUE(got->vdp.vram == want->vdp.vram);
      EXPECT_TRUE(got->vdp.cram == want->vdp.cram);
      EXPECT_TRUE(got->vdp.registers == want->vdp.registers);
      EXPECT_EQ(got->vdp.address, want->vdp.address);
      EXPECT_EQ(got->vdp.expectFirstByte, want->vdp.expectFirstByte);
      EXPECT_EQ(got->irqLine, want->irqLine);
      EXPECT_TRUE(got->psg.psgRegisters == want->psg.psgRegisters);
    }
  }
}

struct MoveCase {
  const char* name;
  int32_t op;  // B0 LDIR, B8 LDDR
  int32_t hl, de, bc;
};

// As runFor, for a block move at 0100h over memory filled with a counting pattern.
std::unique_ptr<Machine> moveFor(const MoveCase& c, int32_t cycles, bool inPlace) {
  std::unique_ptr<Machine> m = createMachine();
  for (int32_t k = 0; k < 0x2000; ++k) m->memory.systemRam[k] = static_cast<uint8_t>(k * 7 + 3);
  for (int32_t k = 0; k < 0xC000; ++k) m->memory.slotView[k] = static_cast<uint8_t>(k * 3 + 1);
  m->memory.slotView[0x100] = 0xED;
  m->memory.slotView[0x101] = static_cast<uint8_t>(c.op);
  Z80Cpu& cpu = m->cpu;
  cpu.pc = 0x100;
  cpu.hl = c.hl;
  cpu.de = c.de;
  setBc(cpu, c.bc);
  ConsoleBus bus{*m, 0};
  int32_t total = 0;
  while (total < cycles) {
    bus.cycleBudget = inPlace ? total - cycles : 0;
    total += executeInstruction(cpu, bus);
    if (cpu.pc != 0x100) break;
  }
  return m;
}

const MoveCase kMoves[] = {
    {"ldir_fill", 0xB0, 0xC000, 0xC001, 0x0100},
    {"ldir_overlap_upwards", 0xB0, 0xC010, 0xC00C, 0x0100},
    {"ldir_ram_across_mirror", 0xB0, 0xC100, 0xDFC0, 0x0100},
    {"ldir_rom_across_mirror", 0xB0, 0x1F00, 0xDF80, 0x0200},
    {"lddr_ram", 0xB8, 0xD0FF, 0xE1FF, 0x0180},
    {"lddr_rom_from_zero", 0xB8, 0x0040, 0xC800, 0x0080},
    {"ldir_whole_memory", 0xB0, 0x8000, 0xC000, 0x0000},
    {"ldir_source_crosses_ram", 0xB0, 0xBF80, 0xD000, 0x0100},
    {"ldir_into_mapper", 0xB0, 0x0200, 0xFFE0, 0x0010},
    {"ldir_into_slot_two", 0xB0, 0xC000, 0xBFF0, 0x0040},
};

TEST(ConsoleBus, RepeatingMoveInPlaceEndsAsOnePassPerCall) {
  for (const MoveCase& c : kMoves) {
    for (const int32_t cycles : {1, 50, 400, 6000}) {
      SCOPED_TRACE(testing::Message() << c.name << " for " << cycles << " cycles");
      const auto want = moveFor(c, cycles, false);
      const auto got = moveFor(c, cycles, true);
      EXPECT_EQ(std::memcmp(&got->cpu, &want->cpu, sizeof got->cpu), 0);
      EXPECT_TRUE(got->memory.systemRam == want->memory.systemRam);
      EXPECT_TRUE(got->memory.slotView == want->memory.slotView);
    }
  }
}

}  // namespace
