// Repeating block instructions may run their passes in one call when the caller gives
// them room; everything they do must then be exactly what one pass per call does.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/z80_rig.h"

namespace {

struct RepeatCase {
  const char* name;
  std::vector<int32_t> program;  // at 0100h
  int32_t hl, de, bc, a;
};

// Runs for at least `cycles` T-states from a fresh rig; with inPlace the instructions get
// the rest of those cycles as room, else each pass is a call of its own.
Z80Rig runFor(const RepeatCase& c, int32_t cycles, bool inPlace, bool irqLine, int* calls) {
  Z80Rig rig;
  for (int32_t k = 0; k < 0x100; ++k) rig.bus.memory[0xC000 + k] = static_cast<uint8_t>(k * 7);
  for (int32_t k = 0; k < 256; ++k) rig.bus.portInput[k] = static_cast<uint8_t>(k ^ 0x5A);
  std::vector<int32_t> program = c.program;
  int32_t at = 0x100;
  for (const int32_t b : program) rig.bus.memory[at++] = static_cast<uint8_t>(b);
  rig.cpu.pc = 0x100;
  rig.cpu.hl = c.hl;
  rig.cpu.de = c.de;
  setBc(rig.cpu, c.bc);
  rig.cpu.a = c.a;
  rig.cpu.iff1 = rig.cpu.iff2 = kTrue;
  rig.bus.irqLine = irqLine;
  int32_t total = 0;
  *calls = 0;
  while (total < cycles) {
    rig.bus.repeatRoom = inPlace ? cycles - total : 0;
    total += rig.step();
    ++*calls;
  }
  EXPECT_EQ(total >= cycles && total < cycles + 23, true) << c.name;
  return rig;
}

void expectSame(const Z80Rig& got, const Z80Rig& want, const char* name) {
  EXPECT_EQ(std::memcmp(&got.cpu, &want.cpu, sizeof got.cpu), 0) << name;
  EXPECT_TRUE(got.bus.memory == want.bus.memory) << name;
  EXPECT_TRUE(got.bus.memoryWrites == want.bus.memoryWrites) << name;
  EXPECT_TRUE(got.bus.portWrites == want.bus.portWrites) << name;
  EXPECT_TRUE(got.bus.portReads == want.bus.portReads) << name;
}

const RepeatCase kCases[] = {
    {"ldir", {0xED, 0xB0}, 0xC000, 0xD000, 40, 0x13},
    {"lddr", {0xED, 0xB8}, 0xC0FF, 0xD0FF, 40, 0x13},
    {"cpir_found", {0xED, 0xB1}, 0xC000, 0, 64, 0x23},  // 7k = 23h at k = 5
    {"cpir_not_found", {0xED, 0xB1}, 0xC000, 0, 30, 0x01},
    {"cpdr", {0xED, 0xB9}, 0xC0FF, 0, 50, 0x04},
    {"inir", {0xED, 0xB2}, 0xD000, 0, 0x20BE, 0},
    {"indr", {0xED, 0xBA}, 0xD0FF, 0, 0x207F, 0},
    {"otir", {0xED, 0xB3}, 0xC000, 0, 0x30BF, 0},
    {"otdr", {0xED, 0xBB}, 0xC0FF, 0, 0x00BE, 0},  // B = 0: 256 passes
    // Writes over its own opcode on the third pass: the next pass is what is there now.
    {"ldir_over_itself", {0xED, 0xB0}, 0xC010, 0x00FE, 8, 0},
    // A second repeat right behind the first, and a pair counted down to the end.
    {"otir_then_ldir", {0xED, 0xB3, 0xED, 0xB0}, 0xC000, 0xD000, 0x0ABE, 0},
};

TEST(Z80BlockRepeat, PassesRunInPlaceExactlyAsOnePerCall) {
  for (const RepeatCase& c : kCases) {
    for (const int32_t cycles : {1, 50, 400, 6000}) {
      SCOPED_TRACE(testing::Message() << c.name << " for " << cycles << " cycles");
      int onePerCall = 0, inPlace = 0;
      const Z80Rig want = runFor(c, cycles, false, false, &onePerCall);
      const Z80Rig got = runFor(c, cycles, true, false, &inPlace);
      expectSame(got, want, c.name);
      if (cycles >= 400) {
        EXPECT_LT(inPlace, onePerCall);
      }
    }
  }
}

TEST(Z80BlockRepeat, AnInterruptThatCanBeTakenStopsEveryPass) {
  for (const RepeatCase& c : kCases) {
    int onePerCall = 0, inPlace = 0;
    const Z80Rig want = runFor(c, 400, false, true, &onePerCall);
    const Z80Rig got = runFor(c, 400, true, true, &inPlace);
    expectSame(got, want, c.name);
    EXPECT_EQ(inPlace, onePerCall) << c.name;
  }
  // With interrupts disabled a raised line changes nothing.
  const RepeatCase& ldir = kCases[0];
  Z80Rig rig({0xED, 0xB0});
  rig.cpu.hl = ldir.hl;
  rig.cpu.de = ldir.de;
  setBc(rig.cpu, 3);
  rig.bus.irqLine = true;
  rig.bus.repeatRoom = 1000;
  EXPECT_EQ(rig.step(), 21 + 21 + 16);
  EXPECT_EQ(rig.cpu.r, 0x80 + 3);
  EXPECT_EQ(rig.cpu.pc, 2);
}

}  // namespace
