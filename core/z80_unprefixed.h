/*
 * Decodes and runs the Z80's unprefixed opcodes against any Bus type. dispatchInstruction copies
 * cpu.pc into a local and fetches the opcode. dispatchOpcode's switch then calls small handlers
 * that update the register record, advance or redirect the local pc, and return the instruction's
 * T-states. The local pc goes back into the record only after the handler returns. Handlers that
 * work on the record's pc (IN A,(n) and the ED group) are run through withPc. executeInstruction
 * asks the bus for the repeat room before each instruction.
 */
#pragma once
#include <cstdint>
#include <utility>

#include "core/z80.h"
#include "core/z80_prefixed.h"

// The unprefixed opcodes. Each handler performs one instruction shape and returns its
// T-states; executeInstruction dispatches on the opcode in opcode order.
//
// The decoder runs inside the frame loop's run, which holds pc and the budget in
// registers and keeps its registers over the run anyway, so memory writes, the CB, DD and
// FD groups and most handlers are inlined into it. Port reads, the ED group and a few
// register-hungry handlers (flag packing, DAA) stay out of line.

template <class Bus>
Z80_INLINE int jrE(int32_t& pc, Bus& bus) {
  // The offset byte is signed, and pc already points past it. With JR at X, an offset of FEh
  // becomes -2, so X+2-2 lands back on the JR itself.
  const int32_t e = static_cast<int8_t>(fetchByte(pc, bus));
  // The mask keeps a jump inside the 64K space in both directions: pc 0001h plus -4 gives FFFDh,
  // and a forward jump past FFFFh wraps to the bottom.
  pc = (pc + e) & 0xFFFF;
  return 12;
}

// Not taken: the offset byte is skipped, and pc wraps here as it does on a taken jump.
template <class Bus>
Z80_INLINE int jrCcE(int32_t& pc, Bus& bus, bool taken) {
  // A taken branch reuses jrE, so the condition alone separates the 12-cycle and 7-cycle paths.
  if (taken) return jrE(pc, bus);
  pc = (pc + 1) & 0xFFFF;
  return 7;
}

// DJNZ treats B as an 8-bit counter and changes no flags. B=1 falls through after its last pass,
// while B=0 wraps to FFh and so gives 256 passes.
template <class Bus>
Z80_INLINE int djnzE(Z80Cpu& cpu, int32_t& pc, Bus& bus) {
  cpu.b = (cpu.b - 1) & 0xFF;
  if (cpu.b != 0) {
    // jrE's own 12 is discarded because a taken DJNZ costs 13.
    jrE(pc, bus);
    return 13;
  }
  // Not taken, the offset byte is stepped over without being read, for 8 T-states.
  pc = (pc + 1) & 0xFFFF;
  return 8;
}

// Taken or not, the cost is 10. A taken jump loads pc from the two operand bytes, and an untaken
// one only steps pc over them.
template <class Bus>
Z80_INLINE int jpCcNn(int32_t& pc, Bus& bus, bool taken) {
  if (taken) {
    pc = fetchWord(pc, bus);
  } else {
    pc += 2;
  }
  return 10;
}

// The return address is pushed before the target is fetched.
template <class Bus>
Z80_INLINE int callNn(Z80Cpu& cpu, int32_t& pc, Bus& bus) {
  // pc still points at the two-byte target, so pc + 2 is the address of the following instruction,
  // the one a later RET comes back to.
  pushWord(cpu, bus, pc + 2);
  pc = fetchWord(pc, bus);
  return 17;
}

// A taken call costs CALL nn's 17. An untaken one pushes nothing, skips the two address bytes and
// costs 10.
template <class Bus>
Z80_INLINE int callCcNn(Z80Cpu& cpu, int32_t& pc, Bus& bus, bool taken) {
  if (taken) return callNn(cpu, pc, bus);
  pc += 2;
  return 10;
}

// A failed condition costs 5 and pops nothing. A taken conditional RET costs 11, one more than the
// unconditional RET at C9h.
template <class Bus>
Z80_INLINE int retCc(Z80Cpu& cpu, int32_t& pc, Bus& bus, bool taken) {
  if (!taken) return 5;
  pc = popWord(cpu, bus);
  return 11;
}

// pc is already past the one-byte opcode, so the pushed address is the instruction after the RST.
// The callers pass p as 00h to 38h in steps of 8.
template <class Bus>
Z80_INLINE int rstP(Z80Cpu& cpu, int32_t& pc, Bus& bus, int32_t p) {
  pushWord(cpu, bus, pc);
  pc = p;
  return 11;
}

// EX (SP),HL reads the word at SP into HL, then writes the old HL (held in t) back there. SP
// itself does not move.
template <class Bus>
[[gnu::noinline]] int exSpHl(Z80Cpu& cpu, Bus& bus) {
  const int32_t t = cpu.hl;
  cpu.hl = readWord(bus, cpu.sp);
  writeWord(bus, cpu.sp, t);
  return 19;
}

// Shared by PUSH BC, DE and HL. The caller composes the 16-bit value, so BC arrives already joined
// by getBc.
template <class Bus>
Z80_INLINE int pushRr(Z80Cpu& cpu, Bus& bus, int32_t value) {
  pushWord(cpu, bus, value);
  return 11;
}

// The popped word reaches A and the unpacked flag fields only through setAf.
template <class Bus>
[[gnu::noinline]] int popAf(Z80Cpu& cpu, Bus& bus) {
  setAf(cpu, popWord(cpu, bus));
  return 10;
}

// getAf builds the single word that goes on the stack from A and the separate flag fields.
template <class Bus>
[[gnu::noinline]] int pushAf(Z80Cpu& cpu, Bus& bus) {
  pushWord(cpu, bus, getAf(cpu));
  return 11;
}

// All of DAA's work is in daa. This wrapper only adds the 4 T-states and keeps that work out of
// the inlined dispatch.
[[gnu::noinline]] inline int daaA(Z80Cpu& cpu) {
  daa(cpu);
  return 4;
}

// This fetches the port number through the record's pc rather than the caller's local one, so it
// relies on the call site running it inside withPc. A takes the bus's reply and no flags change.
template <class Bus>
[[gnu::noinline]] int inAN(Z80Cpu& cpu, Bus& bus) {
  cpu.a = bus.in(fetchByte(cpu, bus));
  return 11;
}

// The live A and flags are packed into t before afAlt is loaded, so afAlt always holds the packed
// word form.
[[gnu::noinline]] inline int exAfAf(Z80Cpu& cpu) {
  const int32_t t = getAf(cpu);
  setAf(cpu, cpu.afAlt);
  cpu.afAlt = t;
  return 4;
}

// HL, DE and BC trade places with their shadow copies, and AF is not touched. BC goes through
// getBc and setBc because B and C are separate fields, while bcAlt is one 16-bit word.
Z80_INLINE int exx(Z80Cpu& cpu) {
  int32_t t = cpu.hl;
  cpu.hl = cpu.hlAlt;
  cpu.hlAlt = t;
  t = cpu.de;
  cpu.de = cpu.deAlt;
  cpu.deAlt = t;
  t = getBc(cpu);
  setBc(cpu, cpu.bcAlt);
  cpu.bcAlt = t;
  return 4;
}

// pc moves back onto the HALT so that it repeats until the frame loop releases it.
Z80_INLINE int halt(Z80Cpu& cpu, int32_t& pc) {
  cpu.halted = kTrue;
  // pc was past the HALT opcode. Stepping back one makes every following fetch read the HALT
  // again, each costing 4.
  pc -= 1;
  return 4;
}

// XOR A always yields zero, so its flags are fixed without calling xor8: Z and PV are set (zero
// has even parity), and S, H, N, C and the two undocumented bits are clear.
Z80_INLINE int xorA(Z80Cpu& cpu) {
  cpu.a = 0;
  cpu.flagS = cpu.flag5 = cpu.flagH = cpu.flag3 = cpu.flagN = cpu.flagC = 0;
  cpu.flagZ = cpu.flagPV = -1;
  return 4;
}

// Runs the instruction whose opcode `op` was just fetched (pc past it) and returns its
// T-states (prefix included for CB, ED, DD, FD). Inlined into dispatchInstruction, and into
// a caller's own loop of instructions that fetches opcodes itself, which passes the cycles
// a repeating block instruction may run its passes for (`room`, see repeatBlock) without
// storing them anywhere first. pc is the caller's own, so that a loop can keep it in a
// register; the record's pc is stale here except around the handlers withPc runs.
template <class Bus>
Z80_INLINE int dispatchOpcode(Z80Cpu& cpu, Bus& bus, int32_t room, int32_t op, int32_t& pc) {
  switch (op) {
    case 0x00: return 4;
    // fetchWord advances the local pc over both operand bytes, so the next fetch starts at the
    // following instruction.
    case 0x01: setBc(cpu, fetchWord(pc, bus)); return 10;
    // storeByte<N> writes the byte and returns N, so a store's T-state count is carried by its
    // template argument.
    case 0x02: return storeByte<7>(bus, getBc(cpu), cpu.a);
    // 16-bit INC and DEC change no flags. The mask wraps FFFFh to 0000h and 0000h to FFFFh.
    case 0x03: setBc(cpu, (getBc(cpu) + 1) & 0xFFFF); return 6;
    case 0x04: cpu.b = inc8(cpu, cpu.b); return 4;
    case 0x05: cpu.b = dec8(cpu, cpu.b); return 4;
    case 0x06: cpu.b = fetchByte(pc, bus); return 7;
    case 0x07: rlca(cpu); return 4;
    case 0x08: return exAfAf(cpu);
    case 0x09: cpu.hl = add16(cpu, cpu.hl, getBc(cpu)); return 11;
    case 0x0A: cpu.a = bus.read(getBc(cpu)); return 7;
    case 0x0B: setBc(cpu, (getBc(cpu) - 1) & 0xFFFF); return 6;
    case 0x0C: cpu.c = inc8(cpu, cpu.c); return 4;
    case 0x0D: cpu.c = dec8(cpu, cpu.c); return 4;
    case 0x0E: cpu.c = fetchByte(pc, bus); return 7;
    case 0x0F: rrca(cpu); return 4;
    case 0x10: return djnzE(cpu, pc, bus);
    case 0x11: cpu.de = fetchWord(pc, bus); return 10;
    case 0x12: return storeByte<7>(bus, cpu.de, cpu.a);
    case 0x13: cpu.de = (cpu.de + 1) & 0xFFFF; return 6;
    // D and E live inside the de word, so they go through accessors, while B and C are plain
    // fields. H and L are handled the same way inside hl below.
    case 0x14: setD(cpu, inc8(cpu, getD(cpu))); return 4;
    case 0x15: setD(cpu, dec8(cpu, getD(cpu))); return 4;
    case 0x16: setD(cpu, fetchByte(pc, bus)); return 7;
    case 0x17: rla(cpu); return 4;
    case 0x18: return jrE(pc, bus);
    case 0x19: cpu.hl = add16(cpu, cpu.hl, cpu.de); return 11;
    case 0x1A: cpu.a = bus.read(cpu.de); return 7;
    case 0x1B: cpu.de = (cpu.de - 1) & 0xFFFF; return 6;
    case 0x1C: setE(cpu, inc8(cpu, getE(cpu))); return 4;
    case 0x1D: setE(cpu, dec8(cpu, getE(cpu))); return 4;
    case 0x1E: setE(cpu, fetchByte(pc, bus)); return 7;
    case 0x1F: rra(cpu); return 4;
    case 0x20: return jrCcE(pc, bus, cpu.flagZ == 0);
    case 0x21: cpu.hl = fetchWord(pc, bus); return 10;
    // The operand address is fetched first, then HL is stored there as a word, for 16 T-states.
    case 0x22: return storeWord<16>(bus, fetchWord(pc, bus), cpu.hl);
    case 0x23: cpu.hl = (cpu.hl + 1) & 0xFFFF; return 6;
    case 0x24: setH(cpu, inc8(cpu, getH(cpu))); return 4;
    case 0x25: setH(cpu, dec8(cpu, getH(cpu))); return 4;
    case 0x26: setH(cpu, fetchByte(pc, bus)); return 7;
    case 0x27: return daaA(cpu);
    case 0x28: return jrCcE(pc, bus, cpu.flagZ != 0);
    case 0x29: cpu.hl = add16(cpu, cpu.hl, cpu.hl); return 11;
    case 0x2A: cpu.hl = readWord(bus, fetchWord(pc, bus)); return 16;
    case 0x2B: cpu.hl = (cpu.hl - 1) & 0xFFFF; return 6;
    case 0x2C: setL(cpu, inc8(cpu, getL(cpu))); return 4;
    case 0x2D: setL(cpu, dec8(cpu, getL(cpu))); return 4;
    case 0x2E: setL(cpu, fetchByte(pc, bus)); return 7;
    case 0x2F: cpl(cpu); return 4;
    case 0x30: return jrCcE(pc, bus, cpu.flagC == 0);
    case 0x31: cpu.sp = fetchWord(pc, bus); return 10;
    case 0x32: return storeByte<13>(bus, fetchWord(pc, bus), cpu.a);
    case 0x33: cpu.sp = (cpu.sp + 1) & 0xFFFF; return 6;
    // The byte at HL is read, inc8 sets the flags and returns the new value, and storeByte writes
    // it back, 11 T-states in all. DEC (HL) works the same way.
    case 0x34: return storeByte<11>(bus, cpu.hl, inc8(cpu, bus.read(cpu.hl)));
    case 0x35: return storeByte<11>(bus, cpu.hl, dec8(cpu, bus.read(cpu.hl)));
    case 0x36: return storeByte<10>(bus, cpu.hl, fetchByte(pc, bus));
    case 0x37: scf(cpu); return 4;
    case 0x38: return jrCcE(pc, bus, cpu.flagC != 0);
    case 0x39: cpu.hl = add16(cpu, cpu.hl, cpu.sp); return 11;
    case 0x3A: cpu.a = bus.read(fetchWord(pc, bus)); return 13;
    case 0x3B: cpu.sp = (cpu.sp - 1) & 0xFFFF; return 6;
    case 0x3C: cpu.a = inc8(cpu, cpu.a); return 4;
    case 0x3D: cpu.a = dec8(cpu, cpu.a); return 4;
    case 0x3E: cpu.a = fetchByte(pc, bus); return 7;
    case 0x3F: ccf(cpu); return 4;
    case 0x40: return 4;  // LD B,B
    case 0x41: cpu.b = cpu.c; return 4;
    case 0x42: cpu.b = getD(cpu); return 4;
    case 0x43: cpu.b = getE(cpu); return 4;
    case 0x44: cpu.b = getH(cpu); return 4;
    case 0x45: cpu.b = getL(cpu); return 4;
    case 0x46: cpu.b = bus.read(cpu.hl); return 7;
    case 0x47: cpu.b = cpu.a; return 4;
    case 0x48: cpu.c = cpu.b; return 4;
    case 0x49: return 4;  // LD C,C
    case 0x4A: cpu.c = getD(cpu); return 4;
    case 0x4B: cpu.c = getE(cpu); return 4;
    case 0x4C: cpu.c = getH(cpu); return 4;
    case 0x4D: cpu.c = getL(cpu); return 4;
    case 0x4E: cpu.c = bus.read(cpu.hl); return 7;
    case 0x4F: cpu.c = cpu.a; return 4;
    case 0x50: setD(cpu, cpu.b); return 4;
    case 0x51: setD(cpu, cpu.c); return 4;
    case 0x52: return 4;  // LD D,D
    case 0x53: setD(cpu, getE(cpu)); return 4;
    case 0x54: setD(cpu, getH(cpu)); return 4;
    case 0x55: setD(cpu, getL(cpu)); return 4;
    case 0x56: setD(cpu, bus.read(cpu.hl)); return 7;
    case 0x57: setD(cpu, cpu.a); return 4;
    case 0x58: setE(cpu, cpu.b); return 4;
    case 0x59: setE(cpu, cpu.c); return 4;
    case 0x5A: setE(cpu, getD(cpu)); return 4;
    case 0x5B: return 4;  // LD E,E
    case 0x5C: setE(cpu, getH(cpu)); return 4;
    case 0x5D: setE(cpu, getL(cpu)); return 4;
    case 0x5E: setE(cpu, bus.read(cpu.hl)); return 7;
    case 0x5F: setE(cpu, cpu.a); return 4;
    case 0x60: setH(cpu, cpu.b); return 4;
    case 0x61: setH(cpu, cpu.c); return 4;
    case 0x62: setH(cpu, getD(cpu)); return 4;
    case 0x63: setH(cpu, getE(cpu)); return 4;
    case 0x64: return 4;  // LD H,H
    case 0x65: setH(cpu, getL(cpu)); return 4;
    case 0x66: setH(cpu, bus.read(cpu.hl)); return 7;
    case 0x67: setH(cpu, cpu.a); return 4;
    case 0x68: setL(cpu, cpu.b); return 4;
    case 0x69: setL(cpu, cpu.c); return 4;
    case 0x6A: setL(cpu, getD(cpu)); return 4;
    case 0x6B: setL(cpu, getE(cpu)); return 4;
    case 0x6C: setL(cpu, getH(cpu)); return 4;
    case 0x6D: return 4;  // LD L,L
    case 0x6E: setL(cpu, bus.read(cpu.hl)); return 7;
    case 0x6F: setL(cpu, cpu.a); return 4;
    case 0x70: return storeByte<7>(bus, cpu.hl, cpu.b);
    case 0x71: return storeByte<7>(bus, cpu.hl, cpu.c);
    case 0x72: return storeByte<7>(bus, cpu.hl, getD(cpu));
    case 0x73: return storeByte<7>(bus, cpu.hl, getE(cpu));
    case 0x74: return storeByte<7>(bus, cpu.hl, getH(cpu));
    case 0x75: return storeByte<7>(bus, cpu.hl, getL(cpu));
    // bus.halted is called on every pass of a HALT, including each repeat while pc sits on it.
    case 0x76: bus.halted(); return halt(cpu, pc);
    case 0x77: return storeByte<7>(bus, cpu.hl, cpu.a);
    case 0x78: cpu.a = cpu.b; return 4;
    case 0x79: cpu.a = cpu.c; return 4;
    case 0x7A: cpu.a = getD(cpu); return 4;
    case 0x7B: cpu.a = getE(cpu); return 4;
    case 0x7C: cpu.a = getH(cpu); return 4;
    case 0x7D: cpu.a = getL(cpu); return 4;
    case 0x7E: cpu.a = bus.read(cpu.hl); return 7;
    case 0x7F: return 4;  // LD A,A
    case 0x80: add8(cpu, cpu.b); return 4;
    case 0x81: add8(cpu, cpu.c); return 4;
    case 0x82: add8(cpu, getD(cpu)); return 4;
    case 0x83: add8(cpu, getE(cpu)); return 4;
    case 0x84: add8(cpu, getH(cpu)); return 4;
    case 0x85: add8(cpu, getL(cpu)); return 4;
    case 0x86: add8(cpu, bus.read(cpu.hl)); return 7;
    case 0x87: add8(cpu, cpu.a); return 4;
    case 0x88: adc8(cpu, cpu.b); return 4;
    case 0x89: adc8(cpu, cpu.c); return 4;
    case 0x8A: adc8(cpu, getD(cpu)); return 4;
    case 0x8B: adc8(cpu, getE(cpu)); return 4;
    case 0x8C: adc8(cpu, getH(cpu)); return 4;
    case 0x8D: adc8(cpu, getL(cpu)); return 4;
    case 0x8E: adc8(cpu, bus.read(cpu.hl)); return 7;
    case 0x8F: adc8(cpu, cpu.a); return 4;
    case 0x90: sub8(cpu, cpu.b); return 4;
    case 0x91: sub8(cpu, cpu.c); return 4;
    case 0x92: sub8(cpu, getD(cpu)); return 4;
    case 0x93: sub8(cpu, getE(cpu)); return 4;
    case 0x94: sub8(cpu, getH(cpu)); return 4;
    case 0x95: sub8(cpu, getL(cpu)); return 4;
    case 0x96: sub8(cpu, bus.read(cpu.hl)); return 7;
    case 0x97: sub8(cpu, cpu.a); return 4;
    case 0x98: sbc8(cpu, cpu.b); return 4;
    case 0x99: sbc8(cpu, cpu.c); return 4;
    case 0x9A: sbc8(cpu, getD(cpu)); return 4;
    case 0x9B: sbc8(cpu, getE(cpu)); return 4;
    case 0x9C: sbc8(cpu, getH(cpu)); return 4;
    case 0x9D: sbc8(cpu, getL(cpu)); return 4;
    case 0x9E: sbc8(cpu, bus.read(cpu.hl)); return 7;
    case 0x9F: sbc8(cpu, cpu.a); return 4;
    case 0xA0: and8(cpu, cpu.b); return 4;
    case 0xA1: and8(cpu, cpu.c); return 4;
    case 0xA2: and8(cpu, getD(cpu)); return 4;
    case 0xA3: and8(cpu, getE(cpu)); return 4;
    case 0xA4: and8(cpu, getH(cpu)); return 4;
    case 0xA5: and8(cpu, getL(cpu)); return 4;
    case 0xA6: and8(cpu, bus.read(cpu.hl)); return 7;
    case 0xA7: and8(cpu, cpu.a); return 4;
    case 0xA8: xor8(cpu, cpu.b); return 4;
    case 0xA9: xor8(cpu, cpu.c); return 4;
    case 0xAA: xor8(cpu, getD(cpu)); return 4;
    case 0xAB: xor8(cpu, getE(cpu)); return 4;
    case 0xAC: xor8(cpu, getH(cpu)); return 4;
    case 0xAD: xor8(cpu, getL(cpu)); return 4;
    case 0xAE: xor8(cpu, bus.read(cpu.hl)); return 7;
    case 0xAF: return xorA(cpu);
    case 0xB0: or8(cpu, cpu.b); return 4;
    case 0xB1: or8(cpu, cpu.c); return 4;
    case 0xB2: or8(cpu, getD(cpu)); return 4;
    case 0xB3: or8(cpu, getE(cpu)); return 4;
    case 0xB4: or8(cpu, getH(cpu)); return 4;
    case 0xB5: or8(cpu, getL(cpu)); return 4;
    case 0xB6: or8(cpu, bus.read(cpu.hl)); return 7;
    case 0xB7: or8(cpu, cpu.a); return 4;
    case 0xB8: cp8(cpu, cpu.b); return 4;
    case 0xB9: cp8(cpu, cpu.c); return 4;
    case 0xBA: cp8(cpu, getD(cpu)); return 4;
    case 0xBB: cp8(cpu, getE(cpu)); return 4;
    case 0xBC: cp8(cpu, getH(cpu)); return 4;
    case 0xBD: cp8(cpu, getL(cpu)); return 4;
    case 0xBE: cp8(cpu, bus.read(cpu.hl)); return 7;
    case 0xBF: cp8(cpu, cpu.a); return 4;
    // Conditions test the unpacked flags against zero: NZ, NC, PO and P take == 0, and their
    // partners take != 0.
    case 0xC0: return retCc(cpu, pc, bus, cpu.flagZ == 0);
    case 0xC1: setBc(cpu, popWord(cpu, bus)); return 10;
    case 0xC2: return jpCcNn(pc, bus, cpu.flagZ == 0);
    case 0xC3: pc = fetchWord(pc, bus); return 10;
    case 0xC4: return callCcNn(cpu, pc, bus, cpu.flagZ == 0);
    case 0xC5: return pushRr(cpu, bus, getBc(cpu));
    case 0xC6: add8(cpu, fetchByte(pc, bus)); return 7;
    case 0xC7: return rstP(cpu, pc, bus, 0x00);
    case 0xC8: return retCc(cpu, pc, bus, cpu.flagZ != 0);
    case 0xC9: pc = popWord(cpu, bus); return 10;
    case 0xCA: return jpCcNn(pc, bus, cpu.flagZ != 0);
    // CB, DD and FD decode their second byte with the local pc. Their returned costs include the
    // prefix.
    case 0xCB: return executeCb(cpu, pc, bus);
    case 0xCC: return callCcNn(cpu, pc, bus, cpu.flagZ != 0);
    case 0xCD: return callNn(cpu, pc, bus);
    case 0xCE: adc8(cpu, fetchByte(pc, bus)); return 7;
    case 0xCF: return rstP(cpu, pc, bus, 0x08);
    case 0xD0: return retCc(cpu, pc, bus, cpu.flagC == 0);
    case 0xD1: cpu.de = popWord(cpu, bus); return 10;
    case 0xD2: return jpCcNn(pc, bus, cpu.flagC == 0);
    case 0xD3: {
      // Inline: most often a video RAM byte, and the port needs no pc back.
      const int32_t port = fetchByte(pc, bus);
      // The record gets the current pc before out runs, so anything out reads from cpu.pc sees the
      // address after the OUT. The local pc is still what gets written back at the end.
      cpu.pc = pc;
      bus.out(port, cpu.a);
      return 11;
    }
    case 0xD4: return callCcNn(cpu, pc, bus, cpu.flagC == 0);
    case 0xD5: return pushRr(cpu, bus, cpu.de);
    case 0xD6: sub8(cpu, fetchByte(pc, bus)); return 7;
    case 0xD7: return rstP(cpu, pc, bus, 0x10);
    case 0xD8: return retCc(cpu, pc, bus, cpu.flagC != 0);
    case 0xD9: return exx(cpu);
    case 0xDA: return jpCcNn(pc, bus, cpu.flagC != 0);
    // withPc keeps the record's pc current around inAN, which fetches its operand through cpu.pc.
    case 0xDB: return withPc(cpu, pc, [&] { return inAN(cpu, bus); });
    case 0xDC: return callCcNn(cpu, pc, bus, cpu.flagC != 0);
    // The member pointer selects which index register executeIndexed works with for this DD or FD
    // instruction. The FD case below passes iy the same way.
    case 0xDD: return executeIndexed<&Z80Cpu::ix>(cpu, pc, bus);
    case 0xDE: sbc8(cpu, fetchByte(pc, bus)); return 7;
    case 0xDF: return rstP(cpu, pc, bus, 0x18);
    case 0xE0: return retCc(cpu, pc, bus, cpu.flagPV == 0);
    case 0xE1: cpu.hl = popWord(cpu, bus); return 10;
    case 0xE2: return jpCcNn(pc, bus, cpu.flagPV == 0);
    case 0xE3: return exSpHl(cpu, bus);
    case 0xE4: return callCcNn(cpu, pc, bus, cpu.flagPV == 0);
    case 0xE5: return pushRr(cpu, bus, cpu.hl);
    case 0xE6: and8(cpu, fetchByte(pc, bus)); return 7;
    case 0xE7: return rstP(cpu, pc, bus, 0x20);
    case 0xE8: return retCc(cpu, pc, bus, cpu.flagPV != 0);
    // JP (HL) loads pc from HL itself, with no memory read, so it costs only 4.
    case 0xE9: pc = cpu.hl; return 4;
    case 0xEA: return jpCcNn(pc, bus, cpu.flagPV != 0);
    // EX DE,HL swaps the two word fields directly and leaves the flags and the shadow registers
    // alone.
    case 0xEB: std::swap(cpu.de, cpu.hl); return 4;
    case 0xEC: return callCcNn(cpu, pc, bus, cpu.flagPV != 0);
    // Only the ED group receives room, the cycles a repeating block instruction may spend on its
    // passes.
    case 0xED: return withPc(cpu, pc, [&] { return executeEd(cpu, bus, room); });
    case 0xEE: xor8(cpu, fetchByte(pc, bus)); return 7;
    case 0xEF: return rstP(cpu, pc, bus, 0x28);
    case 0xF0: return retCc(cpu, pc, bus, cpu.flagS == 0);
    case 0xF1: return popAf(cpu, bus);
    case 0xF2: return jpCcNn(pc, bus, cpu.flagS == 0);
    // DI clears both interrupt flip-flops.
    case 0xF3: cpu.iff1 = cpu.iff2 = kFalse; return 4;
    case 0xF4: return callCcNn(cpu, pc, bus, cpu.flagS == 0);
    case 0xF5: return pushAf(cpu, bus);
    case 0xF6: or8(cpu, fetchByte(pc, bus)); return 7;
    case 0xF7: return rstP(cpu, pc, bus, 0x30);
    case 0xF8: return retCc(cpu, pc, bus, cpu.flagS != 0);
    case 0xF9: cpu.sp = cpu.hl; return 6;
    case 0xFA: return jpCcNn(pc, bus, cpu.flagS != 0);
    // EI sets both flip-flops before the bus is told that interrupts are enabled.
    case 0xFB:
      cpu.iff1 = cpu.iff2 = kTrue;
      bus.interruptsEnabled();
      return 4;
    case 0xFC: return callCcNn(cpu, pc, bus, cpu.flagS != 0);
    case 0xFD: return executeIndexed<&Z80Cpu::iy>(cpu, pc, bus);
    case 0xFE: cp8(cpu, fetchByte(pc, bus)); return 7;
    case 0xFF: return rstP(cpu, pc, bus, 0x38);
  }
  __builtin_unreachable();  // the bus returns bytes, and every byte has a case
}

// Runs one instruction at pc.
template <class Bus>
Z80_INLINE int dispatchInstruction(Z80Cpu& cpu, Bus& bus, int32_t room) {
  // The local copy lets dispatchOpcode keep pc in a register. The record sees the new value only
  // after the handler returns.
  int32_t pc = cpu.pc;
  const int32_t op = fetchByte(pc, bus);
  const int cost = dispatchOpcode(cpu, bus, room, op, pc);
  cpu.pc = pc;
  return cost;
}

template <class Bus>
int executeInstruction(Z80Cpu& cpu, Bus& bus) {
  // The bus supplies the room for repeated block passes afresh on each call.
  return dispatchInstruction(cpu, bus, bus.roomForRepeats());
}
