#pragma once
#include "core/io_bus.h"
#include "core/machine.h"
#include "core/memory_map.h"

// The console as the Z80 sees it: memory through the mapper, ports through the I/O bus.
struct ConsoleBus {
  Machine& machine;
  int32_t cycleBudget;  // the frame loop's before this instruction: minus the cycles left
  int32_t read(int32_t address) const { return readMemory(machine.memory, address); }
  void write(int32_t address, int32_t value) { writeMemory(machine.memory, address, value); }
  int32_t in(int32_t port) { return readPort(machine, port); }
  void out(int32_t port, int32_t value) { writePort(machine, port, value); }
  bool irqRaised() const { return machine.irqLine != 0; }
  int32_t roomForRepeats() const { return -cycleBudget; }
};
