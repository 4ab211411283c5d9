/*
 * Checks the unprefixed Z80 instruction handler through Z80Rig. Each test loads a small program,
 * sets registers and flags directly on the cpu and bus, runs instructions with step or steps, and
 * compares the returned T-state costs, registers, packed F and the bus's recorded memory and port
 * accesses against hand-worked values. Cost tables cover all 256 opcodes with flags clear and the
 * conditional opcodes with flags set. Register forms are checked against their immediate forms
 * using registers that each hold a different value, so a wrong register pick shows up. Further
 * cases cover 16-bit wraparound of stack and word accesses, flag bits 5 and 3, HALT, DJNZ, ports
 * and the interrupt flip-flops.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/z80_rig.h"

namespace {

// Costs with every flag clear, B = 0 and memory zero, so NZ, NC, PO and P are taken and
// Z, C, PE and M are not; DJNZ from B = 0 loops. The prefixes run their 00 code: CB 00 is
// RLC B, ED 00 is an undefined 8-state code, DD 00 and FD 00 cost 4 for the prefix alone.
constexpr int kCostsFlagsClear[256] = {
    // 0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
    4,  10, 7,  6,  4,  4,  7,  4,  4,  11, 7,  6,  4,  4,  7, 4,   // 00
    13, 10, 7,  6,  4,  4,  7,  4,  12, 11, 7,  6,  4,  4,  7, 4,   // 10
    12, 10, 16, 6,  4,  4,  7,  4,  7,  11, 16, 6,  4,  4,  7, 4,   // 20
    12, 10, 13, 6,  11, 11, 10, 4,  7,  11, 13, 6,  4,  4,  7, 4,   // 30
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,   // 40
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,   // 50
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,   // 60
    7,  7,  7,  7,  7,  7,  4,  7,  4,  4,  4,  4,  4,  4,  7, 4,   // 70
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,   // 80
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,   // 90
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,   // A0
    4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,   // B0
    11, 10, 10, 10, 17, 11, 7,  11, 5,  10, 10, 8,  10, 17, 7, 11,  // C0
    11, 10, 10, 11, 17, 11, 7,  11, 5,  4,  10, 11, 10, 4,  7, 11,  // D0
    11, 10, 10, 19, 17, 11, 7,  11, 5,  4,  10, 4,  10, 8,  7, 11,  // E0
    11, 10, 10, 4,  17, 11, 7,  11, 5,  6,  10, 4,  10, 4,  7, 11,  // F0
};

// Each rig holds only the opcode at 0000h, so any operand bytes read as 00h. For example, 10h
// (DJNZ) takes B from 0 to FFh and branches for 13 states, and C4h (CALL NZ,0000h) is taken for
// 17.
TEST(Z80Unprefixed, CostOfEveryOpcodeWithFlagsClear) {
  for (int op = 0; op < 256; ++op) {
    Z80Rig rig({op});
    // The value compared is the T-state count returned by executeInstruction for one instruction.
    EXPECT_EQ(rig.step(), kCostsFlagsClear[op]) << "opcode " << op;
  }
}

// Uses the same one-byte programs as the flags-clear table, so each entry here is the other branch
// of an opcode from that table.
TEST(Z80Unprefixed, ConditionalCostsFlipWithFlagsSet) {
  struct Case {
    int op;
    int cost;
  };
  // DJNZ from B = 1 falls through; every other condition tests the opposite way.
  const Case cases[] = {{0x10, 8},  {0x20, 7},  {0x28, 12}, {0x30, 7},  {0x38, 12}, {0xC0, 5},
                        {0xC2, 10}, {0xC4, 10}, {0xC8, 11}, {0xCA, 10}, {0xCC, 17}, {0xD0, 5},
                        {0xD4, 10}, {0xD8, 11}, {0xDC, 17}, {0xE0, 5},  {0xE4, 10}, {0xE8, 11},
                        {0xEC, 17}, {0xF0, 5},  {0xF4, 10}, {0xF8, 11}, {0xFC, 17}};
  for (const Case& c : cases) {
    Z80Rig rig({c.op});
    // With F = FFh, Z, C, PE and M all hold. For example, 20h (JR NZ) is then not taken and costs
    // 7 instead of 12.
    rig.setF(0xFF);
    // B = 1 makes DJNZ decrement to 0 and fall through for 8, instead of looping as it does from B
    // = 0.
    rig.cpu.b = 1;
    EXPECT_EQ(rig.step(), c.cost) << "opcode " << c.op;
  }
}

// The register file as the opcode fields number it: B, C, D, E, H, L, (HL), A.
int32_t operand(const Z80Rig& rig, int code, int32_t hlAddress) {
  const Z80Cpu& cpu = rig.cpu;
  // Slot 6 reads the given address rather than the current HL. The tests pass a fixed 8040h, so
  // after an instruction rewrites H or L the (HL) slot still checks the original cell.
  const int32_t values[8] = {
      cpu.b, cpu.c, cpu.de >> 8, cpu.de & 0xFF, cpu.hl >> 8, cpu.hl & 0xFF, rig.bus.read(hlAddress),
      cpu.a};
  // code must be 0..7, the 3-bit register field of an opcode.
  return values[code];
}

// Every slot gets a different value (B 11h, C 22h, D 33h, E 44h, H 80h, L 40h, (HL) 66h, A 77h),
// so moving, changing or reading the wrong register is visible. Byte 5Ah at 0001h is the operand
// for the immediate forms.
Z80Rig rigWithDistinctRegisters(int op) {
  Z80Rig rig({op, 0x5A});
  rig.cpu.b = 0x11;
  rig.cpu.c = 0x22;
  rig.cpu.de = 0x3344;
  rig.cpu.hl = 0x8040;
  rig.cpu.a = 0x77;
  // HL = 8040h points here, so (HL) reads 66h, which differs from every register value.
  rig.bus.memory[0x8040] = 0x66;
  return rig;
}

TEST(Z80Unprefixed, LdRegisterToRegisterMovesTheRightByte) {
  for (int op = 0x40; op < 0x80; ++op) {
    // 76h sits where LD (HL),(HL) would be, but it is HALT, so it is skipped.
    if (op == 0x76) continue;
    // Bits 5..3 name the destination and bits 2..0 the source. For example, 78h gives dst 7 and
    // src 0, which is LD A,B.
    const int dst = (op >> 3) & 7, src = op & 7;
    Z80Rig rig = rigWithDistinctRegisters(op);
    int32_t want[8];
    // Snapshot all eight slots before the step; the only expected change is dst taking src's old
    // value.
    for (int code = 0; code < 8; ++code) want[code] = operand(rig, code, 0x8040);
    want[dst] = want[src];
    rig.step();
    for (int code = 0; code < 8; ++code) {
      EXPECT_EQ(operand(rig, code, 0x8040), want[code]) << "opcode " << op << " code " << code;
    }
    // Every LD r,r' is one byte long, so PC must end at 1.
    EXPECT_EQ(rig.cpu.pc, 1);
  }
}

TEST(Z80Unprefixed, SelfLoadsChangeNothing) {
  for (const int op : {0x40, 0x49, 0x52, 0x5B, 0x64, 0x6D, 0x7F}) {
    Z80Rig rig = rigWithDistinctRegisters(op);
    // A mixed flag pattern, so a load that touched F would show up in the byte comparison.
    rig.setF(0xA5);
    Z80Cpu before = rig.cpu;
    // Only PC may differ after a self-load, so it is set ahead in the expected copy and all other
    // bytes of the CPU state must match.
    before.pc = 1;
    EXPECT_EQ(rig.step(), 4);
    EXPECT_EQ(std::memcmp(&before, &rig.cpu, sizeof before), 0) << "opcode " << op;
  }
}

// ALU A,r must pick the same operand that LD A,r would and match ALU A,n on that byte.
TEST(Z80Unprefixed, AluOnEachRegisterMatchesTheImmediateForm) {
  // Bits 5..3 pick the operation, and C6h ORed with them gives the same operation in immediate
  // form. For example, 99h (SBC A,C) pairs with DEh (SBC A,n) and operand C = 22h.
  for (int op = 0x80; op < 0xC0; ++op) {
    Z80Rig rig = rigWithDistinctRegisters(op);
    // Carry starts set so the ADC and SBC rows also prove which carry-in they use.
    rig.setF(0x01);
    const int32_t v = operand(rig, op & 7, 0x8040);
    Z80Rig immediate({0xC6 | (op & 0x38), v});
    // Both rigs start from A = 77h and F = 01h, so any difference in A or F comes from the operand
    // the register form picked.
    immediate.cpu.a = rig.cpu.a;
    immediate.setF(0x01);
    rig.step();
    immediate.step();
    EXPECT_EQ(rig.cpu.a, immediate.cpu.a) << "opcode " << op;
    EXPECT_EQ(rig.f(), immediate.f()) << "opcode " << op;
  }
}

TEST(Z80Unprefixed, IncDecAndLdImmediateReachEachRegister) {
  for (int code = 0; code < 8; ++code) {
    for (const int kind : {4, 5, 6}) {  // INC r, DEC r, LD r,n
      // The code sits in bits 5..3 and the kind in bits 2..0. For example, code 6 with kind 4 is
      // 34h (INC (HL)), and code 7 with kind 6 is 3Eh (LD A,n), which loads 5Ah.
      const int op = (code << 3) | kind;
      Z80Rig rig = rigWithDistinctRegisters(op);
      int32_t want[8];
      for (int c = 0; c < 8; ++c) want[c] = operand(rig, c, 0x8040);
      // No distinct value is 00h or FFh, so the unmasked plus or minus one needs no wrap here.
      want[code] = kind == 4 ? want[code] + 1 : kind == 5 ? want[code] - 1 : 0x5A;
      rig.step();
      for (int c = 0; c < 8; ++c) EXPECT_EQ(operand(rig, c, 0x8040), want[c]) << "opcode " << op;
    }
  }
}

// A one-instruction flag case: the program bytes, A and F before the step, and the exact A and F
// expected after it.
struct FlagCase {
  const char* name;
  std::vector<int32_t> program;
  int32_t a, fIn;
  int32_t aOut, fOut;
};

TEST(Z80Unprefixed, AccumulatorOperationsGiveExactFlags) {
  const FlagCase cases[] = {
      {"XOR A", {0xAF}, 0x5C, 0xFF, 0x00, kFlagZ | kFlagPV},
      // F5/F3 come from the operand 01h, not from the difference 2Fh.
      {"CP 01h", {0xFE, 0x01}, 0x30, 0x00, 0x30, kFlagH | kFlagN},
      {"CP A8h",
       {0xFE, 0xA8},
       0x30,
       0x00,
       0x30,
       kFlagS | kFlag5 | kFlagH | kFlag3 | kFlagPV | kFlagN | kFlagC},
      {"DAA after 9Ah", {0x27}, 0x9A, 0x00, 0x00, kFlagZ | kFlagH | kFlagPV | kFlagC},
      {"DAA subtracting", {0x27}, 0x0F, kFlagN, 0x09, kFlag3 | kFlagPV | kFlagN},
      {"INC 7Fh", {0x3C}, 0x7F, kFlagC, 0x80, kFlagS | kFlagH | kFlagPV | kFlagC},
      {"DEC 80h", {0x3D}, 0x80, 0x00, 0x7F, kFlag5 | kFlagH | kFlag3 | kFlagPV | kFlagN},
      {"RLCA", {0x07}, 0x81, 0xC4, 0x03, 0xC4 | kFlagC},
      {"RRCA", {0x0F}, 0x01, 0x00, 0x80, kFlagC},
      {"RLA", {0x17}, 0x80, kFlagC, 0x01, kFlagC},
      {"RRA", {0x1F}, 0x01, 0x00, 0x00, kFlagC},
      {"RRA carry in", {0x1F}, 0x50, kFlagC | kFlagH | kFlagN, 0xA8, kFlag5 | kFlag3},
      {"CPL", {0x2F}, 0x5A, kFlagC, 0xA5, kFlag5 | kFlagH | kFlagN | kFlagC},
      {"SCF", {0x37}, 0x28, kFlagH | kFlagN, 0x28, kFlag5 | kFlag3 | kFlagC},
      {"CCF set", {0x3F}, 0x00, kFlagC | kFlagN | kFlag5, 0x00, kFlagH},
      {"CCF clear", {0x3F}, 0x00, kFlagH, 0x00, kFlagC},
  };
  // Each case runs on a fresh rig, so nothing carries over from the previous case.
  for (const FlagCase& c : cases) {
    Z80Rig rig;
    // Copies the program to 0000h, where the reset PC starts.
    for (size_t n = 0; n < c.program.size(); ++n) rig.bus.memory[n] = c.program[n];
    rig.cpu.a = c.a;
    rig.setF(c.fIn);
    rig.step();
    EXPECT_EQ(rig.cpu.a, c.aOut) << c.name;
    EXPECT_EQ(rig.f(), c.fOut) << c.name;
  }
}

TEST(Z80Unprefixed, SixteenBitArithmetic) {
  // ADD HL,DE: H from bit 11, C from bit 15, F5/F3 from the result's high byte; S, Z and
  // P/V stay as they were.
  Z80Rig add({0x19});
  // 8F00h + 7100h = 10000h: HL wraps to 0, bit 15 carries out (C), and 0F00h + 0100h carries out
  // of bit 11 (H).
  add.cpu.hl = 0x8F00;
  add.cpu.de = 0x7100;
  add.setF(kFlagS | kFlagZ | kFlagPV | kFlagN);
  EXPECT_EQ(add.step(), 11);
  EXPECT_EQ(add.cpu.hl, 0x0000);
  // N, set on entry, must be cleared, while S, Z and P/V come through unchanged.
  EXPECT_EQ(add.f(), kFlagS | kFlagZ | kFlagPV | kFlagH | kFlagC);

  struct AddCase {
    int32_t x, y, r, f;
  };
  // Each row gives HL, SP, the expected sum and the exact F. For example, 0001h + 2800h = 2801h,
  // and the high byte 28h has bits 5 and 3 set.
  const AddCase adds[] = {
      {0x0001, 0x2800, 0x2801, kFlag5 | kFlag3},
      {0x0400, 0x0400, 0x0800, kFlag3},  // carry into bit 11 only: H stays clear
      {0x0800, 0x0800, 0x1000, kFlagH},
      {0xFFFF, 0x0001, 0x0000, kFlagH | kFlagC},
  };
  for (const AddCase& c : adds) {
    // A fresh rig starts with F clear, so the expected F holds only what the addition itself
    // produced.
    Z80Rig addSp({0x39});  // ADD HL,SP
    addSp.cpu.hl = c.x;
    addSp.cpu.sp = c.y;
    addSp.step();
    EXPECT_EQ(addSp.cpu.hl, c.r) << c.x << " + " << c.y;
    EXPECT_EQ(addSp.f(), c.f) << c.x << " + " << c.y;
  }

  // INC and DEC of every pair wrap and touch no flag; BC carries between its halves.
  Z80Rig wrap({0x03, 0x13, 0x23, 0x33, 0x0B, 0x0B});
  wrap.cpu.b = 0xFF;
  wrap.cpu.c = 0xFF;
  wrap.cpu.de = 0xFFFF;
  wrap.cpu.hl = 0xFFFF;
  wrap.cpu.sp = 0xFFFF;
  wrap.setF(0xFF);
  // The first five steps are INC BC, DE, HL and SP and one DEC BC, 6 states each: 30. BC goes
  // FFFFh to 0000h and back to FFFFh, so B and C both end at FFh.
  EXPECT_EQ(wrap.steps(5), 30);
  EXPECT_EQ(wrap.cpu.b, 0xFF);
  EXPECT_EQ(wrap.cpu.c, 0xFF);
  EXPECT_EQ(wrap.cpu.de, 0);
  EXPECT_EQ(wrap.cpu.hl, 0);
  EXPECT_EQ(wrap.cpu.sp, 0);
  // BC = 0100h, so the sixth step's DEC BC must borrow from B into C, giving 00FFh.
  wrap.cpu.c = 0x00;
  wrap.cpu.b = 0x01;
  wrap.step();
  EXPECT_EQ(wrap.cpu.b, 0x00);
  EXPECT_EQ(wrap.cpu.c, 0xFF);
  // F was set to FFh and no 16-bit INC or DEC may change it.
  EXPECT_EQ(wrap.f(), 0xFF);
}

TEST(Z80Unprefixed, MemoryLoadsAndStores) {
  Z80Rig rig({
      0x01, 0x00, 0x90,  // LD BC,9000h
      0x11, 0x01, 0x90,  // LD DE,9001h
      0x3E, 0xA1,        // LD A,A1h
      0x02,              // LD (BC),A
      0x3C,              // INC A
      0x12,              // LD (DE),A
      0x32, 0x02, 0x90,  // LD (9002h),A
      0x2A, 0x00, 0x90,  // LD HL,(9000h)
      0x22, 0x10, 0x90,  // LD (9010h),HL
      0x36, 0x5F,        // LD (HL),5Fh
      0x0A,              // LD A,(BC)
      0x1A,              // LD A,(DE)
      0x3A, 0xA1, 0xA2,  // LD A,(A2A1h)
  });
  // The costs of the first ten instructions, in program order, from LD BC,nn through LD (HL),n.
  EXPECT_EQ(rig.steps(10), 10 + 10 + 7 + 7 + 4 + 7 + 13 + 16 + 16 + 10);
  EXPECT_EQ(rig.bus.memory[0x9000], 0xA1);
  EXPECT_EQ(rig.bus.memory[0x9001], 0xA2);
  EXPECT_EQ(rig.bus.memory[0x9002], 0xA2);
  // Read little-endian from 9000h (A1h) and 9001h (A2h).
  EXPECT_EQ(rig.cpu.hl, 0xA2A1);
  EXPECT_EQ(rig.bus.memory[0x9010], 0xA1);
  EXPECT_EQ(rig.bus.memory[0x9011], 0xA2);
  EXPECT_EQ(rig.bus.memory[0xA2A1], 0x5F);
  EXPECT_EQ(rig.step(), 7);
  EXPECT_EQ(rig.cpu.a, 0xA1);
  // 9002h also holds A2h, so giving 9001h a new value shows that LD A,(DE) reads through DE and
  // not a neighbouring address.
  rig.bus.memory[0x9001] = 0x3C;
  EXPECT_EQ(rig.step(), 7);
  EXPECT_EQ(rig.cpu.a, 0x3C);
  EXPECT_EQ(rig.step(), 13);
  EXPECT_EQ(rig.cpu.a, 0x5F);
  // 27 is the byte length of the whole program, so every operand was consumed exactly once.
  EXPECT_EQ(rig.cpu.pc, 27);
}

TEST(Z80Unprefixed, PushAtZeroWritesLowByteAtFffeThenHighAtFfff) {
  Z80Rig rig({0xC5});  // PUSH BC
  rig.cpu.sp = 0x0000;
  rig.cpu.b = 0x12;
  rig.cpu.c = 0x34;
  EXPECT_EQ(rig.step(), 11);
  EXPECT_EQ(rig.cpu.sp, 0xFFFE);
  // The order of writes is checked too: low byte at FFFEh first, then high byte at FFFFh after SP
  // wraps below zero.
  const std::vector<FlatBus::Access> want = {{0xFFFE, 0x34}, {0xFFFF, 0x12}};
  EXPECT_EQ(rig.bus.memoryWrites, want);
}

TEST(Z80Unprefixed, WordReadsAtFfffTakeTheHighByteFrom0000) {
  // The stack and (nn) words wrap at the top of memory; the program sits at 0100h so that
  // 0000h holds only the high byte.
  enum Result { kBc, kDe, kHl, kAf, kSp, kPc, kIx, kIy };
  struct Case {
    const char* name;
    std::vector<int32_t> program;
    Result into;
    // For pops and returns it is FFFFh + 2 wrapped to 0001h; for exchanges SP stays at FFFFh.
    int32_t spAfter;  // -1: the stack pointer is the result or is not moved
  };
  const Case cases[] = {
      {"POP BC", {0xC1}, kBc, 0x0001},
      {"POP DE", {0xD1}, kDe, 0x0001},
      {"POP HL", {0xE1}, kHl, 0x0001},
      {"POP AF", {0xF1}, kAf, 0x0001},
      {"POP IX", {0xDD, 0xE1}, kIx, 0x0001},
      {"POP IY", {0xFD, 0xE1}, kIy, 0x0001},
      {"RET", {0xC9}, kPc, 0x0001},
      {"RET NZ", {0xC0}, kPc, 0x0001},
      {"RETI", {0xED, 0x4D}, kPc, 0x0001},
      {"RETN", {0xED, 0x45}, kPc, 0x0001},
      {"EX (SP),HL", {0xE3}, kHl, 0xFFFF},
      {"EX (SP),IX", {0xDD, 0xE3}, kIx, 0xFFFF},
      {"EX (SP),IY", {0xFD, 0xE3}, kIy, 0xFFFF},
      {"LD HL,(FFFF)", {0x2A, 0xFF, 0xFF}, kHl, -1},
      {"LD BC,(FFFF)", {0xED, 0x4B, 0xFF, 0xFF}, kBc, -1},
      {"LD DE,(FFFF)", {0xED, 0x5B, 0xFF, 0xFF}, kDe, -1},
      {"LD HL,(FFFF) ED", {0xED, 0x6B, 0xFF, 0xFF}, kHl, -1},
      {"LD SP,(FFFF)", {0xED, 0x7B, 0xFF, 0xFF}, kSp, -1},
      {"LD IX,(FFFF)", {0xDD, 0x2A, 0xFF, 0xFF}, kIx, -1},
      {"LD IY,(FFFF)", {0xFD, 0x2A, 0xFF, 0xFF}, kIy, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Z80Rig rig;
    for (size_t k = 0; k < c.program.size(); ++k) rig.bus.memory[0x100 + k] = c.program[k];
    // Little-endian across the wrap: the low byte 34h at FFFFh and the high byte 12h at 0000h read
    // as 1234h.
    rig.bus.memory[0xFFFF] = 0x34;
    rig.bus.memory[0x0000] = 0x12;
    rig.cpu.pc = 0x100;
    rig.cpu.sp = c.into == kSp ? 0xC000 : 0xFFFF;
    // A known old value, so the exchanges must write CDh to FFFFh and ABh to 0000h.
    rig.cpu.hl = rig.cpu.ix = rig.cpu.iy = 0xABCD;
    rig.step();
    int32_t got = 0;
    switch (c.into) {
      // B and C are separate fields, so BC is read packed through getBc; AF likewise through
      // getAf.
      case kBc: got = getBc(rig.cpu); break;
      case kDe: got = rig.cpu.de; break;
      case kHl: got = rig.cpu.hl; break;
      case kAf: got = getAf(rig.cpu); break;
      case kSp: got = rig.cpu.sp; break;
      case kPc: got = rig.cpu.pc; break;
      case kIx: got = rig.cpu.ix; break;
      case kIy: got = rig.cpu.iy; break;
    }
    EXPECT_EQ(got, 0x1234);
    if (c.spAfter >= 0) {
      EXPECT_EQ(rig.cpu.sp, c.spAfter);
    }
    if (c.spAfter == 0xFFFF) {  // the exchange writes the old value back across the top too
      EXPECT_EQ(rig.bus.memory[0xFFFF], 0xCD);
      EXPECT_EQ(rig.bus.memory[0x0000], 0xAB);
    }
  }
}

TEST(Z80Unprefixed, PopAfThenPushAfKeepsEveryFlagBit) {
  // Every F value must survive packing and unpacking: the stack holds F at C000h and A (9Ch) at
  // C001h. POP AF 10 plus PUSH AF 11 gives 21.
  for (int32_t f = 0; f < 256; ++f) {
    Z80Rig rig({0xF1, 0xF5});  // POP AF; PUSH AF
    rig.cpu.sp = 0xC000;
    loadBytes(rig.bus, 0xC000, {f, 0x9C});
    EXPECT_EQ(rig.steps(2), 21);
    EXPECT_EQ(rig.cpu.a, 0x9C);
    // ASSERT stops at the first lost bit pattern instead of reporting a failure for each remaining
    // value.
    ASSERT_EQ(rig.bus.memory[0xC000], f);
    EXPECT_EQ(rig.cpu.sp, 0xC000);
  }
}

TEST(Z80Unprefixed, CallsReturnsAndRestarts) {
  Z80Rig rig({0xCD, 0x00, 0x40});                  // CALL 4000h
  loadBytes(rig.bus, 0x4000, {0xD5, 0xE1, 0xFF});  // PUSH DE; POP HL; RST 38h
  loadBytes(rig.bus, 0x0038, {0xC9, 0xC9});        // RET (to 4003h); RET (to 0003h)
  rig.cpu.sp = 0xD000;
  rig.cpu.de = 0xBEEF;
  // CALL pushes the return address 0003h low byte first at CFFEh and moves SP down by 2.
  EXPECT_EQ(rig.step(), 17);
  EXPECT_EQ(rig.cpu.pc, 0x4000);
  EXPECT_EQ(rig.cpu.sp, 0xCFFE);
  EXPECT_EQ(rig.bus.memory[0xCFFE], 0x03);
  EXPECT_EQ(rig.bus.memory[0xCFFF], 0x00);
  // PUSH DE (11) and POP HL (10) copy DE into HL through the stack.
  EXPECT_EQ(rig.steps(2), 21);
  EXPECT_EQ(rig.cpu.hl, 0xBEEF);
  // RST 38h at 4002h pushes 4003h below the CALL's return address.
  EXPECT_EQ(rig.step(), 11);
  EXPECT_EQ(rig.cpu.pc, 0x0038);
  EXPECT_EQ(rig.bus.memory[0xCFFC], 0x03);
  EXPECT_EQ(rig.bus.memory[0xCFFD], 0x40);
  EXPECT_EQ(rig.step(), 10);
  EXPECT_EQ(rig.cpu.pc, 0x4003);
  // Rerunning the RET at 0038h pops the CALL's 0003h, which brings SP back to D000h.
  rig.cpu.pc = 0x0038;
  rig.step();
  EXPECT_EQ(rig.cpu.pc, 0x0003);
  EXPECT_EQ(rig.cpu.sp, 0xD000);
}

TEST(Z80Unprefixed, RestartsJumpToTheirPage) {
  for (int p = 0; p < 8; ++p) {
    Z80Rig rig;
    rig.cpu.pc = 0x1234;
    // C7h ORed with p shifted into bits 5..3 gives RST p*8. For example, p = 5 gives EFh, RST 28h.
    rig.bus.memory[0x1234] = 0xC7 | (p << 3);
    EXPECT_EQ(rig.step(), 11);
    EXPECT_EQ(rig.cpu.pc, p * 8);
    // The return address 1235h lands at DFEEh and DFEFh, so the test relies on the reset SP being
    // DFF0h.
    EXPECT_EQ(rig.bus.memory[0xDFEE], 0x35);
    EXPECT_EQ(rig.bus.memory[0xDFEF], 0x12);
  }
}

TEST(Z80Unprefixed, ConditionalJumpsSkipTheirOperands) {
  Z80Rig rig({0xCA, 0x00, 0x40, 0xCC, 0x00, 0x40, 0xC2, 0x34, 0x12});  // JP Z; CALL Z; JP NZ
  rig.cpu.sp = 0xD000;
  // F is clear, so JP Z is not taken but still costs 10 and steps PC over its two address bytes.
  EXPECT_EQ(rig.step(), 10);
  EXPECT_EQ(rig.cpu.pc, 3);
  EXPECT_EQ(rig.step(), 10);
  EXPECT_EQ(rig.cpu.pc, 6);
  // The untaken CALL Z pushed nothing.
  EXPECT_EQ(rig.cpu.sp, 0xD000);
  EXPECT_EQ(rig.step(), 10);
  EXPECT_EQ(rig.cpu.pc, 0x1234);
}

TEST(Z80Unprefixed, ExchangeAndStackPointerOps) {
  Z80Rig rig({0xE3, 0xEB, 0xF9, 0xE9});  // EX (SP),HL; EX DE,HL; LD SP,HL; JP (HL)
  rig.cpu.sp = 0xC100;
  loadBytes(rig.bus, 0xC100, {0x78, 0x56});
  rig.cpu.hl = 0x1234;
  rig.cpu.de = 0xABCD;
  // EX (SP),HL 19, EX DE,HL 4, LD SP,HL 6 and JP (HL) 4; JP (HL) jumps to HL's value and reads no
  // memory.
  EXPECT_EQ(rig.step(), 19);
  EXPECT_EQ(rig.cpu.hl, 0x5678);
  EXPECT_EQ(rig.bus.memory[0xC100], 0x34);
  EXPECT_EQ(rig.bus.memory[0xC101], 0x12);
  EXPECT_EQ(rig.step(), 4);
  EXPECT_EQ(rig.cpu.hl, 0xABCD);
  EXPECT_EQ(rig.cpu.de, 0x5678);
  EXPECT_EQ(rig.step(), 6);
  EXPECT_EQ(rig.cpu.sp, 0xABCD);
  EXPECT_EQ(rig.step(), 4);
  EXPECT_EQ(rig.cpu.pc, 0xABCD);
}

TEST(Z80Unprefixed, AlternateRegisterSetsSwapPacked) {
  Z80Rig rig({0x08, 0xD9});  // EX AF,AF'; EXX
  rig.cpu.a = 0x12;
  rig.setF(0xD7);
  // Alternate pairs are packed with the high register in the high byte, so A' = 34h and F' = C5h.
  rig.cpu.afAlt = 0x34C5;
  rig.cpu.b = 0x01;
  rig.cpu.c = 0x02;
  rig.cpu.de = 0x0304;
  rig.cpu.hl = 0x0506;
  rig.cpu.bcAlt = 0xA1A2;
  rig.cpu.deAlt = 0xA3A4;
  rig.cpu.hlAlt = 0xA5A6;
  // EX AF,AF' and EXX cost 4 each; B and C are split registers but swap with the packed bcAlt.
  EXPECT_EQ(rig.steps(2), 8);
  EXPECT_EQ(rig.cpu.a, 0x34);
  EXPECT_EQ(rig.f(), 0xC5);
  EXPECT_EQ(rig.cpu.afAlt, 0x12D7);
  EXPECT_EQ(rig.cpu.b, 0xA1);
  EXPECT_EQ(rig.cpu.c, 0xA2);
  EXPECT_EQ(rig.cpu.de, 0xA3A4);
  EXPECT_EQ(rig.cpu.hl, 0xA5A6);
  EXPECT_EQ(rig.cpu.bcAlt, 0x0102);
  EXPECT_EQ(rig.cpu.deAlt, 0x0304);
  EXPECT_EQ(rig.cpu.hlAlt, 0x0506);
}

TEST(Z80Unprefixed, RelativeJumps) {
  Z80Rig self({0x18, 0xFE});  // JR $
  // FEh is −2 from the next address 0002h, so the jump returns to 0000h.
  EXPECT_EQ(self.step(), 12);
  EXPECT_EQ(self.cpu.pc, 0);

  // 0002h − 128 = −126, which masked to 16 bits is FF82h.
  Z80Rig back({0x18, 0x80});  // JR -128 from 0002h wraps to FF82h
  back.step();
  EXPECT_EQ(back.cpu.pc, 0xFF82);

  Z80Rig fallThrough({0x10, 0xFE});  // DJNZ $
  fallThrough.cpu.b = 1;
  EXPECT_EQ(fallThrough.step(), 8);
  EXPECT_EQ(fallThrough.cpu.b, 0);
  EXPECT_EQ(fallThrough.cpu.pc, 2);

  Z80Rig loop({0x10, 0xFE});
  loop.cpu.b = 0;
  int passes = 0, cost = 0;
  // The cap ends the loop if B never reaches zero, so a broken DJNZ fails instead of hanging.
  while (loop.cpu.pc == 0 && passes < 1000) {
    cost += loop.step();
    ++passes;
  }
  EXPECT_EQ(passes, 256);
  // B runs FFh down to 01h with 255 taken branches of 13, then the final pass from 1 to 0 falls
  // through for 8.
  EXPECT_EQ(cost, 255 * 13 + 8);
}

TEST(Z80Unprefixed, HaltRepeatsOnItself) {
  Z80Rig rig({0x00, 0x76});
  rig.step();
  // Executing HALT leaves PC on the HALT itself at 0001h and sets the halted flag.
  EXPECT_EQ(rig.step(), 4);
  EXPECT_NE(rig.cpu.halted, 0);
  EXPECT_EQ(rig.cpu.pc, 1);
  // Each later step repeats the halt for 4 states without moving PC.
  EXPECT_EQ(rig.step(), 4);
  EXPECT_EQ(rig.cpu.pc, 1);
}

TEST(Z80Unprefixed, InterruptFlipFlops) {
  Z80Rig rig({0xFB, 0xF3});
  rig.step();
  // EI sets both flip-flops and DI clears both, compared against the header's kTrue and kFalse.
  EXPECT_EQ(rig.cpu.iff1, kTrue);
  EXPECT_EQ(rig.cpu.iff2, kTrue);
  rig.step();
  EXPECT_EQ(rig.cpu.iff1, kFalse);
  EXPECT_EQ(rig.cpu.iff2, kFalse);
}

TEST(Z80Unprefixed, PortsUseTheImmediateNumberAndLeaveFlags) {
  Z80Rig rig({0xDB, 0xDC, 0xD3, 0xBE});  // IN A,(DCh); OUT (BEh),A
  // A goes from 7Fh to 00h, so the load is visible, and F set to FFh must come through unchanged.
  rig.bus.portInput[0xDC] = 0x00;
  rig.cpu.a = 0x7F;
  rig.setF(0xFF);
  EXPECT_EQ(rig.step(), 11);
  EXPECT_EQ(rig.cpu.a, 0x00);
  EXPECT_EQ(rig.f(), 0xFF);
  // Only port DCh is read, the immediate byte, once.
  EXPECT_EQ(rig.bus.portReads, std::vector<int32_t>{0xDC});
  rig.cpu.a = 0x42;
  EXPECT_EQ(rig.step(), 11);
  const std::vector<FlatBus::Access> want = {{0xBE, 0x42}};
  EXPECT_EQ(rig.bus.portWrites, want);
}

TEST(Z80Unprefixed, PcRunsPastTheTopOfMemoryIntoNops) {
  Z80Rig rig;
  rig.cpu.pc = 0xFFFF;
  rig.bus.memory[0x0000] = 0x76;  // a wrapped fetch would halt
  // Three steps of 4 states each: the fetches at FFFFh, 10000h and 10001h all run as NOPs, and PC
  // counts past 16 bits instead of wrapping, so the HALT at 0000h never runs.
  EXPECT_EQ(rig.steps(3), 12);
  EXPECT_EQ(rig.cpu.pc, 0x10002);
  EXPECT_EQ(rig.cpu.halted, 0);
}

}  // namespace
