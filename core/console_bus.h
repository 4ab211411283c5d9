#pragma once
#include <algorithm>
#include <climits>
#include <cstring>

#include "core/io_bus.h"
#include "core/machine.h"
#include "core/memory_map.h"

// The console as the Z80 sees it: memory through the mapper, ports through the I/O bus.
struct ConsoleBus {
  Machine& machine;
  // The frame loop's budget before an instruction it runs on its own (executeInstruction):
  // minus the cycles left. Its straight runs hand block instructions their room directly.
  int32_t cycleBudget;
  // The frame loop runs instructions on while its budget stays below this: 0, or the
  // lowest number once it must act before the next instruction: HALT ran, a port read
  // may have called a host hook, or the interrupt line is raised with interrupts enabled
  // (after a port access or the EI or RETN that enabled them).
  int32_t runLimit = 0;
  int32_t read(int32_t address) const { return readMemory(machine.memory, address); }
  void write(int32_t address, int32_t value) { writeMemory(machine.memory, address, value); }
  // Both bytes in work RAM below the mapper registers (the stack, mostly): stored straight,
  // with no call on the way that would make the CPU's handlers keep registers around it.
  void writeWord(int32_t address, int32_t value) {
    if (address >= 0xC000 && address < 0xFFFB) {
      machine.memory.systemRam[address & 0x1FFF] = static_cast<uint8_t>(value);
      machine.memory.systemRam[(address + 1) & 0x1FFF] = static_cast<uint8_t>(value >> 8);
      return;
    }
    writeBytes(address, value);
  }
  // Any other word: byte by byte, low byte first.
  [[gnu::noinline]] void writeBytes(int32_t address, int32_t value) {
    write(address, value & 0xFF);
    write((address + 1) & 0xFFFF, (value >> 8) & 0xFF);
  }
  int32_t in(int32_t port) {
    const int32_t value = readPort(machine, port);
    if (portReadCallsHost(port)) {
      runLimit = INT32_MIN;
    } else {
      stopIfLineTaken();
    }
    return value;
  }
  void out(int32_t port, int32_t value) {
    // Ports BEh and BFh are the VDP's data and control ports on every edition. Video RAM
    // writes through the data port (OTIR's bytes, mostly) cannot touch the interrupt line.
    if (port == 0xBE && machine.vdp.code != 3) {
      writeVram(machine.vdp, value);
      return;
    }
    if (port == 0xBF) {
      writeControlPort(machine, value);
    } else {
      writePort(machine, port, value);
    }
    stopIfLineTaken();
  }
  // Only the VDP's control port moves the interrupt line on a write; every edition
  // answers it at an odd port from 81h to BFh.
  bool outLeavesLine(int32_t port) const { return port < 0x81 || port > 0xBF || !(port & 1); }
  // `count` bytes read from `address` on (stepping by `step`) out to the port, as as many
  // calls of out(port, read(address)) would send them; address ends past the last.
  void outBytes(int32_t port, int32_t& address, int32_t step, int32_t count) {
    Vdp& vdp = machine.vdp;
    if (port == 0xBE && vdp.code != 3) {
      ++vdp.vramWrites;  // once for the whole block: the renderer looks only between lines
      int32_t to = vdp.address;
      int32_t mask = 0;
      if (const uint8_t* from = sourceRun(address, step, count, mask)) {
        uint8_t* vram = vdp.vram.data();
        int32_t at = address;
        if (step > 0) {
          // Runs that neither video RAM's end nor work RAM's mirror boundary breaks.
          for (int32_t left = count; left > 0;) {
            const int32_t first = at & mask;
            const int32_t n = std::min({left, 0x4000 - to, mask + 1 - first});
            std::memcpy(vram + to, from + first, static_cast<size_t>(n));
            to = (to + n) & 0x3FFF;
            at += n;
            left -= n;
          }
        } else {
          for (int32_t k = 0; k < count; ++k) {
            vram[to] = from[at & mask];
            to = (to + 1) & 0x3FFF;
            at += step;
          }
        }
        address = at & 0xFFFF;
      } else {
        for (int32_t k = 0; k < count; ++k) {
          vdp.vram[to] = static_cast<uint8_t>(read(address));
          to = (to + 1) & 0x3FFF;
          address = (address + step) & 0xFFFF;
        }
      }
      vdp.address = to;
      vdp.expectFirstByte = -1;
      return;
    }
    for (int32_t k = 0; k < count; ++k) {
      out(port, read(address));
      address = (address + step) & 0xFFFF;
    }
  }
  // LDIR or LDDR's next `count` passes moved at once, when every write lands in work RAM
  // below the mapper registers and the instruction itself (at `code`) lies below work
  // RAM, so no pass can rewrite it; otherwise moves nothing and says so. Bytes go one at
  // a time in pass order, so overlapping moves come out as the passes make them.
  bool moveBytes(int32_t& hl, int32_t& de, int32_t step, int32_t count, int32_t code) {
    const int32_t lowest = step > 0 ? de : de - (count - 1);
    if (code >= 0xBFFF || lowest < 0xC000 || lowest + count > 0xFFFC) return false;
    int32_t mask = 0;
    const uint8_t* from = sourceRun(hl, step, count, mask);
    if (!from) return false;
    uint8_t* ram = machine.memory.systemRam.data();
    int32_t source = hl;
    int32_t target = de;
    int32_t left = count;
    // Forward runs that no mirror boundary breaks and that never read a byte the run
    // itself wrote go in one copy; anything else byte by byte.
    while (step > 0 && left > 0) {
      const uint8_t* in = from + (source & mask);
      uint8_t* out = ram + (target & 0x1FFF);
      const int32_t n = std::min({left, 0x2000 - (target & 0x1FFF), mask + 1 - (source & mask)});
      if (mask == 0x1FFF && in < out && in + n > out) break;
      std::memmove(out, in, static_cast<size_t>(n));
      source += n;
      target += n;
      left -= n;
    }
    for (; left > 0; --left) {
      ram[target & 0x1FFF] = from[source & mask];
      source += step;
      target += step;
    }
    hl = source & 0xFFFF;
    de = target & 0xFFFF;
    return true;
  }
  // Where `count` reads from `address` on (stepping by `step`) all fall in one of the
  // slot view or work RAM without wrapping at the top of memory: the bytes, indexed by
  // address & mask. Otherwise null.
  const uint8_t* sourceRun(int32_t address, int32_t step, int32_t count, int32_t& mask) const {
    const int32_t lowest = step > 0 ? address : address - (count - 1);
    const int32_t end = lowest + count;
    if (lowest < 0) return nullptr;
    if (end <= 0xC000) {
      mask = 0xFFFF;
      return machine.memory.slotView.data();
    }
    if (lowest >= 0xC000 && end <= 0x10000) {
      mask = 0x1FFF;
      return machine.memory.systemRam.data();
    }
    return nullptr;
  }
  void halted() { runLimit = INT32_MIN; }
  // EI, or a RETN that set IFF1.
  void interruptsEnabled() { stopIfLineTaken(); }
  void stopIfLineTaken() {
    if (machine.irqLine && machine.cpu.iff1) runLimit = INT32_MIN;
  }
  bool irqRaised() const { return machine.irqLine != 0; }
  int32_t roomForRepeats() const { return -cycleBudget; }
};
