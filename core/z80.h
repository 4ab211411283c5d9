#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/lookup_tables.h"
#include "core/z80_state.h"

// The Z80's register access, flag rules, ALU operations and bus helpers, shared by the
// unprefixed and prefixed decoders. Everything is an inline template over a bus type with
// read(address), write(address, value), in(port) and out(port, value), so the flat test
// bus and the console's bus run the same code without an indirect call per access.
//
// Handler names: r 8-bit register, rr register pair, n immediate byte, nn immediate word,
// e signed jump offset, cc condition, x the byte at IX+d or IY+d, at memory addressed by
// what follows, ix the index register (IX or IY), ixh/ixl its halves, p restart address.

#define Z80_INLINE [[gnu::always_inline]] inline

// Flag fields hold -1 or 0; bitFlag(x, n) is the truth value of bit n of x.
Z80_INLINE int32_t bitFlag(int32_t x, int n) { return -((x >> n) & 1); }
Z80_INLINE int32_t isSet(int32_t flag) { return flag != 0 ? 1 : 0; }

// B and C are separate bytes; DE and HL are pairs with derived bytes.
Z80_INLINE int32_t getBc(const Z80Cpu& cpu) { return (cpu.b << 8) | cpu.c; }
Z80_INLINE void setBc(Z80Cpu& cpu, int32_t v) {
  cpu.b = (v >> 8) & 0xFF;
  cpu.c = v & 0xFF;
}
Z80_INLINE int32_t getD(const Z80Cpu& cpu) { return cpu.de >> 8; }
Z80_INLINE int32_t getE(const Z80Cpu& cpu) { return cpu.de & 0xFF; }
Z80_INLINE int32_t getH(const Z80Cpu& cpu) { return cpu.hl >> 8; }
Z80_INLINE int32_t getL(const Z80Cpu& cpu) { return cpu.hl & 0xFF; }
Z80_INLINE void setD(Z80Cpu& cpu, int32_t v) { cpu.de = (v << 8) | (cpu.de & 0xFF); }
Z80_INLINE void setE(Z80Cpu& cpu, int32_t v) { cpu.de = (cpu.de & 0xFF00) | v; }
Z80_INLINE void setH(Z80Cpu& cpu, int32_t v) { cpu.hl = (v << 8) | (cpu.hl & 0xFF); }
Z80_INLINE void setL(Z80Cpu& cpu, int32_t v) { cpu.hl = (cpu.hl & 0xFF00) | v; }

// Register codes 0..7 of the opcode fields: B, C, D, E, H, L, (HL), A. Code 6 never
// reaches these; the callers handle the memory operand themselves.
Z80_INLINE int32_t readRegister(const Z80Cpu& cpu, int code) {
  switch (code) {
    case 0: return cpu.b;
    case 1: return cpu.c;
    case 2: return getD(cpu);
    case 3: return getE(cpu);
    case 4: return getH(cpu);
    case 5: return getL(cpu);
    default: return cpu.a;
  }
}

Z80_INLINE void writeRegister(Z80Cpu& cpu, int code, int32_t v) {
  switch (code) {
    case 0: cpu.b = v; break;
    case 1: cpu.c = v; break;
    case 2: setD(cpu, v); break;
    case 3: setE(cpu, v); break;
    case 4: setH(cpu, v); break;
    case 5: setL(cpu, v); break;
    default: cpu.a = v; break;
  }
}

// Conditions NZ, Z, NC, C, PO, PE, P, M.
Z80_INLINE bool condition(const Z80Cpu& cpu, int cc) {
  switch (cc) {
    case 0: return cpu.flagZ == 0;
    case 1: return cpu.flagZ != 0;
    case 2: return cpu.flagC == 0;
    case 3: return cpu.flagC != 0;
    case 4: return cpu.flagPV == 0;
    case 5: return cpu.flagPV != 0;
    case 6: return cpu.flagS == 0;
    default: return cpu.flagS != 0;
  }
}

// R only ever grows; unsigned arithmetic keeps a long session's wrap-around defined, and
// 2^32 is a multiple of 128, so the visible low seven bits stay right.
Z80_INLINE void bumpR(Z80Cpu& cpu, int32_t by) {
  cpu.r = static_cast<int32_t>(static_cast<uint32_t>(cpu.r) + static_cast<uint32_t>(by));
}

// --- Bus helpers. pc advances without wrapping; the bus answers 0 above FFFFh. ---

// The forms on a pc of the caller's own serve a decoder that keeps pc out of the record.
template <class Bus>
Z80_INLINE int32_t fetchByte(int32_t& pc, Bus& bus) {
  return bus.read(pc++);
}

template <class Bus>
Z80_INLINE int32_t fetchByte(Z80Cpu& cpu, Bus& bus) {
  return fetchByte(cpu.pc, bus);
}

template <class Bus>
Z80_INLINE int32_t fetchWord(int32_t& pc, Bus& bus) {
  const int32_t high = bus.read(pc + 1);
  const int32_t low = bus.read(pc);
  pc += 2;
  return low | (high << 8);
}

template <class Bus>
Z80_INLINE int32_t fetchWord(Z80Cpu& cpu, Bus& bus) {
  return fetchWord(cpu.pc, bus);
}

// Runs an out-of-line handler that reads or moves pc (or reaches a port, where a host hook
// may look at it) with the record's pc brought up to date, and takes pc back after it.
template <class Handler>
Z80_INLINE int withPc(Z80Cpu& cpu, int32_t& pc, Handler handler) {
  cpu.pc = pc;
  const int cost = handler();
  pc = cpu.pc;
  return cost;
}

// Data words wrap at the top of memory as the console's CPU does: POP or LD rr,(nn) at
// FFFFh takes its high byte from 0000h. Only fetches through pc run past FFFFh.
template <class Bus>
Z80_INLINE int32_t readWord(Bus& bus, int32_t address) {
  const int32_t high = bus.read((address + 1) & 0xFFFF);
  return bus.read(address) | (high << 8);
}

// The bus writes the low byte first (at FFFEh both bytes land on mapper registers, in that
// order), then the high byte at the next address, wrapping at the top of memory.
template <class Bus>
Z80_INLINE void writeWord(Bus& bus, int32_t address, int32_t value) {
  bus.writeWord(address, value);
}

// A memory write that ends a handler. Inline: the decoders run inside the frame loop's
// run, which keeps its registers anyway, and only a mapper write leaves for a call.
template <int cost, class Bus>
Z80_INLINE int storeByte(Bus& bus, int32_t address, int32_t value) {
  bus.write(address, value);
  return cost;
}

template <int cost, class Bus>
Z80_INLINE int storeWord(Bus& bus, int32_t address, int32_t value) {
  writeWord(bus, address, value);
  return cost;
}

template <class Bus>
Z80_INLINE void pushWord(Z80Cpu& cpu, Bus& bus, int32_t value) {
  cpu.sp = (cpu.sp - 2) & 0xFFFF;
  writeWord(bus, cpu.sp, value);
}

template <class Bus>
Z80_INLINE int32_t popWord(Z80Cpu& cpu, Bus& bus) {
  const int32_t value = readWord(bus, cpu.sp);
  cpu.sp = (cpu.sp + 2) & 0xFFFF;
  return value;
}

// --- 8-bit arithmetic and logic on A. ---

// The eight flag fields as Z80Cpu lays them out, flagC first. Most 8-bit operations
// store a whole row from resultFlags and then correct the few flags that depend on more
// than the result: two vector moves instead of eight computed stores.
struct FlagRow {
  int32_t c, n, pv, f3, h, f5, z, s;
};
static_assert(offsetof(Z80Cpu, flagN) == offsetof(Z80Cpu, flagC) + 4 &&
              offsetof(Z80Cpu, flagPV) == offsetof(Z80Cpu, flagC) + 8 &&
              offsetof(Z80Cpu, flag3) == offsetof(Z80Cpu, flagC) + 12 &&
              offsetof(Z80Cpu, flagH) == offsetof(Z80Cpu, flagC) + 16 &&
              offsetof(Z80Cpu, flag5) == offsetof(Z80Cpu, flagC) + 20 &&
              offsetof(Z80Cpu, flagZ) == offsetof(Z80Cpu, flagC) + 24 &&
              offsetof(Z80Cpu, flagS) == offsetof(Z80Cpu, flagC) + 28);

// For each 9-bit result: S, Z, F5 and F3 from the bits of its low byte, P/V that byte's
// parity, C its bit 8 (the carry or borrow of a sum or difference), H and N clear. A byte
// result takes one of the first 256 rows.
alignas(32) inline constexpr std::array<FlagRow, 512> resultFlags = [] {
  std::array<FlagRow, 512> rows{};
  for (int32_t raw = 0; raw < 512; ++raw) {
    const int32_t r = raw & 0xFF;
    rows[raw] = {
        -(raw >> 8),    0, parityTable[r], -((r >> 3) & 1), 0, -((r >> 5) & 1), -(r == 0 ? 1 : 0),
        -((r >> 7) & 1)};
  }
  return rows;
}();

Z80_INLINE void storeFlagRow(Z80Cpu& cpu, int32_t r) {
  std::memcpy(reinterpret_cast<unsigned char*>(&cpu) + offsetof(Z80Cpu, flagC), &resultFlags[r],
              sizeof(FlagRow));
}

// F unpacked: bit n of F is the truth value of the nth flag field from flagC on.
alignas(32) inline constexpr std::array<FlagRow, 256> unpackedFlags = [] {
  std::array<FlagRow, 256> rows{};
  for (int32_t f = 0; f < 256; ++f) {
    rows[f] = {-(f & 1),        -((f >> 1) & 1), -((f >> 2) & 1), -((f >> 3) & 1),
               -((f >> 4) & 1), -((f >> 5) & 1), -((f >> 6) & 1), -((f >> 7) & 1)};
  }
  return rows;
}();

inline void unpackFlags(Z80Cpu& cpu, int32_t f) {
  std::memcpy(reinterpret_cast<unsigned char*>(&cpu) + offsetof(Z80Cpu, flagC), &unpackedFlags[f],
              sizeof(FlagRow));
}

// F from the flag fields; any non-zero field counts as set.
inline int32_t packFlags(const Z80Cpu& cpu) {
#if defined(__SSE2__)
  // The fields lie in F's bit order, so one compare per four fields and a byte mask give F.
  const auto* flags = reinterpret_cast<const unsigned char*>(&cpu) + offsetof(Z80Cpu, flagC);
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(flags));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(flags + 16));
  const __m128i zero = _mm_setzero_si128();
  const __m128i clear = _mm_packs_epi32(_mm_cmpeq_epi32(low, zero), _mm_cmpeq_epi32(high, zero));
  return ~_mm_movemask_epi8(_mm_packs_epi16(clear, zero)) & 0xFF;
#else
  return (cpu.flagS ? 0x80 : 0) | (cpu.flagZ ? 0x40 : 0) | (cpu.flag5 ? 0x20 : 0) |
         (cpu.flagH ? 0x10 : 0) | (cpu.flag3 ? 0x08 : 0) | (cpu.flagPV ? 0x04 : 0) |
         (cpu.flagN ? 0x02 : 0) | (cpu.flagC ? 0x01 : 0);
#endif
}

inline int32_t getAf(const Z80Cpu& cpu) { return (cpu.a << 8) | packFlags(cpu); }
inline void setAf(Z80Cpu& cpu, int32_t v) {
  cpu.a = (v >> 8) & 0xFF;
  unpackFlags(cpu, v & 0xFF);
}

// S, Z, F5 and F3 of a byte result, leaving the other flags alone.
Z80_INLINE void setSzxy(Z80Cpu& cpu, int32_t r) {
  cpu.flagS = bitFlag(r, 7);
  cpu.flagZ = -static_cast<int32_t>(r == 0);
  cpu.flag5 = bitFlag(r, 5);
  cpu.flag3 = bitFlag(r, 3);
}

// The row of the 9-bit sum (two bytes and a carry: at most 511) or difference brings C
// with it; a ^ v ^ raw holds the carries into each bit of the raw sum or difference.
Z80_INLINE void addFlags(Z80Cpu& cpu, int32_t a, int32_t v, int32_t sum) {
  const int32_t r = sum & 0xFF;
  storeFlagRow(cpu, sum);
  cpu.flagH = bitFlag(a ^ v ^ sum, 4);
  cpu.flagPV = bitFlag((a ^ r) & (v ^ r), 7);
}

Z80_INLINE void subFlags(Z80Cpu& cpu, int32_t a, int32_t v, int32_t diff) {
  const int32_t r = diff & 0xFF;
  storeFlagRow(cpu, diff & 0x1FF);
  cpu.flagH = bitFlag(a ^ v ^ diff, 4);
  cpu.flagPV = bitFlag((a ^ v) & (a ^ r), 7);
  cpu.flagN = -1;
}

Z80_INLINE void add8(Z80Cpu& cpu, int32_t v) {
  const int32_t sum = cpu.a + v;
  addFlags(cpu, cpu.a, v, sum);
  cpu.a = sum & 0xFF;
}

Z80_INLINE void adc8(Z80Cpu& cpu, int32_t v) {
  const int32_t sum = cpu.a + v + isSet(cpu.flagC);
  addFlags(cpu, cpu.a, v, sum);
  cpu.a = sum & 0xFF;
}

Z80_INLINE void sub8(Z80Cpu& cpu, int32_t v) {
  const int32_t diff = cpu.a - v;
  subFlags(cpu, cpu.a, v, diff);
  cpu.a = diff & 0xFF;
}

Z80_INLINE void sbc8(Z80Cpu& cpu, int32_t v) {
  const int32_t diff = cpu.a - v - isSet(cpu.flagC);
  subFlags(cpu, cpu.a, v, diff);
  cpu.a = diff & 0xFF;
}

// CP takes F5 and F3 from the operand, not from the difference.
Z80_INLINE void cp8(Z80Cpu& cpu, int32_t v) {
  subFlags(cpu, cpu.a, v, cpu.a - v);
  cpu.flag5 = bitFlag(v, 5);
  cpu.flag3 = bitFlag(v, 3);
}

Z80_INLINE void and8(Z80Cpu& cpu, int32_t v) {
  cpu.a &= v;
  storeFlagRow(cpu, cpu.a);
  cpu.flagH = -1;
}

Z80_INLINE void xor8(Z80Cpu& cpu, int32_t v) {
  cpu.a ^= v;
  storeFlagRow(cpu, cpu.a);
}

Z80_INLINE void or8(Z80Cpu& cpu, int32_t v) {
  cpu.a |= v;
  storeFlagRow(cpu, cpu.a);
}

// ALU operation 0..7 of bits 5..3: ADD, ADC, SUB, SBC, AND, XOR, OR, CP.
Z80_INLINE void alu8(Z80Cpu& cpu, int op, int32_t v) {
  switch (op) {
    case 0: add8(cpu, v); break;
    case 1: adc8(cpu, v); break;
    case 2: sub8(cpu, v); break;
    case 3: sbc8(cpu, v); break;
    case 4: and8(cpu, v); break;
    case 5: xor8(cpu, v); break;
    case 6: or8(cpu, v); break;
    default: cp8(cpu, v); break;
  }
}

// The row for a result, with C kept as it was.
Z80_INLINE void storeFlagRowKeepCarry(Z80Cpu& cpu, int32_t r) {
  const int32_t carry = cpu.flagC;
  storeFlagRow(cpu, r);
  cpu.flagC = carry;
}

Z80_INLINE int32_t inc8(Z80Cpu& cpu, int32_t v) {
  const int32_t r = (v + 1) & 0xFF;
  storeFlagRowKeepCarry(cpu, r);
  cpu.flagH = -static_cast<int32_t>((r & 0x0F) == 0);
  cpu.flagPV = -static_cast<int32_t>(r == 0x80);
  return r;
}

Z80_INLINE int32_t dec8(Z80Cpu& cpu, int32_t v) {
  const int32_t r = (v - 1) & 0xFF;
  storeFlagRowKeepCarry(cpu, r);
  cpu.flagH = -static_cast<int32_t>((v & 0x0F) == 0);
  cpu.flagPV = -static_cast<int32_t>(v == 0x80);
  cpu.flagN = -1;
  return r;
}

// --- 16-bit arithmetic; F5 and F3 come from bits 13 and 11 of the result. ---

Z80_INLINE int32_t add16(Z80Cpu& cpu, int32_t x, int32_t y) {
  const int32_t sum = x + y;
  const int32_t r = sum & 0xFFFF;
  cpu.flagH = bitFlag(x ^ y ^ sum, 12);
  cpu.flagC = bitFlag(sum, 16);
  cpu.flagN = 0;
  cpu.flag5 = bitFlag(r, 13);
  cpu.flag3 = bitFlag(r, 11);
  return r;
}

Z80_INLINE int32_t adc16(Z80Cpu& cpu, int32_t x, int32_t y) {
  const int32_t sum = x + y + isSet(cpu.flagC);
  const int32_t r = sum & 0xFFFF;
  cpu.flagS = bitFlag(r, 15);
  cpu.flagZ = -static_cast<int32_t>(r == 0);
  cpu.flag5 = bitFlag(r, 13);
  cpu.flagH = bitFlag(x ^ y ^ sum, 12);
  cpu.flag3 = bitFlag(r, 11);
  cpu.flagPV = bitFlag((x ^ r) & (y ^ r), 15);
  cpu.flagN = 0;
  cpu.flagC = bitFlag(sum, 16);
  return r;
}

Z80_INLINE int32_t sbc16(Z80Cpu& cpu, int32_t x, int32_t y) {
  const int32_t diff = x - y - isSet(cpu.flagC);
  const int32_t r = diff & 0xFFFF;
  cpu.flagS = bitFlag(r, 15);
  cpu.flagZ = -static_cast<int32_t>(r == 0);
  cpu.flag5 = bitFlag(r, 13);
  cpu.flagH = bitFlag(x ^ y ^ diff, 12);
  cpu.flag3 = bitFlag(r, 11);
  cpu.flagPV = bitFlag((x ^ y) & (x ^ r), 15);
  cpu.flagN = -1;
  cpu.flagC = bitFlag(diff, 16);
  return r;
}

// --- Accumulator rotates and the other one-byte flag operations. ---

Z80_INLINE void rotateFlagsA(Z80Cpu& cpu) {
  cpu.flagH = 0;
  cpu.flagN = 0;
  cpu.flag5 = bitFlag(cpu.a, 5);
  cpu.flag3 = bitFlag(cpu.a, 3);
}

Z80_INLINE void rlca(Z80Cpu& cpu) {
  cpu.flagC = bitFlag(cpu.a, 7);
  cpu.a = ((cpu.a << 1) | (cpu.a >> 7)) & 0xFF;
  rotateFlagsA(cpu);
}

Z80_INLINE void rrca(Z80Cpu& cpu) {
  cpu.flagC = bitFlag(cpu.a, 0);
  cpu.a = (cpu.a >> 1) | ((cpu.a & 1) << 7);
  rotateFlagsA(cpu);
}

Z80_INLINE void rla(Z80Cpu& cpu) {
  const int32_t carry = isSet(cpu.flagC);
  cpu.flagC = bitFlag(cpu.a, 7);
  cpu.a = ((cpu.a << 1) | carry) & 0xFF;
  rotateFlagsA(cpu);
}

Z80_INLINE void rra(Z80Cpu& cpu) {
  const int32_t carry = isSet(cpu.flagC);
  cpu.flagC = bitFlag(cpu.a, 0);
  cpu.a = (cpu.a >> 1) | (carry << 7);
  rotateFlagsA(cpu);
}

Z80_INLINE void cpl(Z80Cpu& cpu) {
  cpu.a ^= 0xFF;
  cpu.flagH = -1;
  cpu.flagN = -1;
  cpu.flag5 = bitFlag(cpu.a, 5);
  cpu.flag3 = bitFlag(cpu.a, 3);
}

Z80_INLINE void scf(Z80Cpu& cpu) {
  cpu.flagC = -1;
  cpu.flagH = 0;
  cpu.flagN = 0;
  cpu.flag5 = bitFlag(cpu.a, 5);
  cpu.flag3 = bitFlag(cpu.a, 3);
}

Z80_INLINE void ccf(Z80Cpu& cpu) {
  cpu.flagH = -isSet(cpu.flagC);
  cpu.flagC = isSet(cpu.flagC) - 1;
  cpu.flagN = 0;
  cpu.flag5 = bitFlag(cpu.a, 5);
  cpu.flag3 = bitFlag(cpu.a, 3);
}

// The correction is added or subtracted by the ordinary ALU rules; only P/V and C are
// fixed up afterwards.
inline void daa(Z80Cpu& cpu) {
  const int32_t a = cpu.a;
  const int32_t low = a & 0x0F;
  const int32_t oldCarry = cpu.flagC;
  int32_t correction = 0;
  if (cpu.flagH != 0 || low > 9) correction = 0x06;
  if (cpu.flagC != 0 || a > 0x9F) correction |= 0x60;
  if (a > 0x8F && low > 9) correction |= 0x60;
  if (cpu.flagN != 0) {
    sub8(cpu, correction);
  } else {
    add8(cpu, correction);
  }
  cpu.flagPV = parityTable[cpu.a];
  cpu.flagC = a >= 0x9A ? -1 : oldCarry;
}

// --- The CB group's rotates and shifts, BIT, and their flags. ---

Z80_INLINE int32_t shiftFlags(Z80Cpu& cpu, int32_t r, int32_t carry) {
  storeFlagRow(cpu, r);
  cpu.flagC = carry;
  return r;
}

// Kind 0..7 of bits 5..3: RLC, RRC, RL, RR, SLA, SRA, SLL, SRL.
Z80_INLINE int32_t shiftByte(Z80Cpu& cpu, int kind, int32_t v) {
  switch (kind) {
    case 0: return shiftFlags(cpu, ((v << 1) | (v >> 7)) & 0xFF, bitFlag(v, 7));
    case 1: return shiftFlags(cpu, (v >> 1) | ((v & 1) << 7), bitFlag(v, 0));
    case 2: return shiftFlags(cpu, ((v << 1) | isSet(cpu.flagC)) & 0xFF, bitFlag(v, 7));
    case 3: return shiftFlags(cpu, (v >> 1) | (isSet(cpu.flagC) << 7), bitFlag(v, 0));
    case 4: return shiftFlags(cpu, (v << 1) & 0xFF, bitFlag(v, 7));
    case 5: return shiftFlags(cpu, (v & 0x80) | (v >> 1), bitFlag(v, 0));
    case 6: return shiftFlags(cpu, ((v << 1) & 0xFE) | 1, bitFlag(v, 7));
    default: return shiftFlags(cpu, v >> 1, bitFlag(v, 0));
  }
}

// BIT takes F5 and F3 from the tested byte itself, also for the memory forms.
Z80_INLINE void bitTest(Z80Cpu& cpu, int bit, int32_t v) {
  const int32_t zero = -static_cast<int32_t>(((v >> bit) & 1) == 0);
  cpu.flagZ = zero;
  cpu.flagPV = zero;
  cpu.flagS = bit == 7 ? bitFlag(v, 7) : 0;
  cpu.flag5 = bitFlag(v, 5);
  cpu.flag3 = bitFlag(v, 3);
  cpu.flagH = -1;
  cpu.flagN = 0;
}

// The result of CB (or DD CB) op on v for everything but BIT (40..7F).
Z80_INLINE int32_t cbResult(Z80Cpu& cpu, int32_t op, int32_t v) {
  if (op < 0x40) return shiftByte(cpu, op >> 3, v);
  const int32_t mask = 1 << ((op >> 3) & 7);
  return op < 0xC0 ? (v & ~mask) : (v | mask);
}
