#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/z80.h"

// The decoders that follow the CB, ED, DD and FD prefixes. Each adds 1 to R before it
// fetches its opcode byte and returns the whole instruction's T-states, prefix included.

// --- CB: rotates, shifts, BIT, RES, SET. ---

// One CB opcode with its register, operation and bit known at compile time, so the
// register and operation selections fold away.
template <int op, class Bus>
Z80_INLINE int cbOp(Z80Cpu& cpu, Bus& bus) {
  constexpr int code = op & 7;
  constexpr bool isBit = (op & 0xC0) == 0x40;
  if constexpr (code == 6) {
    const int32_t v = bus.read(cpu.hl);
    if constexpr (isBit) {
      bitTest(cpu, (op >> 3) & 7, v);
      return 12;
    } else {
      return storeByte<15>(bus, cpu.hl, cbResult(cpu, op, v));
    }
  } else {
    const int32_t v = readRegister(cpu, code);
    if constexpr (isBit) {
      bitTest(cpu, (op >> 3) & 7, v);
    } else {
      writeRegister(cpu, code, cbResult(cpu, op, v));
    }
    return 8;
  }
}

// Inlined into the unprefixed decoder: CB instructions are common in tight loops, and pc
// stays where that decoder keeps it.
template <class Bus>
Z80_INLINE int executeCb(Z80Cpu& cpu, int32_t& pc, Bus& bus) {
  bumpR(cpu, 1);
  switch (fetchByte(pc, bus)) {
    case 0x00: return cbOp<0x00>(cpu, bus);
    case 0x01: return cbOp<0x01>(cpu, bus);
    case 0x02: return cbOp<0x02>(cpu, bus);
    case 0x03: return cbOp<0x03>(cpu, bus);
    case 0x04: return cbOp<0x04>(cpu, bus);
    case 0x05: return cbOp<0x05>(cpu, bus);
    case 0x06: return cbOp<0x06>(cpu, bus);
    case 0x07: return cbOp<0x07>(cpu, bus);
    case 0x08: return cbOp<0x08>(cpu, bus);
    case 0x09: return cbOp<0x09>(cpu, bus);
    case 0x0A: return cbOp<0x0A>(cpu, bus);
    case 0x0B: return cbOp<0x0B>(cpu, bus);
    case 0x0C: return cbOp<0x0C>(cpu, bus);
    case 0x0D: return cbOp<0x0D>(cpu, bus);
    case 0x0E: return cbOp<0x0E>(cpu, bus);
    case 0x0F: return cbOp<0x0F>(cpu, bus);
    case 0x10: return cbOp<0x10>(cpu, bus);
    case 0x11: return cbOp<0x11>(cpu, bus);
    case 0x12: return cbOp<0x12>(cpu, bus);
    case 0x13: return cbOp<0x13>(cpu, bus);
    case 0x14: return cbOp<0x14>(cpu, bus);
    case 0x15: return cbOp<0x15>(cpu, bus);
    case 0x16: return cbOp<0x16>(cpu, bus);
    case 0x17: return cbOp<0x17>(cpu, bus);
    case 0x18: return cbOp<0x18>(cpu, bus);
    case 0x19: return cbOp<0x19>(cpu, bus);
    case 0x1A: return cbOp<0x1A>(cpu, bus);
    case 0x1B: return cbOp<0x1B>(cpu, bus);
    case 0x1C: return cbOp<0x1C>(cpu, bus);
    case 0x1D: return cbOp<0x1D>(cpu, bus);
    case 0x1E: return cbOp<0x1E>(cpu, bus);
    case 0x1F: return cbOp<0x1F>(cpu, bus);
    case 0x20: return cbOp<0x20>(cpu, bus);
    case 0x21: return cbOp<0x21>(cpu, bus);
    case 0x22: return cbOp<0x22>(cpu, bus);
    case 0x23: return cbOp<0x23>(cpu, bus);
    case 0x24: return cbOp<0x24>(cpu, bus);
    case 0x25: return cbOp<0x25>(cpu, bus);
    case 0x26: return cbOp<0x26>(cpu, bus);
    case 0x27: return cbOp<0x27>(cpu, bus);
    case 0x28: return cbOp<0x28>(cpu, bus);
    case 0x29: return cbOp<0x29>(cpu, bus);
    case 0x2A: return cbOp<0x2A>(cpu, bus);
    case 0x2B: return cbOp<0x2B>(cpu, bus);
    case 0x2C: return cbOp<0x2C>(cpu, bus);
    case 0x2D: return cbOp<0x2D>(cpu, bus);
    case 0x2E: return cbOp<0x2E>(cpu, bus);
    case 0x2F: return cbOp<0x2F>(cpu, bus);
    case 0x30: return cbOp<0x30>(cpu, bus);
    case 0x31: return cbOp<0x31>(cpu, bus);
    case 0x32: return cbOp<0x32>(cpu, bus);
    case 0x33: return cbOp<0x33>(cpu, bus);
    case 0x34: return cbOp<0x34>(cpu, bus);
    case 0x35: return cbOp<0x35>(cpu, bus);
    case 0x36: return cbOp<0x36>(cpu, bus);
    case 0x37: return cbOp<0x37>(cpu, bus);
    case 0x38: return cbOp<0x38>(cpu, bus);
    case 0x39: return cbOp<0x39>(cpu, bus);
    case 0x3A: return cbOp<0x3A>(cpu, bus);
    case 0x3B: return cbOp<0x3B>(cpu, bus);
    case 0x3C: return cbOp<0x3C>(cpu, bus);
    case 0x3D: return cbOp<0x3D>(cpu, bus);
    case 0x3E: return cbOp<0x3E>(cpu, bus);
    case 0x3F: return cbOp<0x3F>(cpu, bus);
    case 0x40: return cbOp<0x40>(cpu, bus);
    case 0x41: return cbOp<0x41>(cpu, bus);
    case 0x42: return cbOp<0x42>(cpu, bus);
    case 0x43: return cbOp<0x43>(cpu, bus);
    case 0x44: return cbOp<0x44>(cpu, bus);
    case 0x45: return cbOp<0x45>(cpu, bus);
    case 0x46: return cbOp<0x46>(cpu, bus);
    case 0x47: return cbOp<0x47>(cpu, bus);
    case 0x48: return cbOp<0x48>(cpu, bus);
    case 0x49: return cbOp<0x49>(cpu, bus);
    case 0x4A: return cbOp<0x4A>(cpu, bus);
    case 0x4B: return cbOp<0x4B>(cpu, bus);
    case 0x4C: return cbOp<0x4C>(cpu, bus);
    case 0x4D: return cbOp<0x4D>(cpu, bus);
    case 0x4E: return cbOp<0x4E>(cpu, bus);
    case 0x4F: return cbOp<0x4F>(cpu, bus);
    case 0x50: return cbOp<0x50>(cpu, bus);
    case 0x51: return cbOp<0x51>(cpu, bus);
    case 0x52: return cbOp<0x52>(cpu, bus);
    case 0x53: return cbOp<0x53>(cpu, bus);
    case 0x54: return cbOp<0x54>(cpu, bus);
    case 0x55: return cbOp<0x55>(cpu, bus);
    case 0x56: return cbOp<0x56>(cpu, bus);
    case 0x57: return cbOp<0x57>(cpu, bus);
    case 0x58: return cbOp<0x58>(cpu, bus);
    case 0x59: return cbOp<0x59>(cpu, bus);
    case 0x5A: return cbOp<0x5A>(cpu, bus);
    case 0x5B: return cbOp<0x5B>(cpu, bus);
    case 0x5C: return cbOp<0x5C>(cpu, bus);
    case 0x5D: return cbOp<0x5D>(cpu, bus);
    case 0x5E: return cbOp<0x5E>(cpu, bus);
    case 0x5F: return cbOp<0x5F>(cpu, bus);
    case 0x60: return cbOp<0x60>(cpu, bus);
    case 0x61: return cbOp<0x61>(cpu, bus);
    case 0x62: return cbOp<0x62>(cpu, bus);
    case 0x63: return cbOp<0x63>(cpu, bus);
    case 0x64: return cbOp<0x64>(cpu, bus);
    case 0x65: return cbOp<0x65>(cpu, bus);
    case 0x66: return cbOp<0x66>(cpu, bus);
    case 0x67: return cbOp<0x67>(cpu, bus);
    case 0x68: return cbOp<0x68>(cpu, bus);
    case 0x69: return cbOp<0x69>(cpu, bus);
    case 0x6A: return cbOp<0x6A>(cpu, bus);
    case 0x6B: return cbOp<0x6B>(cpu, bus);
    case 0x6C: return cbOp<0x6C>(cpu, bus);
    case 0x6D: return cbOp<0x6D>(cpu, bus);
    case 0x6E: return cbOp<0x6E>(cpu, bus);
    case 0x6F: return cbOp<0x6F>(cpu, bus);
    case 0x70: return cbOp<0x70>(cpu, bus);
    case 0x71: return cbOp<0x71>(cpu, bus);
    case 0x72: return cbOp<0x72>(cpu, bus);
    case 0x73: return cbOp<0x73>(cpu, bus);
    case 0x74: return cbOp<0x74>(cpu, bus);
    case 0x75: return cbOp<0x75>(cpu, bus);
    case 0x76: return cbOp<0x76>(cpu, bus);
    case 0x77: return cbOp<0x77>(cpu, bus);
    case 0x78: return cbOp<0x78>(cpu, bus);
    case 0x79: return cbOp<0x79>(cpu, bus);
    case 0x7A: return cbOp<0x7A>(cpu, bus);
    case 0x7B: return cbOp<0x7B>(cpu, bus);
    case 0x7C: return cbOp<0x7C>(cpu, bus);
    case 0x7D: return cbOp<0x7D>(cpu, bus);
    case 0x7E: return cbOp<0x7E>(cpu, bus);
    case 0x7F: return cbOp<0x7F>(cpu, bus);
    case 0x80: return cbOp<0x80>(cpu, bus);
    case 0x81: return cbOp<0x81>(cpu, bus);
    case 0x82: return cbOp<0x82>(cpu, bus);
    case 0x83: return cbOp<0x83>(cpu, bus);
    case 0x84: return cbOp<0x84>(cpu, bus);
    case 0x85: return cbOp<0x85>(cpu, bus);
    case 0x86: return cbOp<0x86>(cpu, bus);
    case 0x87: return cbOp<0x87>(cpu, bus);
    case 0x88: return cbOp<0x88>(cpu, bus);
    case 0x89: return cbOp<0x89>(cpu, bus);
    case 0x8A: return cbOp<0x8A>(cpu, bus);
    case 0x8B: return cbOp<0x8B>(cpu, bus);
    case 0x8C: return cbOp<0x8C>(cpu, bus);
    case 0x8D: return cbOp<0x8D>(cpu, bus);
    case 0x8E: return cbOp<0x8E>(cpu, bus);
    case 0x8F: return cbOp<0x8F>(cpu, bus);
    case 0x90: return cbOp<0x90>(cpu, bus);
    case 0x91: return cbOp<0x91>(cpu, bus);
    case 0x92: return cbOp<0x92>(cpu, bus);
    case 0x93: return cbOp<0x93>(cpu, bus);
    case 0x94: return cbOp<0x94>(cpu, bus);
    case 0x95: return cbOp<0x95>(cpu, bus);
    case 0x96: return cbOp<0x96>(cpu, bus);
    case 0x97: return cbOp<0x97>(cpu, bus);
    case 0x98: return cbOp<0x98>(cpu, bus);
    case 0x99: return cbOp<0x99>(cpu, bus);
    case 0x9A: return cbOp<0x9A>(cpu, bus);
    case 0x9B: return cbOp<0x9B>(cpu, bus);
    case 0x9C: return cbOp<0x9C>(cpu, bus);
    case 0x9D: return cbOp<0x9D>(cpu, bus);
    case 0x9E: return cbOp<0x9E>(cpu, bus);
    case 0x9F: return cbOp<0x9F>(cpu, bus);
    case 0xA0: return cbOp<0xA0>(cpu, bus);
    case 0xA1: return cbOp<0xA1>(cpu, bus);
    case 0xA2: return cbOp<0xA2>(cpu, bus);
    case 0xA3: return cbOp<0xA3>(cpu, bus);
    case 0xA4: return cbOp<0xA4>(cpu, bus);
    case 0xA5: return cbOp<0xA5>(cpu, bus);
    case 0xA6: return cbOp<0xA6>(cpu, bus);
    case 0xA7: return cbOp<0xA7>(cpu, bus);
    case 0xA8: return cbOp<0xA8>(cpu, bus);
    case 0xA9: return cbOp<0xA9>(cpu, bus);
    case 0xAA: return cbOp<0xAA>(cpu, bus);
    case 0xAB: return cbOp<0xAB>(cpu, bus);
    case 0xAC: return cbOp<0xAC>(cpu, bus);
    case 0xAD: return cbOp<0xAD>(cpu, bus);
    case 0xAE: return cbOp<0xAE>(cpu, bus);
    case 0xAF: return cbOp<0xAF>(cpu, bus);
    case 0xB0: return cbOp<0xB0>(cpu, bus);
    case 0xB1: return cbOp<0xB1>(cpu, bus);
    case 0xB2: return cbOp<0xB2>(cpu, bus);
    case 0xB3: return cbOp<0xB3>(cpu, bus);
    case 0xB4: return cbOp<0xB4>(cpu, bus);
    case 0xB5: return cbOp<0xB5>(cpu, bus);
    case 0xB6: return cbOp<0xB6>(cpu, bus);
    case 0xB7: return cbOp<0xB7>(cpu, bus);
    case 0xB8: return cbOp<0xB8>(cpu, bus);
    case 0xB9: return cbOp<0xB9>(cpu, bus);
    case 0xBA: return cbOp<0xBA>(cpu, bus);
    case 0xBB: return cbOp<0xBB>(cpu, bus);
    case 0xBC: return cbOp<0xBC>(cpu, bus);
    case 0xBD: return cbOp<0xBD>(cpu, bus);
    case 0xBE: return cbOp<0xBE>(cpu, bus);
    case 0xBF: return cbOp<0xBF>(cpu, bus);
    case 0xC0: return cbOp<0xC0>(cpu, bus);
    case 0xC1: return cbOp<0xC1>(cpu, bus);
    case 0xC2: return cbOp<0xC2>(cpu, bus);
    case 0xC3: return cbOp<0xC3>(cpu, bus);
    case 0xC4: return cbOp<0xC4>(cpu, bus);
    case 0xC5: return cbOp<0xC5>(cpu, bus);
    case 0xC6: return cbOp<0xC6>(cpu, bus);
    case 0xC7: return cbOp<0xC7>(cpu, bus);
    case 0xC8: return cbOp<0xC8>(cpu, bus);
    case 0xC9: return cbOp<0xC9>(cpu, bus);
    case 0xCA: return cbOp<0xCA>(cpu, bus);
    case 0xCB: return cbOp<0xCB>(cpu, bus);
    case 0xCC: return cbOp<0xCC>(cpu, bus);
    case 0xCD: return cbOp<0xCD>(cpu, bus);
    case 0xCE: return cbOp<0xCE>(cpu, bus);
    case 0xCF: return cbOp<0xCF>(cpu, bus);
    case 0xD0: return cbOp<0xD0>(cpu, bus);
    case 0xD1: return cbOp<0xD1>(cpu, bus);
    case 0xD2: return cbOp<0xD2>(cpu, bus);
    case 0xD3: return cbOp<0xD3>(cpu, bus);
    case 0xD4: return cbOp<0xD4>(cpu, bus);
    case 0xD5: return cbOp<0xD5>(cpu, bus);
    case 0xD6: return cbOp<0xD6>(cpu, bus);
    case 0xD7: return cbOp<0xD7>(cpu, bus);
    case 0xD8: return cbOp<0xD8>(cpu, bus);
    case 0xD9: return cbOp<0xD9>(cpu, bus);
    case 0xDA: return cbOp<0xDA>(cpu, bus);
    case 0xDB: return cbOp<0xDB>(cpu, bus);
    case 0xDC: return cbOp<0xDC>(cpu, bus);
    case 0xDD: return cbOp<0xDD>(cpu, bus);
    case 0xDE: return cbOp<0xDE>(cpu, bus);
    case 0xDF: return cbOp<0xDF>(cpu, bus);
    case 0xE0: return cbOp<0xE0>(cpu, bus);
    case 0xE1: return cbOp<0xE1>(cpu, bus);
    case 0xE2: return cbOp<0xE2>(cpu, bus);
    case 0xE3: return cbOp<0xE3>(cpu, bus);
    case 0xE4: return cbOp<0xE4>(cpu, bus);
    case 0xE5: return cbOp<0xE5>(cpu, bus);
    case 0xE6: return cbOp<0xE6>(cpu, bus);
    case 0xE7: return cbOp<0xE7>(cpu, bus);
    case 0xE8: return cbOp<0xE8>(cpu, bus);
    case 0xE9: return cbOp<0xE9>(cpu, bus);
    case 0xEA: return cbOp<0xEA>(cpu, bus);
    case 0xEB: return cbOp<0xEB>(cpu, bus);
    case 0xEC: return cbOp<0xEC>(cpu, bus);
    case 0xED: return cbOp<0xED>(cpu, bus);
    case 0xEE: return cbOp<0xEE>(cpu, bus);
    case 0xEF: return cbOp<0xEF>(cpu, bus);
    case 0xF0: return cbOp<0xF0>(cpu, bus);
    case 0xF1: return cbOp<0xF1>(cpu, bus);
    case 0xF2: return cbOp<0xF2>(cpu, bus);
    case 0xF3: return cbOp<0xF3>(cpu, bus);
    case 0xF4: return cbOp<0xF4>(cpu, bus);
    case 0xF5: return cbOp<0xF5>(cpu, bus);
    case 0xF6: return cbOp<0xF6>(cpu, bus);
    case 0xF7: return cbOp<0xF7>(cpu, bus);
    case 0xF8: return cbOp<0xF8>(cpu, bus);
    case 0xF9: return cbOp<0xF9>(cpu, bus);
    case 0xFA: return cbOp<0xFA>(cpu, bus);
    case 0xFB: return cbOp<0xFB>(cpu, bus);
    case 0xFC: return cbOp<0xFC>(cpu, bus);
    case 0xFD: return cbOp<0xFD>(cpu, bus);
    case 0xFE: return cbOp<0xFE>(cpu, bus);
    case 0xFF: return cbOp<0xFF>(cpu, bus);
  }
  __builtin_unreachable();  // the bus returns bytes, and every byte has a case
}

// --- ED: port transfers by C, 16-bit ADC/SBC and loads, the block instructions. ---

Z80_INLINE int neg(Z80Cpu& cpu) {
  const int32_t v = cpu.a;
  cpu.a = 0;
  sub8(cpu, v);
  return 8;
}

template <class Bus>
Z80_INLINE int retn(Z80Cpu& cpu, Bus& bus) {
  cpu.iff1 = cpu.iff2;
  if (cpu.iff1) bus.interruptsEnabled();
  cpu.pc = popWord(cpu, bus);
  return 14;
}

// LD A,I and LD A,R: P/V shows IFF2.
Z80_INLINE int ldAIr(Z80Cpu& cpu, int32_t v) {
  cpu.a = v;
  setSzxy(cpu, v);
  cpu.flagH = 0;
  cpu.flagN = 0;
  cpu.flagPV = cpu.iff2;
  return 9;
}

// The counter already includes this instruction's own increment.
Z80_INLINE int ldAR(Z80Cpu& cpu) {
  cpu.r &= 0x7F;
  return ldAIr(cpu, cpu.r | (cpu.rBit7 & 0x80));
}

Z80_INLINE int ldRA(Z80Cpu& cpu) {
  cpu.r = cpu.a;
  cpu.rBit7 = cpu.a & 0x80;
  return 9;
}

Z80_INLINE void digitFlags(Z80Cpu& cpu) { storeFlagRowKeepCarry(cpu, cpu.a); }

template <class Bus>
[[gnu::noinline]] int rrd(Z80Cpu& cpu, Bus& bus) {
  const int32_t m = bus.read(cpu.hl);
  bus.write(cpu.hl, ((cpu.a << 4) | (m >> 4)) & 0xFF);
  cpu.a = (cpu.a & 0xF0) | (m & 0x0F);
  digitFlags(cpu);
  return 18;
}

template <class Bus>
[[gnu::noinline]] int rld(Z80Cpu& cpu, Bus& bus) {
  const int32_t m = bus.read(cpu.hl);
  bus.write(cpu.hl, ((m << 4) | (cpu.a & 0x0F)) & 0xFF);
  cpu.a = (cpu.a & 0xF0) | (m >> 4);
  digitFlags(cpu);
  return 18;
}

// Block instructions: step is +1 for the I forms, -1 for the D forms. Each pass function
// performs one pass and tells whether a repeating form runs again.

// The LDI/LDD move on HL, DE and BC held by the caller; returns the byte moved.
template <class Bus>
Z80_INLINE int32_t moveByte(Bus& bus, int32_t& hl, int32_t& de, int32_t& bc, int32_t step) {
  const int32_t n = bus.read(hl);
  bus.write(de, n);
  de = (de + step) & 0xFFFF;
  hl = (hl + step) & 0xFFFF;
  bc = (bc - 1) & 0xFFFF;
  return n;
}

// The registers and flags after an LDI/LDD pass that moved n and left bc.
Z80_INLINE void endLdPass(Z80Cpu& cpu, int32_t hl, int32_t de, int32_t bc, int32_t n) {
  cpu.hl = hl;
  cpu.de = de;
  setBc(cpu, bc);
  // Raw numbers, not truth values: these reach the saved state as they are.
  cpu.flag3 = (n + cpu.a) & 8;
  cpu.flag5 = (n + cpu.a) & 2;
  cpu.flagPV = -static_cast<int32_t>(bc != 0);
  cpu.flagH = 0;
  cpu.flagN = 0;
}

template <class Bus>
Z80_INLINE void ldPass(Z80Cpu& cpu, Bus& bus, int32_t step) {
  int32_t hl = cpu.hl;
  int32_t de = cpu.de;
  int32_t bc = getBc(cpu);
  const int32_t n = moveByte(bus, hl, de, bc, step);
  endLdPass(cpu, hl, de, bc, n);
}

template <class Bus>
Z80_INLINE bool cpPass(Z80Cpu& cpu, Bus& bus, int32_t step) {
  const int32_t carry = cpu.flagC;
  cp8(cpu, bus.read(cpu.hl));
  cpu.hl = (cpu.hl + step) & 0xFFFF;
  const int32_t bc = (getBc(cpu) - 1) & 0xFFFF;
  setBc(cpu, bc);
  cpu.flagC = carry;
  cpu.flagPV = -static_cast<int32_t>(bc != 0);
  return bc != 0 && cpu.flagZ == 0;
}

// Z follows B for the single forms; the repeating forms set it on every pass.
template <class Bus>
Z80_INLINE bool inPass(Z80Cpu& cpu, Bus& bus, int32_t step, bool repeat) {
  bus.write(cpu.hl, bus.in(cpu.c));
  cpu.b = (cpu.b - 1) & 0xFF;
  cpu.hl = (cpu.hl + step) & 0xFFFF;
  cpu.flagN = -1;
  cpu.flagZ = repeat ? -1 : -static_cast<int32_t>(cpu.b == 0);
  return cpu.b != 0;
}

// OUTI and OUTD: B counts down before the byte goes out, and Z follows it.
template <class Bus>
Z80_INLINE void outPass(Z80Cpu& cpu, Bus& bus, int32_t step) {
  cpu.b = (cpu.b - 1) & 0xFF;
  bus.out(cpu.c, bus.read(cpu.hl));
  cpu.hl = (cpu.hl + step) & 0xFFFF;
  cpu.flagN = -1;
  cpu.flagZ = -static_cast<int32_t>(cpu.b == 0);
}

// A repeating form moves pc back onto its ED prefix, so that each pass is an instruction
// of its own. `room` is how many cycles the caller lets the instruction run before it
// must see it again (0: one pass per call). Within that room the
// next pass runs here at once, as the next call would run it: the ED prefix counts in R
// again, and the passes stop where the caller could take an interrupt or a pass rewrote
// the opcode (only passes that write memory, kWrites, can: no port maps memory).
template <bool kWrites, class Bus, class Pass>
Z80_INLINE int repeatBlock(Z80Cpu& cpu, Bus& bus, int32_t op, int32_t room, Pass pass) {
  int32_t spent = 0;
  for (;;) {
    if (!pass()) return spent + 16;
    spent += 21;
    const int32_t start = cpu.pc - 2;
    if (spent >= room || (cpu.iff1 && bus.irqRaised()) ||
        (kWrites && (bus.read(start) != 0xED || bus.read(start + 1) != op))) {
      cpu.pc = start;
      return spent;
    }
    bumpR(cpu, 1);
  }
}

// LDIR and LDDR, run as repeatBlock would run them, with HL, DE and BC kept in registers
// over the passes and stored once at the end: between two passes nothing reads them back,
// and memory writes cannot reach the CPU, the interrupt line or IFF1, so whether the
// caller could take an interrupt is also known before the first pass.
template <class Bus>
Z80_INLINE int repeatLd(Z80Cpu& cpu, Bus& bus, int32_t op, int32_t room, int32_t step) {
  int32_t hl = cpu.hl;
  int32_t de = cpu.de;
  int32_t bc = getBc(cpu);
  const bool interruptible = cpu.iff1 && bus.irqRaised();
  const int32_t start = cpu.pc - 2;
  // The passes stop at the last, or at the first whose cycles reach the room; where the
  // bus can move them all at once, the instruction is known not to change under them.
  const int32_t left = bc == 0 ? 0x10000 : bc;
  const int32_t fit = interruptible || room <= 21 ? 1 : (room - 1) / 21 + 1;
  const int32_t passes = std::min(left, fit);
  if (passes > 1 && bus.moveBytes(hl, de, step, passes, start)) {
    bc = (bc - passes) & 0xFFFF;
    endLdPass(cpu, hl, de, bc, bus.read((de - step) & 0xFFFF));
    bumpR(cpu, passes - 1);
    if (passes == left) return 21 * (passes - 1) + 16;
    cpu.pc = start;
    return 21 * passes;
  }
  int32_t spent = 0;
  for (;;) {
    const int32_t n = moveByte(bus, hl, de, bc, step);
    if (bc == 0) {
      endLdPass(cpu, hl, de, bc, n);
      return spent + 16;
    }
    spent += 21;
    if (spent >= room || interruptible || bus.read(start) != 0xED || bus.read(start + 1) != op) {
      endLdPass(cpu, hl, de, bc, n);
      cpu.pc = start;
      return spent;
    }
    bumpR(cpu, 1);
  }
}

// OTIR and OTDR, run as repeatBlock would run them: port writes reach neither the CPU nor
// memory, so B and HL stay in registers over the passes, R and the flags are set once (Z
// throughout). Where the bus says writes to the port cannot move the interrupt line,
// whether the caller could take an interrupt stays as it is over the passes, so their
// number is known before the first and the bus sends the bytes in one go; otherwise the
// line is asked after every pass.
template <class Bus>
Z80_INLINE int repeatOut(Z80Cpu& cpu, Bus& bus, int32_t room, int32_t step) {
  const int32_t left = cpu.b == 0 ? 256 : cpu.b;
  int32_t hl = cpu.hl;
  int32_t passes = 0;
  if (bus.outLeavesLine(cpu.c)) {
    // The passes stop at the first whose cycles reach the room.
    const int32_t fit = (cpu.iff1 && bus.irqRaised()) || room <= 21 ? 1 : (room - 1) / 21 + 1;
    passes = std::min(left, fit);
    bus.outBytes(cpu.c, hl, step, passes);
  } else {
    do {
      bus.out(cpu.c, bus.read(hl));
      hl = (hl + step) & 0xFFFF;
      ++passes;
    } while (passes < left && 21 * passes < room && !(cpu.iff1 && bus.irqRaised()));
  }
  cpu.b = (left - passes) & 0xFF;
  cpu.hl = hl;
  cpu.flagN = -1;
  cpu.flagZ = -1;
  bumpR(cpu, passes - 1);
  if (passes == left) return 21 * (passes - 1) + 16;
  cpu.pc -= 2;
  return 21 * passes;
}

// CPIR and CPDR, run as repeatBlock would run them: a pass only reads memory, so HL and BC
// stay in registers and the flags, which every pass sets in full, come from the last
// pass alone; whether the caller could take an interrupt is known before the first.
template <class Bus>
Z80_INLINE int repeatCp(Z80Cpu& cpu, Bus& bus, int32_t room, int32_t step) {
  int32_t hl = cpu.hl;
  int32_t bc = getBc(cpu);
  const bool interruptible = cpu.iff1 && bus.irqRaised();
  int32_t spent = 0;
  int32_t n = 0;
  bool last = false;
  for (;;) {
    n = bus.read(hl);
    hl = (hl + step) & 0xFFFF;
    bc = (bc - 1) & 0xFFFF;
    if (bc == 0 || n == cpu.a) {
      last = true;
      break;
    }
    spent += 21;
    if (spent >= room || interruptible) break;
    bumpR(cpu, 1);
  }
  const int32_t carry = cpu.flagC;
  cp8(cpu, n);
  cpu.hl = hl;
  setBc(cpu, bc);
  cpu.flagC = carry;
  cpu.flagPV = -static_cast<int32_t>(bc != 0);
  if (last) return spent + 16;
  cpu.pc -= 2;
  return spent;
}

// LDIR, CPIR, INIR, OTIR and their D forms (ED B0-B3, B8-BB), pc past the opcode.
template <class Bus>
[[gnu::noinline]] int repeatingBlock(Z80Cpu& cpu, Bus& bus, int32_t op, int32_t room) {
  const int32_t step = (op & 0x08) ? -1 : 1;
  switch (op & 3) {
    case 0: return repeatLd(cpu, bus, op, room, step);
    case 1: return repeatCp(cpu, bus, room, step);
    case 2:
      return repeatBlock<true>(cpu, bus, op, room, [&] { return inPass(cpu, bus, step, true); });
    default: return repeatOut(cpu, bus, room, step);
  }
}

// LDI, CPI, INI, OUTI and their D forms (ED A0-A3, A8-AB).
template <int op, class Bus>
[[gnu::noinline]] int singleBlock(Z80Cpu& cpu, Bus& bus) {
  constexpr int32_t step = (op & 0x08) ? -1 : 1;
  if constexpr ((op & 3) == 0) {
    ldPass(cpu, bus, step);
  } else if constexpr ((op & 3) == 1) {
    cpPass(cpu, bus, step);
  } else if constexpr ((op & 3) == 2) {
    inPass(cpu, bus, step, false);
  } else {
    outPass(cpu, bus, step);
  }
  return 16;
}

// IN r,(C) for register code `code`; 6 reads the port and keeps nothing.
template <int code, class Bus>
[[gnu::noinline]] int inRC(Z80Cpu& cpu, Bus& bus) {
  const int32_t v = bus.in(cpu.c);
  if constexpr (code != 6) writeRegister(cpu, code, v);
  return 12;
}

template <int cost, class Bus>
[[gnu::noinline]] int outC(Bus& bus, int32_t port, int32_t value) {
  bus.out(port, value);
  return cost;
}

// Everything in the ED decoder that reaches a port is a handler of its own, reached by a
// tail call.
// `room`: what repeatBlock takes, for the repeating block instructions.
template <class Bus>
[[gnu::noinline]] int executeEd(Z80Cpu& cpu, Bus& bus, int32_t room) {
  bumpR(cpu, 1);
  const int32_t op = fetchByte(cpu, bus);
  switch (op) {
    case 0x40: return inRC<0>(cpu, bus);
    case 0x41: return outC<12>(bus, cpu.c, cpu.b);
    case 0x42: cpu.hl = sbc16(cpu, cpu.hl, getBc(cpu)); return 15;
    case 0x43: return storeWord<20>(bus, fetchWord(cpu, bus), getBc(cpu));
    case 0x44: return neg(cpu);
    case 0x45: return retn(cpu, bus);
    case 0x46: cpu.interruptMode = 0; return 8;
    case 0x47: cpu.i = cpu.a; return 9;
    case 0x48: return inRC<1>(cpu, bus);
    case 0x49: return outC<12>(bus, cpu.c, cpu.c);
    case 0x4A: cpu.hl = adc16(cpu, cpu.hl, getBc(cpu)); return 15;
    case 0x4B: setBc(cpu, readWord(bus, fetchWord(cpu, bus))); return 20;
    case 0x4C: return neg(cpu);
    case 0x4D: return retn(cpu, bus);  // RETI
    case 0x4E: cpu.interruptMode = 0; return 8;
    case 0x4F: return ldRA(cpu);
    case 0x50: return inRC<2>(cpu, bus);
    case 0x51: return outC<12>(bus, cpu.c, getD(cpu));
    case 0x52: cpu.hl = sbc16(cpu, cpu.hl, cpu.de); return 15;
    case 0x53: return storeWord<20>(bus, fetchWord(cpu, bus), cpu.de);
    case 0x54: return neg(cpu);
    case 0x55: return retn(cpu, bus);
    case 0x56: cpu.interruptMode = 1; return 8;
    case 0x57: return ldAIr(cpu, cpu.i);
    case 0x58: return inRC<3>(cpu, bus);
    case 0x59: return outC<12>(bus, cpu.c, getE(cpu));
    case 0x5A: cpu.hl = adc16(cpu, cpu.hl, cpu.de); return 15;
    case 0x5B: cpu.de = readWord(bus, fetchWord(cpu, bus)); return 20;
    case 0x5C: return neg(cpu);
    case 0x5D: return retn(cpu, bus);
    case 0x5E: cpu.interruptMode = 2; return 8;
    case 0x5F: return ldAR(cpu);
    case 0x60: return inRC<4>(cpu, bus);
    case 0x61: return outC<12>(bus, cpu.c, getH(cpu));
    case 0x62: cpu.hl = sbc16(cpu, cpu.hl, cpu.hl); return 15;
    case 0x63: return storeWord<20>(bus, fetchWord(cpu, bus), cpu.hl);
    case 0x64: return neg(cpu);
    case 0x65: return retn(cpu, bus);
    case 0x66: cpu.interruptMode = 0; return 8;
    case 0x67: return rrd(cpu, bus);
    case 0x68: return inRC<5>(cpu, bus);
    case 0x69: return outC<12>(bus, cpu.c, getL(cpu));
    case 0x6A: cpu.hl = adc16(cpu, cpu.hl, cpu.hl); return 15;
    case 0x6B: cpu.hl = readWord(bus, fetchWord(cpu, bus)); return 20;
    case 0x6C: return neg(cpu);
    case 0x6D: return retn(cpu, bus);
    case 0x6E: cpu.interruptMode = 0; return 8;
    case 0x6F: return rld(cpu, bus);
    case 0x70: return inRC<6>(cpu, bus);
    case 0x71: return outC<12>(bus, cpu.c, 0);
    case 0x72: cpu.hl = sbc16(cpu, cpu.hl, cpu.sp); return 15;
    case 0x73: return storeWord<20>(bus, fetchWord(cpu, bus), cpu.sp);
    case 0x74: return neg(cpu);
    case 0x75: return retn(cpu, bus);
    case 0x76: cpu.interruptMode = 1; return 8;
    case 0x77: return 0;
    case 0x78: return inRC<7>(cpu, bus);
    case 0x79: return outC<12>(bus, cpu.c, cpu.a);
    case 0x7A: cpu.hl = adc16(cpu, cpu.hl, cpu.sp); return 15;
    case 0x7B: cpu.sp = readWord(bus, fetchWord(cpu, bus)); return 20;
    case 0x7C: return neg(cpu);
    case 0x7D: return retn(cpu, bus);
    case 0x7E: cpu.interruptMode = 2; return 8;
    case 0xA0: return singleBlock<0xA0>(cpu, bus);
    case 0xA1: return singleBlock<0xA1>(cpu, bus);
    case 0xA2: return singleBlock<0xA2>(cpu, bus);
    case 0xA3: return singleBlock<0xA3>(cpu, bus);
    case 0xA8: return singleBlock<0xA8>(cpu, bus);
    case 0xA9: return singleBlock<0xA9>(cpu, bus);
    case 0xAA: return singleBlock<0xAA>(cpu, bus);
    case 0xAB: return singleBlock<0xAB>(cpu, bus);
    case 0xB0:
    case 0xB1:
    case 0xB2:
    case 0xB3:
    case 0xB8:
    case 0xB9:
    case 0xBA:
    case 0xBB: return repeatingBlock(cpu, bus, op, room);
    // Undefined codes do nothing; those from BC on (and 77 above) also cost nothing.
    default: return op >= 0xBC ? 0 : 8;
  }
}

// --- DD and FD: one decoder over the index register kIndex names (IX or IY). ---
//
// indexRegister is set to that register on entry and changes with it, so a saved state
// finds it as it always was.

template <int32_t Z80Cpu::*kIndex>
Z80_INLINE void setIndex(Z80Cpu& cpu, int32_t v) {
  cpu.indexRegister = v;
  cpu.*kIndex = v;
}

// Fetches the displacement d and returns index + d, wrapped to 16 bits.
template <class Bus>
Z80_INLINE int32_t indexedAddress(const Z80Cpu& cpu, int32_t& pc, Bus& bus) {
  const int32_t d = static_cast<int8_t>(fetchByte(pc, bus));
  return (cpu.indexRegister + d) & 0xFFFF;
}

// DD CB d op and FD CB d op, one function per op so that its operation folds away. BIT
// reads only; every other op writes memory and, when its register code is not 6, also
// copies the result into that register (H and L, not the index halves), as the chip does.
template <int op, class Bus>
int indexedCbOp(Z80Cpu& cpu, Bus& bus, int32_t address) {
  const int32_t v = bus.read(address);
  if constexpr ((op & 0xC0) == 0x40) {
    bitTest(cpu, (op >> 3) & 7, v);
    return 20;
  } else {
    const int32_t r = cbResult(cpu, op, v);
    if constexpr ((op & 7) != 6) writeRegister(cpu, op & 7, r);
    bus.write(address, r);
    return 23;
  }
}

template <class Bus, size_t... kOps>
constexpr auto makeIndexedCbTable(std::index_sequence<kOps...>) {
  return std::array<int (*)(Z80Cpu&, Bus&, int32_t), 256>{&indexedCbOp<kOps, Bus>...};
}

template <class Bus>
inline constexpr auto indexedCbTable = makeIndexedCbTable<Bus>(std::make_index_sequence<256>{});

template <class Bus>
Z80_INLINE int xToR(Z80Cpu& cpu, int32_t& pc, Bus& bus, int code) {
  writeRegister(cpu, code, bus.read(indexedAddress(cpu, pc, bus)));
  return 19;
}

template <class Bus>
Z80_INLINE int rToX(Z80Cpu& cpu, int32_t& pc, Bus& bus, int32_t v) {
  return storeByte<19>(bus, indexedAddress(cpu, pc, bus), v);
}

template <class Bus>
Z80_INLINE int aluX(Z80Cpu& cpu, int32_t& pc, Bus& bus, int op) {
  alu8(cpu, op, bus.read(indexedAddress(cpu, pc, bus)));
  return 19;
}

// The forms on IXh and IXl (IYh, IYl), apart from the main decoder: they are rare, and
// keeping the halves out of it leaves that decoder registers enough for no stack frame.
template <int32_t Z80Cpu::*kIndex, class Bus>
[[gnu::noinline]] int executeIndexHalves(Z80Cpu& cpu, Bus& bus, int32_t op) {
  const int32_t ix = cpu.*kIndex;
  const auto setIxh = [&](int32_t v) { setIndex<kIndex>(cpu, ((v & 0xFF) << 8) | (ix & 0xFF)); };
  const auto setIxl = [&](int32_t v) { setIndex<kIndex>(cpu, (ix & 0xFF00) | (v & 0xFF)); };
  const int32_t ixh = ix >> 8;
  const int32_t ixl = ix & 0xFF;
  switch (op) {
    case 0x24: setIxh(inc8(cpu, ixh)); return 9;
    case 0x25: setIxh(dec8(cpu, ixh)); return 9;
    case 0x26: setIxh(fetchByte(cpu, bus)); return 11;
    case 0x2C: setIxl(inc8(cpu, ixl)); return 9;
    case 0x2D: setIxl(dec8(cpu, ixl)); return 9;
    case 0x2E: setIxl(fetchByte(cpu, bus)); return 11;
    case 0x44: cpu.b = ixh; return 9;
    case 0x45: cpu.b = ixl; return 9;
    case 0x4C: cpu.c = ixh; return 9;
    case 0x4D: cpu.c = ixl; return 9;
    case 0x54: setD(cpu, ixh); return 9;
    case 0x55: setD(cpu, ixl); return 9;
    case 0x5C: setE(cpu, ixh); return 9;
    case 0x5D: setE(cpu, ixl); return 9;
    case 0x60: setIxh(cpu.b); return 9;
    case 0x61: setIxh(cpu.c); return 9;
    case 0x62: setIxh(getD(cpu)); return 9;
    case 0x63: setIxh(getE(cpu)); return 9;
    case 0x65: setIxh(ixl); return 9;
    case 0x67: setIxh(cpu.a); return 9;
    case 0x68: setIxl(cpu.b); return 9;
    case 0x69: setIxl(cpu.c); return 9;
    case 0x6A: setIxl(getD(cpu)); return 9;
    case 0x6B: setIxl(getE(cpu)); return 9;
    case 0x6C: setIxl(ixh); return 9;
    case 0x6F: setIxl(cpu.a); return 9;
    case 0x7C: cpu.a = ixh; return 9;
    case 0x7D: cpu.a = ixl; return 9;
    case 0x84: add8(cpu, ixh); return 9;
    case 0x85: add8(cpu, ixl); return 9;
    case 0x8C: adc8(cpu, ixh); return 9;
    case 0x8D: adc8(cpu, ixl); return 9;
    case 0x94: sub8(cpu, ixh); return 9;
    case 0x95: sub8(cpu, ixl); return 9;
    case 0x9C: sbc8(cpu, ixh); return 9;
    case 0x9D: sbc8(cpu, ixl); return 9;
    case 0xA4: and8(cpu, ixh); return 9;
    case 0xA5: and8(cpu, ixl); return 9;
    case 0xAC: xor8(cpu, ixh); return 9;
    case 0xAD: xor8(cpu, ixl); return 9;
    case 0xB4: or8(cpu, ixh); return 9;
    case 0xB5: or8(cpu, ixl); return 9;
    case 0xBC: cp8(cpu, ixh); return 9;
    case 0xBD: cp8(cpu, ixl); return 9;
    default: return 9;  // 64 LD IXh,IXh and 6D LD IXl,IXl
  }
}

// No indexed form (this includes HALT, EI and the prefixes themselves): the prefix costs 4
// and the next call runs this byte as an unprefixed opcode, as the chip does.
Z80_INLINE int noIndexedForm(Z80Cpu& cpu, int32_t& pc) {
  pc -= 1;
  bumpR(cpu, -1);
  return 4;
}

// Inlined into the unprefixed decoder, with pc kept where that decoder holds it.
template <int32_t Z80Cpu::*kIndex, class Bus>
Z80_INLINE int executeIndexed(Z80Cpu& cpu, int32_t& pc, Bus& bus) {
  bumpR(cpu, 1);
  const int32_t ix = cpu.*kIndex;
  cpu.indexRegister = ix;
  const auto setIx = [&cpu](int32_t v) { setIndex<kIndex>(cpu, v); };
  const int32_t op = fetchByte(pc, bus);
  switch (op) {
    case 0x09: setIx(add16(cpu, ix, getBc(cpu))); return 15;
    case 0x19: setIx(add16(cpu, ix, cpu.de)); return 15;
    case 0x21: setIx(fetchWord(pc, bus)); return 14;
    case 0x22: return storeWord<20>(bus, fetchWord(pc, bus), ix);
    case 0x23: setIx((ix + 1) & 0xFFFF); return 10;
    case 0x29: setIx(add16(cpu, ix, ix)); return 15;
    case 0x2A: setIx(readWord(bus, fetchWord(pc, bus))); return 20;
    case 0x2B: setIx((ix - 1) & 0xFFFF); return 10;
    case 0x34: {
      const int32_t address = indexedAddress(cpu, pc, bus);
      return storeByte<23>(bus, address, inc8(cpu, bus.read(address)));
    }
    case 0x35: {
      const int32_t address = indexedAddress(cpu, pc, bus);
      return storeByte<23>(bus, address, dec8(cpu, bus.read(address)));
    }
    case 0x36: {
      const int32_t address = indexedAddress(cpu, pc, bus);
      return storeByte<19>(bus, address, fetchByte(pc, bus));
    }
    case 0x39: setIx(add16(cpu, ix, cpu.sp)); return 15;
    case 0x46: return xToR(cpu, pc, bus, 0);
    case 0x4E: return xToR(cpu, pc, bus, 1);
    case 0x56: return xToR(cpu, pc, bus, 2);
    case 0x5E: return xToR(cpu, pc, bus, 3);
    case 0x66: return xToR(cpu, pc, bus, 4);  // H itself, not IXh
    case 0x6E: return xToR(cpu, pc, bus, 5);  // L itself, not IXl
    case 0x70: return rToX(cpu, pc, bus, cpu.b);
    case 0x71: return rToX(cpu, pc, bus, cpu.c);
    case 0x72: return rToX(cpu, pc, bus, getD(cpu));
    case 0x73: return rToX(cpu, pc, bus, getE(cpu));
    case 0x74: return rToX(cpu, pc, bus, getH(cpu));
    case 0x75: return rToX(cpu, pc, bus, getL(cpu));
    case 0x77: return rToX(cpu, pc, bus, cpu.a);
    case 0x7E: return xToR(cpu, pc, bus, 7);
    case 0x86: return aluX(cpu, pc, bus, 0);
    case 0x8E: return aluX(cpu, pc, bus, 1);
    case 0x96: return aluX(cpu, pc, bus, 2);
    case 0x9E: return aluX(cpu, pc, bus, 3);
    case 0xA6: return aluX(cpu, pc, bus, 4);
    case 0xAE: return aluX(cpu, pc, bus, 5);
    case 0xB6: return aluX(cpu, pc, bus, 6);
    case 0xBE: return aluX(cpu, pc, bus, 7);
    case 0xCB: {
      const int32_t address = indexedAddress(cpu, pc, bus);
      return indexedCbTable<Bus>[fetchByte(pc, bus)](cpu, bus, address);
    }
    case 0xE1: setIx(popWord(cpu, bus)); return 14;
    case 0xE3: {
      setIx(readWord(bus, cpu.sp));
      return storeWord<23>(bus, cpu.sp, ix);
    }
    case 0xE5: cpu.sp = (cpu.sp - 2) & 0xFFFF; return storeWord<15>(bus, cpu.sp, ix);
    case 0xE9: pc = ix; return 8;
    case 0xF9: cpu.sp = ix; return 10;
    case 0x24:
    case 0x25:
    case 0x26:
    case 0x2C:
    case 0x2D:
    case 0x2E:
    case 0x44:
    case 0x45:
    case 0x4C:
    case 0x4D:
    case 0x54:
    case 0x55:
    case 0x5C:
    case 0x5D:
    case 0x60:
    case 0x61:
    case 0x62:
    case 0x63:
    case 0x64:
    case 0x65:
    case 0x67:
    case 0x68:
    case 0x69:
    case 0x6A:
    case 0x6B:
    case 0x6C:
    case 0x6D:
    case 0x6F:
    case 0x7C:
    case 0x7D:
    case 0x84:
    case 0x85:
    case 0x8C:
    case 0x8D:
    case 0x94:
    case 0x95:
    case 0x9C:
    case 0x9D:
    case 0xA4:
    case 0xA5:
    case 0xAC:
    case 0xAD:
    case 0xB4:
    case 0xB5:
    case 0xBC:
    case 0xBD: return withPc(cpu, pc, [&] { return executeIndexHalves<kIndex>(cpu, bus, op); });
    default: return noIndexedForm(cpu, pc);
  }
}
