/*
 * Decodes the Z80's I/O port reads and writes in one of three ways, chosen by the edition's rules.
 * readPort and writePort turn away ports outside 00-FF, then hand the port to the Full,
 * BrannockPlus or Halberd decoder. Controller reads run the host's input step and then the movie
 * hook, both on the stored controller byte. Under Full decoding, odd ports below 40 set the I/O
 * control latch, and export consoles fold that latch back into later controller reads.
 */
#include "core/io_bus.h"

#include "core/machine.h"

namespace {

// The controller field is passed by reference, so a replayed byte overwrites the stored one and
// later reads see it too.
void runMovieHook(Machine& machine, int32_t& value) {
  if (machine.host.recordOrReplayPortValue)
    machine.host.recordOrReplayPortValue(machine.host.context, machine, value);
}

int32_t readPortDc(Machine& machine) {
  if (machine.host.portAInputStep) machine.host.portAInputStep(machine.host.context, machine);
  runMovieHook(machine, machine.controllers.portDcValue);
  int32_t result = machine.controllers.portDcValue;
  const int32_t control = machine.io.ioControl;
  // With port A's TR line an output, an export console reads back its level in bit 5.
  if (!machine.isGameGear && machine.region == 1 && !(control & 0x01)) {
    result = (result & 0xDF) | ((control & 0x10) << 1);
  }
  return result;
}

int32_t readPortDd(Machine& machine) {
  if (machine.host.portBInputStep) machine.host.portBInputStep(machine.host.context, machine);
  runMovieHook(machine, machine.controllers.portDdValue);
  int32_t result = machine.controllers.portDdValue;
  const int32_t control = machine.io.ioControl;
  // Games tell the regions apart by whether the TH levels they write come back here.
  if (machine.region == 1) {
    // Bits 6 and 7 can only be forced to 1 here, while bit 3 takes the control level either way.
    // With control 00 all three are outputs: bit 3 clears, and bits 6 and 7 keep their stored
    // values.
    if (!(control & 0x02)) result |= (control & 0x20) << 1;
    if (!(control & 0x04)) result = (result & 0xF7) | ((control & 0x40) >> 3);
    if (!(control & 0x08)) result |= control & 0x80;
  }
  return result;
}

// Runs no input step, only the movie hook.
int32_t readGameGearStart(Machine& machine) {
  runMovieHook(machine, machine.controllers.ggPort0Value);
  return machine.controllers.ggPort0Value;
}

int32_t readPortFull(Machine& machine, int32_t port) {
  if (port < 0x40) {
    if (port == 0) {
      if (machine.isGameGear) return readGameGearStart(machine);
      return machine.region == 1 ? 0xFF : 0xBF;
    }
    return 0xFF;
  }
  if (port < 0x80) return (port & 1) ? 0xFF : readVCounter(machine);
  if (port < 0xC0) return (port & 1) ? readStatusPort(machine) : readDataPort(machine);
  if (!(port & 1)) return readPortDc(machine);
  // Under Full decoding, a Game Gear reads 0 from every odd port from C0 up.
  if (machine.isGameGear) return 0;
  return readPortDd(machine);
}

int32_t readPortBrannockPlus(Machine& machine, int32_t port) {
  if (port == 0) {
    if (machine.isGameGear) return readGameGearStart(machine);
    return 0xFF;
  }
  if (port >= 0x40 && port < 0x80) return (port & 1) ? 0xFF : readVCounter(machine);
  if (port >= 0x80 && port < 0xC0)
    return (port & 1) ? readStatusPort(machine) : readDataPort(machine);
  if (port >= 0xC0) {
    ControllerState& pads = machine.controllers;
    int32_t& value = (port & 1) ? pads.portDdValue : pads.portDcValue;
    runMovieHook(machine, value);
    return value;
  }
  return 0xFF;
}

int32_t readPortHalberd(Machine& machine, int32_t port) {
  switch (port) {
    // Plain reads with no host hooks. Port DD falls to the default and reads FF.
    case 0x00: return machine.controllers.ggPort0Value;
    case 0x7E: return readVCounter(machine);
    case 0xBE: return readDataPort(machine);
    case 0xBF: return readStatusPort(machine);
    case 0xDC: return machine.controllers.portDcValue;
    default: return 0xFF;
  }
}

void writePortFull(Machine& machine, int32_t port, int32_t value) {
  if (port < 0x40) {
    // On a Game Gear, ports 00-06 go to the data port rather than the control latch.
    if (machine.isGameGear && port <= 0x06) {
      writeDataPort(machine, value);
    } else if (port & 1) {
      machine.io.ioControl = value & 0xFF;
    }
  } else if (port < 0x80) {
    // Only 7E and 7F reach the PSG, and a muted write is dropped, not held back.
    if (port >= 0x7E && !machine.soundMuted) writePsg(machine.psg, value);
  } else if (port < 0xC0) {
    if (port & 1) {
      writeControlPort(machine, value);
    } else {
      writeDataPort(machine, value);
    }
  }
}

// Writes to the I/O control latch and to the PSG are ignored, so ioControl keeps its last value.
void writePortBrannockPlus(Machine& machine, int32_t port, int32_t value) {
  if (port <= 0x06) {
    if (machine.isGameGear) writeDataPort(machine, value);
  } else if (port >= 0x80 && port < 0xC0) {
    if (port & 1) {
      writeControlPort(machine, value);
    } else {
      writeDataPort(machine, value);
    }
  }
}

void writePortHalberd(Machine& machine, int32_t port, int32_t value) {
  if (port == 0xBD || port == 0xBF) {
    writeControlPort(machine, value);
  } else if (port == 0xBE || port <= 0x05) {
    writeDataPort(machine, value);
  }
}

}  // namespace

int32_t readPort(Machine& machine, int32_t port) {
  if (port < 0 || port > 0xFF) return 0xFF;
  // Any decoding that no case returns for falls through to Full.
  switch (machine.rules->ports) {
    case PortDecoding::BrannockPlus: return readPortBrannockPlus(machine, port);
    case PortDecoding::Halberd: return readPortHalberd(machine, port);
    case PortDecoding::Full: break;
  }
  return readPortFull(machine, port);
}

void writePort(Machine& machine, int32_t port, int32_t value) {
  if (port < 0 || port > 0xFF) return;
  // Every decoder sees only the low byte, so 0x1AB arrives as 0xAB.
  value &= 0xFF;
  switch (machine.rules->ports) {
    case PortDecoding::BrannockPlus: writePortBrannockPlus(machine, port, value); return;
    case PortDecoding::Halberd: writePortHalberd(machine, port, value); return;
    case PortDecoding::Full: break;
  }
  writePortFull(machine, port, value);
}
