#pragma once
#include <cstdint>

#include "core/z80.h"

// The decoders that follow the CB, ED, DD and FD prefixes. Each adds 1 to R before it
// fetches its opcode byte and returns the whole instruction's T-states, prefix included.

// --- CB: rotates, shifts, BIT, RES, SET. ---

template <class Bus>
[[gnu::noinline]] int executeCb(Z80Cpu& cpu, Bus& bus) {
  bumpR(cpu, 1);
  const int32_t op = fetchByte(cpu, bus);
  const int code = op & 7;
  const bool isBit = (op & 0xC0) == 0x40;
  if (code == 6) {
    const int32_t v = bus.read(cpu.hl);
    if (isBit) {
      bitTest(cpu, (op >> 3) & 7, v);
      return 12;
    }
    bus.write(cpu.hl, cbResult(cpu, op, v));
    return 15;
  }
  const int32_t v = readRegister(cpu, code);
  if (isBit) {
    bitTest(cpu, (op >> 3) & 7, v);
  } else {
    writeRegister(cpu, code, cbResult(cpu, op, v));
  }
  return 8;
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
Z80_INLINE int rrd(Z80Cpu& cpu, Bus& bus) {
  const int32_t m = bus.read(cpu.hl);
  bus.write(cpu.hl, ((cpu.a << 4) | (m >> 4)) & 0xFF);
  cpu.a = (cpu.a & 0xF0) | (m & 0x0F);
  digitFlags(cpu);
  return 18;
}

template <class Bus>
Z80_INLINE int rld(Z80Cpu& cpu, Bus& bus) {
  const int32_t m = bus.read(cpu.hl);
  bus.write(cpu.hl, ((m << 4) | (cpu.a & 0x0F)) & 0xFF);
  cpu.a = (cpu.a & 0xF0) | (m >> 4);
  digitFlags(cpu);
  return 18;
}

// Block instructions: step is +1 for the I forms, -1 for the D forms. The repeating forms
// move pc back onto their ED prefix, so each pass is a separate instruction.
template <class Bus>
Z80_INLINE int ldBlock(Z80Cpu& cpu, Bus& bus, int32_t step, bool repeat) {
  const int32_t n = bus.read(cpu.hl);
  bus.write(cpu.de, n);
  // Raw numbers, not truth values: these reach the saved state as they are.
  cpu.flag3 = (n + cpu.a) & 8;
  cpu.flag5 = (n + cpu.a) & 2;
  cpu.de = (cpu.de + step) & 0xFFFF;
  cpu.hl = (cpu.hl + step) & 0xFFFF;
  const int32_t bc = (getBc(cpu) - 1) & 0xFFFF;
  setBc(cpu, bc);
  cpu.flagPV = -static_cast<int32_t>(bc != 0);
  cpu.flagH = 0;
  cpu.flagN = 0;
  if (repeat && bc != 0) {
    cpu.pc -= 2;
    return 21;
  }
  return 16;
}

template <class Bus>
Z80_INLINE int cpBlock(Z80Cpu& cpu, Bus& bus, int32_t step, bool repeat) {
  const int32_t carry = cpu.flagC;
  cp8(cpu, bus.read(cpu.hl));
  cpu.hl = (cpu.hl + step) & 0xFFFF;
  const int32_t bc = (getBc(cpu) - 1) & 0xFFFF;
  setBc(cpu, bc);
  cpu.flagC = carry;
  cpu.flagPV = -static_cast<int32_t>(bc != 0);
  if (repeat && bc != 0 && cpu.flagZ == 0) {
    cpu.pc -= 2;
    return 21;
  }
  return 16;
}

// Z follows B for the single forms; the repeating forms set it on every pass.
Z80_INLINE int blockCountEnd(Z80Cpu& cpu, bool repeat) {
  if (!repeat) {
    cpu.flagZ = -static_cast<int32_t>(cpu.b == 0);
    return 16;
  }
  cpu.flagZ = -1;
  if (cpu.b != 0) {
    cpu.pc -= 2;
    return 21;
  }
  return 16;
}

template <class Bus>
Z80_INLINE int inBlock(Z80Cpu& cpu, Bus& bus, int32_t step, bool repeat) {
  bus.write(cpu.hl, bus.in(cpu.c));
  cpu.b = (cpu.b - 1) & 0xFF;
  cpu.hl = (cpu.hl + step) & 0xFFFF;
  cpu.flagN = -1;
  return blockCountEnd(cpu, repeat);
}

// B counts down before the byte goes out.
template <class Bus>
Z80_INLINE int outBlock(Z80Cpu& cpu, Bus& bus, int32_t step, bool repeat) {
  cpu.b = (cpu.b - 1) & 0xFF;
  bus.out(cpu.c, bus.read(cpu.hl));
  cpu.hl = (cpu.hl + step) & 0xFFFF;
  cpu.flagN = -1;
  return blockCountEnd(cpu, repeat);
}

template <class Bus>
[[gnu::noinline]] int executeEd(Z80Cpu& cpu, Bus& bus) {
  bumpR(cpu, 1);
  const int32_t op = fetchByte(cpu, bus);
  switch (op) {
    case 0x40: cpu.b = bus.in(cpu.c); return 12;
    case 0x41: bus.out(cpu.c, cpu.b); return 12;
    case 0x42: cpu.hl = sbc16(cpu, cpu.hl, getBc(cpu)); return 15;
    case 0x43: writeWord(bus, fetchWord(cpu, bus), getBc(cpu)); return 20;
    case 0x44: return neg(cpu);
    case 0x45: return retn(cpu, bus);
    case 0x46: cpu.interruptMode = 0; return 8;
    case 0x47: cpu.i = cpu.a; return 9;
    case 0x48: cpu.c = bus.in(cpu.c); return 12;
    case 0x49: bus.out(cpu.c, cpu.c); return 12;
    case 0x4A: cpu.hl = adc16(cpu, cpu.hl, getBc(cpu)); return 15;
    case 0x4B: setBc(cpu, readWord(bus, fetchWord(cpu, bus))); return 20;
    case 0x4C: return neg(cpu);
    case 0x4D: return retn(cpu, bus);  // RETI
    case 0x4E: cpu.interruptMode = 0; return 8;
    case 0x4F: return ldRA(cpu);
    case 0x50: setD(cpu, bus.in(cpu.c)); return 12;
    case 0x51: bus.out(cpu.c, getD(cpu)); return 12;
    case 0x52: cpu.hl = sbc16(cpu, cpu.hl, cpu.de); return 15;
    case 0x53: writeWord(bus, fetchWord(cpu, bus), cpu.de); return 20;
    case 0x54: return neg(cpu);
    case 0x55: return retn(cpu, bus);
    case 0x56: cpu.interruptMode = 1; return 8;
    case 0x57: return ldAIr(cpu, cpu.i);
    case 0x58: setE(cpu, bus.in(cpu.c)); return 12;
    case 0x59: bus.out(cpu.c, getE(cpu)); return 12;
    case 0x5A: cpu.hl = adc16(cpu, cpu.hl, cpu.de); return 15;
    case 0x5B: cpu.de = readWord(bus, fetchWord(cpu, bus)); return 20;
    case 0x5C: return neg(cpu);
    case 0x5D: return retn(cpu, bus);
    case 0x5E: cpu.interruptMode = 2; return 8;
    case 0x5F: return ldAR(cpu);
    case 0x60: setH(cpu, bus.in(cpu.c)); return 12;
    case 0x61: bus.out(cpu.c, getH(cpu)); return 12;
    case 0x62: cpu.hl = sbc16(cpu, cpu.hl, cpu.hl); return 15;
    case 0x63: writeWord(bus, fetchWord(cpu, bus), cpu.hl); return 20;
    case 0x64: return neg(cpu);
    case 0x65: return retn(cpu, bus);
    case 0x66: cpu.interruptMode = 0; return 8;
    case 0x67: return rrd(cpu, bus);
    case 0x68: setL(cpu, bus.in(cpu.c)); return 12;
    case 0x69: bus.out(cpu.c, getL(cpu)); return 12;
    case 0x6A: cpu.hl = adc16(cpu, cpu.hl, cpu.hl); return 15;
    case 0x6B: cpu.hl = readWord(bus, fetchWord(cpu, bus)); return 20;
    case 0x6C: return neg(cpu);
    case 0x6D: return retn(cpu, bus);
    case 0x6E: cpu.interruptMode = 0; return 8;
    case 0x6F: return rld(cpu, bus);
    case 0x70: bus.in(cpu.c); return 12;
    case 0x71: bus.out(cpu.c, 0); return 12;
    case 0x72: cpu.hl = sbc16(cpu, cpu.hl, cpu.sp); return 15;
    case 0x73: writeWord(bus, fetchWord(cpu, bus), cpu.sp); return 20;
    case 0x74: return neg(cpu);
    case 0x75: return retn(cpu, bus);
    case 0x76: cpu.interruptMode = 1; return 8;
    case 0x77: return 0;
    case 0x78: cpu.a = bus.in(cpu.c); return 12;
    case 0x79: bus.out(cpu.c, cpu.a); return 12;
    case 0x7A: cpu.hl = adc16(cpu, cpu.hl, cpu.sp); return 15;
    case 0x7B: cpu.sp = readWord(bus, fetchWord(cpu, bus)); return 20;
    case 0x7C: return neg(cpu);
    case 0x7D: return retn(cpu, bus);
    case 0x7E: cpu.interruptMode = 2; return 8;
    case 0xA0: return ldBlock(cpu, bus, 1, false);
    case 0xA1: return cpBlock(cpu, bus, 1, false);
    case 0xA2: return inBlock(cpu, bus, 1, false);
    case 0xA3: return outBlock(cpu, bus, 1, false);
    case 0xA8: return ldBlock(cpu, bus, -1, false);
    case 0xA9: return cpBlock(cpu, bus, -1, false);
    case 0xAA: return inBlock(cpu, bus, -1, false);
    case 0xAB: return outBlock(cpu, bus, -1, false);
    case 0xB0: return ldBlock(cpu, bus, 1, true);
    case 0xB1: return cpBlock(cpu, bus, 1, true);
    case 0xB2: return inBlock(cpu, bus, 1, true);
    case 0xB3: return outBlock(cpu, bus, 1, true);
    case 0xB8: return ldBlock(cpu, bus, -1, true);
    case 0xB9: return cpBlock(cpu, bus, -1, true);
    case 0xBA: return inBlock(cpu, bus, -1, true);
    case 0xBB: return outBlock(cpu, bus, -1, true);
    // Undefined codes do nothing; those from BC on (and 77 above) also cost nothing.
    default: return op >= 0xBC ? 0 : 8;
  }
}

// --- DD and FD: the same decoder on indexRegister, which holds IX or IY. ---

// Fetches the displacement d and returns index + d, wrapped to 16 bits.
template <class Bus>
Z80_INLINE int32_t indexedAddress(Z80Cpu& cpu, Bus& bus) {
  const int32_t d = static_cast<int8_t>(fetchByte(cpu, bus));
  return (cpu.indexRegister + d) & 0xFFFF;
}

// DD CB d op and FD CB d op. BIT reads only; every other op writes memory and, when its
// register code is not 6, also copies the result into that register (H and L, not the
// index halves), as the chip does.
template <class Bus>
Z80_INLINE void executeIndexedCb(Z80Cpu& cpu, Bus& bus, int32_t op, int32_t address) {
  const int32_t v = bus.read(address);
  if ((op & 0xC0) == 0x40) {
    bitTest(cpu, (op >> 3) & 7, v);
    return;
  }
  const int32_t r = cbResult(cpu, op, v);
  bus.write(address, r);
  const int code = op & 7;
  if (code != 6) writeRegister(cpu, code, r);
}

template <class Bus>
Z80_INLINE int xToR(Z80Cpu& cpu, Bus& bus, int code) {
  writeRegister(cpu, code, bus.read(indexedAddress(cpu, bus)));
  return 19;
}

template <class Bus>
Z80_INLINE int rToX(Z80Cpu& cpu, Bus& bus, int32_t v) {
  bus.write(indexedAddress(cpu, bus), v);
  return 19;
}

template <class Bus>
Z80_INLINE int aluX(Z80Cpu& cpu, Bus& bus, int op) {
  alu8(cpu, op, bus.read(indexedAddress(cpu, bus)));
  return 19;
}

template <class Bus>
Z80_INLINE int exSpIx(Z80Cpu& cpu, Bus& bus) {
  const int32_t t = cpu.indexRegister;
  cpu.indexRegister = readWord(bus, cpu.sp);
  writeWord(bus, cpu.sp, t);
  return 23;
}

template <class Bus>
[[gnu::always_inline]] inline int executeIndexed(Z80Cpu& cpu, Bus& bus) {
  bumpR(cpu, 1);
  const int32_t op = fetchByte(cpu, bus);
  int32_t& ix = cpu.indexRegister;
  switch (op) {
    case 0x09: ix = add16(cpu, ix, getBc(cpu)); return 15;
    case 0x19: ix = add16(cpu, ix, cpu.de); return 15;
    case 0x21: ix = fetchWord(cpu, bus); return 14;
    case 0x22: writeWord(bus, fetchWord(cpu, bus), ix); return 20;
    case 0x23: ix = (ix + 1) & 0xFFFF; return 10;
    case 0x24: setIxh(cpu, inc8(cpu, getIxh(cpu))); return 9;
    case 0x25: setIxh(cpu, dec8(cpu, getIxh(cpu))); return 9;
    case 0x26: setIxh(cpu, fetchByte(cpu, bus)); return 11;
    case 0x29: ix = add16(cpu, ix, ix); return 15;
    case 0x2A: ix = readWord(bus, fetchWord(cpu, bus)); return 20;
    case 0x2B: ix = (ix - 1) & 0xFFFF; return 10;
    case 0x2C: setIxl(cpu, inc8(cpu, getIxl(cpu))); return 9;
    case 0x2D: setIxl(cpu, dec8(cpu, getIxl(cpu))); return 9;
    case 0x2E: setIxl(cpu, fetchByte(cpu, bus)); return 11;
    case 0x34: {
      const int32_t address = indexedAddress(cpu, bus);
      bus.write(address, inc8(cpu, bus.read(address)));
      return 23;
    }
    case 0x35: {
      const int32_t address = indexedAddress(cpu, bus);
      bus.write(address, dec8(cpu, bus.read(address)));
      return 23;
    }
    case 0x36: {
      const int32_t address = indexedAddress(cpu, bus);
      bus.write(address, fetchByte(cpu, bus));
      return 19;
    }
    case 0x39: ix = add16(cpu, ix, cpu.sp); return 15;
    case 0x44: cpu.b = getIxh(cpu); return 9;
    case 0x45: cpu.b = getIxl(cpu); return 9;
    case 0x46: return xToR(cpu, bus, 0);
    case 0x4C: cpu.c = getIxh(cpu); return 9;
    case 0x4D: cpu.c = getIxl(cpu); return 9;
    case 0x4E: return xToR(cpu, bus, 1);
    case 0x54: setD(cpu, getIxh(cpu)); return 9;
    case 0x55: setD(cpu, getIxl(cpu)); return 9;
    case 0x56: return xToR(cpu, bus, 2);
    case 0x5C: setE(cpu, getIxh(cpu)); return 9;
    case 0x5D: setE(cpu, getIxl(cpu)); return 9;
    case 0x5E: return xToR(cpu, bus, 3);
    case 0x60: setIxh(cpu, cpu.b); return 9;
    case 0x61: setIxh(cpu, cpu.c); return 9;
    case 0x62: setIxh(cpu, getD(cpu)); return 9;
    case 0x63: setIxh(cpu, getE(cpu)); return 9;
    case 0x64: return 9;  // LD IXh,IXh
    case 0x65: setIxh(cpu, getIxl(cpu)); return 9;
    case 0x66: return xToR(cpu, bus, 4);  // H itself, not IXh
    case 0x67: setIxh(cpu, cpu.a); return 9;
    case 0x68: setIxl(cpu, cpu.b); return 9;
    case 0x69: setIxl(cpu, cpu.c); return 9;
    case 0x6A: setIxl(cpu, getD(cpu)); return 9;
    case 0x6B: setIxl(cpu, getE(cpu)); return 9;
    case 0x6C: setIxl(cpu, getIxh(cpu)); return 9;
    case 0x6D: return 9;                  // LD IXl,IXl
    case 0x6E: return xToR(cpu, bus, 5);  // L itself, not IXl
    case 0x6F: setIxl(cpu, cpu.a); return 9;
    case 0x70: return rToX(cpu, bus, cpu.b);
    case 0x71: return rToX(cpu, bus, cpu.c);
    case 0x72: return rToX(cpu, bus, getD(cpu));
    case 0x73: return rToX(cpu, bus, getE(cpu));
    case 0x74: return rToX(cpu, bus, getH(cpu));
    case 0x75: return rToX(cpu, bus, getL(cpu));
    case 0x77: return rToX(cpu, bus, cpu.a);
    case 0x7C: cpu.a = getIxh(cpu); return 9;
    case 0x7D: cpu.a = getIxl(cpu); return 9;
    case 0x7E: return xToR(cpu, bus, 7);
    case 0x84: add8(cpu, getIxh(cpu)); return 9;
    case 0x85: add8(cpu, getIxl(cpu)); return 9;
    case 0x86: return aluX(cpu, bus, 0);
    case 0x8C: adc8(cpu, getIxh(cpu)); return 9;
    case 0x8D: adc8(cpu, getIxl(cpu)); return 9;
    case 0x8E: return aluX(cpu, bus, 1);
    case 0x94: sub8(cpu, getIxh(cpu)); return 9;
    case 0x95: sub8(cpu, getIxl(cpu)); return 9;
    case 0x96: return aluX(cpu, bus, 2);
    case 0x9C: sbc8(cpu, getIxh(cpu)); return 9;
    case 0x9D: sbc8(cpu, getIxl(cpu)); return 9;
    case 0x9E: return aluX(cpu, bus, 3);
    case 0xA4: and8(cpu, getIxh(cpu)); return 9;
    case 0xA5: and8(cpu, getIxl(cpu)); return 9;
    case 0xA6: return aluX(cpu, bus, 4);
    case 0xAC: xor8(cpu, getIxh(cpu)); return 9;
    case 0xAD: xor8(cpu, getIxl(cpu)); return 9;
    case 0xAE: return aluX(cpu, bus, 5);
    case 0xB4: or8(cpu, getIxh(cpu)); return 9;
    case 0xB5: or8(cpu, getIxl(cpu)); return 9;
    case 0xB6: return aluX(cpu, bus, 6);
    case 0xBC: cp8(cpu, getIxh(cpu)); return 9;
    case 0xBD: cp8(cpu, getIxl(cpu)); return 9;
    case 0xBE: return aluX(cpu, bus, 7);
    case 0xCB: {
      const int32_t address = indexedAddress(cpu, bus);
      const int32_t cbOp = fetchByte(cpu, bus);
      executeIndexedCb(cpu, bus, cbOp, address);
      return (cbOp & 0xC0) == 0x40 ? 20 : 23;
    }
    case 0xE1: ix = popWord(cpu, bus); return 14;
    case 0xE3: return exSpIx(cpu, bus);
    case 0xE5: pushWord(cpu, bus, ix); return 15;
    case 0xE9: cpu.pc = ix; return 8;
    case 0xF9: cpu.sp = ix; return 10;
    // No indexed form (this includes HALT, EI and the prefixes themselves): the prefix
    // costs 4 and the next call runs this byte as an unprefixed opcode, as the chip does.
    default:
      cpu.pc -= 1;
      bumpR(cpu, -1);
      return 4;
  }
}
