#pragma once
#include <cstdint>
#include <initializer_list>

#include "core/flat_bus.h"
#include "core/z80.h"
#include "core/z80_unprefixed.h"

// A Z80 in its reset state on a flat bus, with a program loaded at 0000h.
struct Z80Rig {
  Z80Cpu cpu;
  FlatBus bus;

  explicit Z80Rig(std::initializer_list<int32_t> program = {}) { loadBytes(bus, 0, program); }

  int step() { return executeInstruction(cpu, bus); }
  int steps(int count) {
    int total = 0;
    for (int n = 0; n < count; ++n) total += step();
    return total;
  }
  int32_t f() const { return packFlags(cpu); }
  void setF(int32_t value) { unpackFlags(cpu, value); }
};

// F bits, for building expected flag bytes.
constexpr int32_t kFlagS = 0x80, kFlagZ = 0x40, kFlag5 = 0x20, kFlagH = 0x10, kFlag3 = 0x08,
                  kFlagPV = 0x04, kFlagN = 0x02, kFlagC = 0x01;
