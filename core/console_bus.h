#pragma once
#include <climits>

#include "core/io_bus.h"
#include "core/machine.h"
#include "core/memory_map.h"

// The console as the Z80 sees it: memory through the mapper, ports through the I/O bus.
struct ConsoleBus {
  Machine& machine;
  int32_t cycleBudget;  // the frame loop's before this instruction: minus the cycles left
  // The frame loop runs instructions on while its budget stays below this: 0, or the
  // lowest number once a port access or HALT may have changed the interrupt line, the
  // halted flag or what the host hooks hold.
  int32_t runLimit = 0;
  int32_t read(int32_t address) const { return readMemory(machine.memory, address); }
  void write(int32_t address, int32_t value) { writeMemory(machine.memory, address, value); }
  int32_t in(int32_t port) {
    runLimit = INT32_MIN;
    return readPort(machine, port);
  }
  void out(int32_t port, int32_t value) {
    runLimit = INT32_MIN;
    writePort(machine, port, value);
  }
  void halted() { runLimit = INT32_MIN; }
  bool irqRaised() const { return machine.irqLine != 0; }
  int32_t roomForRepeats() const { return -cycleBudget; }
};
