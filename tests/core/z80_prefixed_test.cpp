/*
 * Drives the CB, ED, block and DD/FD prefixed opcodes of the Z80 core one instruction at a time
 * through Z80Rig, starting from a fresh rig with the program at address 0. Each case checks the
 * T-states returned by step, the register and flag results read through f(), the R count, and the
 * bus logs of memory writes, port writes and port reads. registerByCode and setDistinctRegisters
 * give the eight register codes distinct, readable values, so a write that lands in the wrong
 * register shows up. The rig's R already reads 81h after one prefixed instruction, so the counts
 * checked are 80h plus the number of prefixed instructions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <vector>

#include "core/z80_rig.h"

namespace {

// Reads a register by its 3-bit opcode code in the order B, C, D, E, H, L, (HL), A. D/E and H/L
// are split out of the de and hl pairs, and code 6 is a memory operand, so it yields -1.
int32_t registerByCode(const Z80Cpu& cpu, int code) {
  const int32_t values[8] = {cpu.b,       cpu.c,         cpu.de >> 8, cpu.de & 0xFF,
                             cpu.hl >> 8, cpu.hl & 0xFF, -1,          cpu.a};
  return values[code];
}

// Gives each register a value of its own (11h to 77h), so a misrouted write is visible. C = 22h
// also becomes the port number for IN/OUT (C).
void setDistinctRegisters(Z80Cpu& cpu) {
  cpu.b = 0x11;
  cpu.c = 0x22;
  cpu.de = 0x3344;
  cpu.hl = 0x5566;
  cpu.a = 0x77;
}

// --- CB ---

TEST(Z80Cb, RotatesAndShiftsGiveExactResultsAndFlags) {
  // op is the CB second byte acting on B; v, fIn, out and fOut are B and F before and after.
  struct Case {
    const char* name;
    int op;  // on B
    int32_t v, fIn, out, fOut;
  };
  // For example, RL with carry in turns 14h into 29h, which has bits 5 and 3 set (so F5 and F3)
  // and three set bits (so no P/V). SRA turns 81h into C0h, keeping bit 7, with C from bit 0 and
  // even parity.
  const Case cases[] = {
      {"RLC", 0x00, 0x80, kFlagH | kFlagN, 0x01, kFlagC},
      {"RRC", 0x08, 0x01, 0x00, 0x80, kFlagS | kFlagC},
      {"RL", 0x10, 0x80, 0x00, 0x00, kFlagZ | kFlagPV | kFlagC},
      {"RL carry in", 0x10, 0x14, kFlagC, 0x29, kFlag5 | kFlag3},
      {"RR carry in", 0x18, 0x01, kFlagC, 0x80, kFlagS | kFlagC},
      {"SLA", 0x20, 0x81, kFlagC, 0x02, kFlagC},
      {"SRA keeps the sign", 0x28, 0x81, 0x00, 0xC0, kFlagS | kFlagPV | kFlagC},
      {"SLL sets bit 0, Z never set", 0x30, 0x80, kFlagZ, 0x01, kFlagC},
      {"SRL", 0x38, 0x01, 0x00, 0x00, kFlagZ | kFlagPV | kFlagC},
      {"SRL high bit", 0x38, 0x80, kFlagC, 0x40, 0x00},
  };
  for (const Case& c : cases) {
    Z80Rig rig({0xCB, c.op});
    rig.cpu.b = c.v;
    rig.setF(c.fIn);
    EXPECT_EQ(rig.step(), 8) << c.name;
    EXPECT_EQ(rig.cpu.b, c.out) << c.name;
    EXPECT_EQ(rig.f(), c.fOut) << c.name;
    // A single CB instruction counts R once, from 80h to 81h.
    EXPECT_EQ(rig.cpu.r, 0x81) << c.name;
  }
}

// Runs RES 0, SET 0 and RLC on each register code except (HL). Only the named register may change.
// For example, code 0 with RES 0 turns B from 11h into 10h.
TEST(Z80Cb, EachRegisterCodeReachesItsRegisterOnly) {
  for (int code = 0; code < 8; ++code) {
    if (code == 6) continue;
    for (const int group : {0x80, 0xC0, 0x00}) {  // RES 0, SET 0, RLC
      Z80Rig rig({0xCB, group | code});
      setDistinctRegisters(rig.cpu);
      int32_t want[8];
      for (int c = 0; c < 8; ++c) want[c] = registerByCode(rig.cpu, c);
      const int32_t v = want[code];
      want[code] = group == 0x80   ? (v & 0xFE)
                   : group == 0xC0 ? (v | 1)
                                   : ((v << 1) | (v >> 7)) & 0xFF;
      EXPECT_EQ(rig.step(), 8);
      for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(registerByCode(rig.cpu, c), want[c]) << "op " << (group | code) << " code " << c;
      }
    }
  }
}

// Read-modify-write on (HL) costs 15 and BIT costs 12. Starting from 81h, the steps give RLC 03h,
// SET 7 83h and RES 0 82h, and BIT leaves 82h. Four prefixed instructions take R to 84h.
TEST(Z80Cb, MemoryOperandCosts) {
  Z80Rig rig({0xCB, 0x06, 0xCB, 0xFE, 0xCB, 0x86, 0xCB, 0x46});  // RLC, SET 7, RES 0, BIT 0
  rig.cpu.hl = 0xC000;
  rig.bus.memory[0xC000] = 0x81;
  EXPECT_EQ(rig.step(), 15);
  EXPECT_EQ(rig.bus.memory[0xC000], 0x03);
  EXPECT_EQ(rig.step(), 15);
  EXPECT_EQ(rig.bus.memory[0xC000], 0x83);
  EXPECT_EQ(rig.step(), 15);
  EXPECT_EQ(rig.bus.memory[0xC000], 0x82);
  EXPECT_EQ(rig.step(), 12);
  EXPECT_EQ(rig.bus.memory[0xC000], 0x82);
  EXPECT_EQ(rig.cpu.r, 0x84);
}

TEST(Z80Cb, BitFlags) {
  struct Case {
    const char* name;
    int op;
    int32_t v, fIn, fOut;
  };
  // H is always set and N cleared, while C is kept. Z and P/V are both set when the tested bit is
  // 0, and S only for BIT 7 on a set bit. F5/F3 come from the register, so 2Ah in the third case
  // gives both.
  const Case cases[] = {
      {"BIT 7,A set", 0x7F, 0x80, kFlagZ | kFlagN, kFlagS | kFlagH},
      {"BIT 7,A clear", 0x7F, 0x00, kFlagC, kFlagZ | kFlagH | kFlagPV | kFlagC},
      {"BIT 1,A with F5/F3 from A", 0x4F, 0x2A, 0x00, kFlag5 | kFlagH | kFlag3},
      {"BIT 6,A: S only for bit 7", 0x77, 0xC0, 0x00, kFlagH},
  };
  for (const Case& c : cases) {
    Z80Rig rig({0xCB, c.op});
    rig.cpu.a = c.v;
    rig.setF(c.fIn);
    EXPECT_EQ(rig.step(), 8) << c.name;
    EXPECT_EQ(rig.f(), c.fOut) << c.name;
    EXPECT_EQ(rig.cpu.a, c.v) << c.name;
  }

  // With BIT 0 on 28h, bit 0 is clear, so Z and P/V are set, and the byte's bits 5 and 3 give
  // F5/F3. The memory is only read.
  Z80Rig memory({0xCB, 0x46});  // BIT 0,(HL)
  memory.cpu.hl = 0xC000;
  memory.bus.memory[0xC000] = 0x28;
  EXPECT_EQ(memory.step(), 12);
  EXPECT_EQ(memory.f(), kFlagZ | kFlag5 | kFlagH | kFlag3 | kFlagPV);
  EXPECT_TRUE(memory.bus.memoryWrites.empty());
}

// --- ED ---

TEST(Z80Ed, RefreshRegister) {
  // Right after reset, LD A,R sees R already counted to 81h, which gives S. P/V stays clear
  // because iff2 is clear.
  Z80Rig afterReset({0xED, 0x5F});  // LD A,R
  EXPECT_EQ(afterReset.step(), 9);
  EXPECT_EQ(afterReset.cpu.a, 0x81);
  EXPECT_EQ(afterReset.f(), kFlagS);

  for (const int32_t a : {0x85, 0x7F, 0xFF, 0x00}) {
    Z80Rig rig({0xED, 0x4F, 0xED, 0x5F});  // LD R,A; LD A,R
    rig.cpu.a = a;
    rig.cpu.iff2 = kTrue;
    EXPECT_EQ(rig.steps(2), 18);
    // LD A,R counts one more in the low seven bits only, and bit 7 keeps the loaded value. For
    // example, 7Fh reads back as 00h and FFh as 80h. P/V is set because iff2 is set.
    EXPECT_EQ(rig.cpu.a, (a & 0x80) | ((a + 1) & 0x7F)) << a;
    EXPECT_NE(rig.cpu.flagPV, 0);
  }

  // Unprefixed instructions leave R alone; prefixed ones count one each.
  Z80Rig counting({0x00, 0x3C, 0xCB, 0x00, 0xDD, 0x21, 0, 0, 0xED, 0x5F});
  // Of NOP, INC A, CB 00, DD 21 and ED 5F, only the last three are prefixed, so A reads 80h + 3 =
  // 83h, and the INC is overwritten.
  counting.steps(5);
  EXPECT_EQ(counting.cpu.a, 0x83);
}

TEST(Z80Ed, InterruptVectorRegister) {
  Z80Rig rig({0xED, 0x47, 0xED, 0x57, 0xED, 0x57});  // LD I,A; LD A,I; LD A,I
  rig.cpu.a = 0xA8;
  rig.cpu.iff2 = kTrue;
  EXPECT_EQ(rig.step(), 9);
  EXPECT_EQ(rig.cpu.i, 0xA8);
  rig.cpu.a = 0x00;
  rig.setF(kFlagC | kFlagH | kFlagN | kFlagZ);
  EXPECT_EQ(rig.step(), 9);
  EXPECT_EQ(rig.cpu.a, 0xA8);
  // A8h has bits 7, 5 and 3 set, which gives S, F5 and F3. P/V is copied from iff2 and C is kept,
  // while Z, H and N are cleared.
  EXPECT_EQ(rig.f(), kFlagS | kFlag5 | kFlag3 | kFlagPV | kFlagC);
  rig.cpu.i = 0x00;
  rig.cpu.iff2 = kFalse;
  rig.step();
  EXPECT_EQ(rig.f(), kFlagZ | kFlagC);
}

// Every register and pair code of the ED group reaches the register it names.
TEST(Z80Ed, RegisterAndPairCodes) {
  for (int code = 0; code < 8; ++code) {
    if (code == 6) continue;
    Z80Rig in({0xED, 0x40 | (code << 3), 0xED, 0x41 | (code << 3)});  // IN r,(C); OUT (C),r
    setDistinctRegisters(in.cpu);
    in.bus.portInput[0x22] = 0xC4;
    int32_t want[8];
    for (int c = 0; c < 8; ++c) want[c] = registerByCode(in.cpu, c);
    want[code] = 0xC4;
    // Each code is read from port C = 22h and then written back out by OUT (C),r. IN C,(C)
    // overwrites C itself with C4h, so its OUT goes to port C4h instead.
    const int32_t port = code == 1 ? 0xC4 : 0x22;  // IN C,(C) changes the port for the OUT
    EXPECT_EQ(in.steps(2), 24);
    for (int c = 0; c < 8; ++c) EXPECT_EQ(registerByCode(in.cpu, c), want[c]) << code << " " << c;
    EXPECT_EQ(in.bus.portWrites, (std::vector<FlatBus::Access>{{port, 0xC4}})) << code;
  }

  for (int pair = 0; pair < 4; ++pair) {
    // LD (C000h),rr; LD rr,(C002h); ADC HL,rr; SBC HL,rr
    Z80Rig rig({0xED, 0x43 | (pair << 4), 0x00, 0xC0, 0xED, 0x4B | (pair << 4), 0x02, 0xC0, 0xED,
                0x4A | (pair << 4), 0xED, 0x42 | (pair << 4)});
    // Bits 4 and 5 of the opcode choose BC, DE, HL or SP. The word at C002h is 21h, 03h, which
    // reads little-endian as 0321h. For the HL code, ADC and SBC use HL as their own operand, so
    // SBC HL,HL gives 0. The other pairs give 8000h - 0321h = 7CDFh.
    Z80Cpu& cpu = rig.cpu;
    setDistinctRegisters(cpu);
    cpu.sp = 0x0123;
    loadBytes(rig.bus, 0xC002, {0x21, 0x03});
    const int32_t pairs[4] = {0x1122, 0x3344, 0x5566, 0x0123};
    EXPECT_EQ(rig.step(), 20);
    EXPECT_EQ(rig.bus.memory[0xC000] | (rig.bus.memory[0xC001] << 8), pairs[pair]) << pair;
    EXPECT_EQ(rig.step(), 20);
    const int32_t loaded[4] = {getBc(cpu), cpu.de, cpu.hl, cpu.sp};
    EXPECT_EQ(loaded[pair], 0x0321) << pair;
    const int32_t hl = cpu.hl;
    const int32_t operand = pair == 2 ? hl : 0x0321;
    EXPECT_EQ(rig.step(), 15);
    EXPECT_EQ(cpu.hl, (hl + operand) & 0xFFFF) << pair;
    cpu.hl = 0x8000;
    cpu.flagC = 0;
    EXPECT_EQ(rig.step(), 15);
    EXPECT_EQ(cpu.hl, pair == 2 ? 0 : 0x8000 - 0x0321) << pair;
  }

  // Codes 46h to 7Eh step by 08h. 4Eh and 6Eh act as IM 0, and bit 4 and bit 3 choose modes 1 and
  // 2. The mode is preset to 3, so even a mode-0 result shows that a write happened.
  const int32_t modes[8] = {0, 0, 1, 2, 0, 0, 1, 2};
  for (int n = 0; n < 8; ++n) {
    Z80Rig im({0xED, 0x46 | (n << 3)});
    im.cpu.interruptMode = 3;
    EXPECT_EQ(im.step(), 8);
    EXPECT_EQ(im.cpu.interruptMode, modes[n]) << n;
  }
}

TEST(Z80Ed, PortTransfersByC) {
  // The last three ED codes write H (ABh), the constant 0 and A to port C. The three reads before
  // them all hit port 7Eh, and ED 70 reads without storing anything, so A stays 3Ch.
  Z80Rig rig({0xED, 0x40, 0xED, 0x58, 0xED, 0x70, 0xED, 0x61, 0xED, 0x71, 0xED, 0x79});
  rig.cpu.c = 0x7E;
  rig.cpu.hl = 0xAB00;
  rig.cpu.a = 0x3C;
  rig.bus.portInput[0x7E] = 0x00;
  rig.setF(0xD7);
  EXPECT_EQ(rig.step(), 12);  // IN B,(C)
  EXPECT_EQ(rig.cpu.b, 0x00);
  EXPECT_EQ(rig.f(), 0xD7);
  rig.bus.portInput[0x7E] = 0x9E;
  EXPECT_EQ(rig.steps(2), 24);  // IN E,(C); IN (C)
  EXPECT_EQ(rig.cpu.de & 0xFF, 0x9E);
  EXPECT_EQ(rig.f(), 0xD7);
  EXPECT_EQ(rig.cpu.a, 0x3C);
  EXPECT_EQ(rig.bus.portReads, (std::vector<int32_t>{0x7E, 0x7E, 0x7E}));
  EXPECT_EQ(rig.steps(3), 36);  // OUT (C),H; OUT (C),0; OUT (C),A
  const std::vector<FlatBus::Access> want = {{0x7E, 0xAB}, {0x7E, 0x00}, {0x7E, 0x3C}};
  EXPECT_EQ(rig.bus.portWrites, want);
}

TEST(Z80Ed, WordLoadsThroughMemory) {
  // Words are stored low byte first. Reading from C001h picks up the 12h just stored plus the 00h
  // at C002h, so DE becomes 0012h.
  Z80Rig rig({0xED, 0x43, 0x00, 0xC0, 0xED, 0x7B, 0x00, 0xC0, 0xED, 0x5B, 0x01, 0xC0});
  rig.cpu.b = 0x12;
  rig.cpu.c = 0x34;
  EXPECT_EQ(rig.step(), 20);  // LD (C000h),BC
  EXPECT_EQ(rig.bus.memory[0xC000], 0x34);
  EXPECT_EQ(rig.bus.memory[0xC001], 0x12);
  EXPECT_EQ(rig.step(), 20);  // LD SP,(C000h)
  EXPECT_EQ(rig.cpu.sp, 0x1234);
  EXPECT_EQ(rig.step(), 20);  // LD DE,(C001h)
  EXPECT_EQ(rig.cpu.de, 0x0012);
}

TEST(Z80Ed, NegImAndDigitRotates) {
  struct Case {
    int32_t a, aOut, fOut;
  };
  // NEG of 01h gives FFh, with a borrow from both nibbles (H and C) and F5/F3 from FFh. NEG of 80h
  // overflows back to 80h, so P/V is set. NEG of 00h is the only case that leaves C clear.
  for (const Case& c :
       {Case{0x01, 0xFF, kFlagS | kFlag5 | kFlagH | kFlag3 | kFlagN | kFlagC},
        Case{0x80, 0x80, kFlagS | kFlagPV | kFlagN | kFlagC}, Case{0x00, 0x00, kFlagZ | kFlagN}}) {
    Z80Rig rig({0xED, 0x44});
    rig.cpu.a = c.a;
    EXPECT_EQ(rig.step(), 8);
    EXPECT_EQ(rig.cpu.a, c.aOut);
    EXPECT_EQ(rig.f(), c.fOut) << c.a;
  }

  Z80Rig im({0xED, 0x5E, 0xED, 0x56, 0xED, 0x46, 0xED, 0x7E});
  const int32_t modes[] = {2, 1, 0, 2};
  for (const int32_t mode : modes) {
    EXPECT_EQ(im.step(), 8);
    EXPECT_EQ(im.cpu.interruptMode, mode);
  }

  // RRD moves A's low digit into the high digit of (HL). With (HL) = 34h and A = 12h, this gives
  // (HL) = 23h and A = 14h, whose two set bits give P/V while C is kept. RLD then undoes it
  // exactly.
  Z80Rig rrd({0xED, 0x67, 0xED, 0x6F});  // RRD; RLD
  rrd.cpu.hl = 0xC000;
  rrd.bus.memory[0xC000] = 0x34;
  rrd.cpu.a = 0x12;
  rrd.setF(kFlagC);
  EXPECT_EQ(rrd.step(), 18);
  EXPECT_EQ(rrd.bus.memory[0xC000], 0x23);
  EXPECT_EQ(rrd.cpu.a, 0x14);
  EXPECT_EQ(rrd.f(), kFlagPV | kFlagC);
  EXPECT_EQ(rrd.step(), 18);
  EXPECT_EQ(rrd.bus.memory[0xC000], 0x34);
  EXPECT_EQ(rrd.cpu.a, 0x12);
}

TEST(Z80Ed, ReturnsCopyIff2IntoIff1) {
  for (const int op : {0x45, 0x4D}) {  // RETN, RETI
    // Both forms pop 1234h from C000h, low byte first, raise SP by 2 and cost 14 T-states.
    Z80Rig rig({0xED, op});
    rig.cpu.sp = 0xC000;
    loadBytes(rig.bus, 0xC000, {0x34, 0x12});
    rig.cpu.iff1 = kFalse;
    rig.cpu.iff2 = kTrue;
    EXPECT_EQ(rig.step(), 14);
    EXPECT_EQ(rig.cpu.pc, 0x1234);
    EXPECT_EQ(rig.cpu.sp, 0xC002);
    EXPECT_EQ(rig.cpu.iff1, kTrue);
  }
}

TEST(Z80Ed, UndefinedCodesDoNothingAndCostEightOrZero) {
  for (int op = 0; op < 256; ++op) {
    // The codes that cost 8 are 00h–3Fh, 7Fh, 80h–9Fh, A4h–A7h, ACh–AFh and B4h–B7h. The codes
    // that cost 0 are 77h and BCh–FFh. All other codes have real meanings and are skipped here.
    const bool costsEight = op < 0x40 || op == 0x7F || (op >= 0x80 && op < 0xA0) ||
                            (op & 0xF4) == 0xA4 || (op >= 0xB4 && op < 0xB8);
    const bool costsZero = op == 0x77 || op >= 0xBC;
    if (!costsEight && !costsZero) continue;
    Z80Rig rig({0xED, op});
    setDistinctRegisters(rig.cpu);
    // In both groups, PC passes both bytes and R counts once. Every other byte of the CPU state
    // must stay equal.
    Z80Cpu want = rig.cpu;
    want.pc = 2;
    want.r = 0x81;
    EXPECT_EQ(rig.step(), costsEight ? 8 : 0) << "ED " << op;
    EXPECT_EQ(std::memcmp(&want, &rig.cpu, sizeof want), 0) << "ED " << op;
    EXPECT_TRUE(rig.bus.memoryWrites.empty() && rig.bus.portWrites.empty()) << "ED " << op;
  }
}

// --- Block instructions ---

TEST(Z80Block, LdirCopiesAndRepeatsFromItsPrefix) {
  // With BC = 1, a single pass costs 16. It clears P/V because BC reaches 0 and falls through past
  // the instruction. H and N are cleared, while S, Z and C are kept from FFh.
  Z80Rig one({0xED, 0xB0});
  one.cpu.hl = 0xC000;
  one.cpu.de = 0xD000;
  one.cpu.c = 1;
  one.bus.memory[0xC000] = 0x5A;
  one.setF(0xFF);
  EXPECT_EQ(one.step(), 16);
  EXPECT_EQ(one.bus.memory[0xD000], 0x5A);
  EXPECT_EQ(one.cpu.b | one.cpu.c, 0);
  EXPECT_EQ(one.cpu.flagPV, 0);
  EXPECT_EQ(one.cpu.pc, 2);
  EXPECT_EQ(one.f() & (kFlagS | kFlagZ | kFlagH | kFlagN | kFlagC), kFlagS | kFlagZ | kFlagC);

  Z80Rig three({0xED, 0xB0});
  three.cpu.hl = 0xC000;
  three.cpu.de = 0xD000;
  three.cpu.c = 3;
  loadBytes(three.bus, 0xC000, {1, 2, 3, 4});
  // Each pass that leaves BC non-zero costs 21 and sets PC back to 0 to run again. The last pass
  // costs 16. Only three of the four bytes are copied, and R counts one per pass, reaching 83h.
  const int costs[] = {21, 21, 16};
  const int32_t pcs[] = {0, 0, 2};
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_EQ(three.step(), costs[pass]);
    EXPECT_EQ(three.cpu.pc, pcs[pass]);
    EXPECT_EQ(three.cpu.flagPV != 0, pass < 2);
  }
  EXPECT_EQ(three.bus.memoryWrites,
            (std::vector<FlatBus::Access>{{0xD000, 1}, {0xD001, 2}, {0xD002, 3}}));
  EXPECT_EQ(three.cpu.hl, 0xC003);
  EXPECT_EQ(three.cpu.de, 0xD003);
  EXPECT_EQ(three.cpu.r, 0x83);
}

TEST(Z80Block, LddrWalksDownAndWrapsPointers) {
  // The source starts at 0001h inside the program itself, so ED and B8h are copied to C000h–C001h.
  // Both pointers then wrap: the zero byte at FFFFh goes to BFFFh, and HL and DE end at FFFEh and
  // BFFEh.
  Z80Rig rig({0xED, 0xB8});
  rig.cpu.hl = 0x0001;
  rig.cpu.de = 0xC001;
  rig.cpu.c = 3;
  rig.steps(3);
  EXPECT_EQ(rig.cpu.hl, 0xFFFE);
  EXPECT_EQ(rig.cpu.de, 0xBFFE);
  EXPECT_EQ(rig.bus.memory[0xC001], 0xB8);
  EXPECT_EQ(rig.bus.memory[0xC000], 0xED);
  EXPECT_EQ(rig.bus.memory[0xBFFF], 0x00);
}

TEST(Z80Block, LdiStoresRawUndocumentedFlags) {
  Z80Rig rig({0xED, 0xA0});
  rig.cpu.hl = 0xC000;
  rig.cpu.de = 0xD000;
  rig.cpu.c = 2;
  rig.cpu.a = 0x07;
  // flag3 and flag5 hold the masked bit values (8 and 2) rather than 0/1, and f() still packs them
  // into F3 and F5. P/V is set because BC goes from 2 to 1.
  rig.bus.memory[0xC000] = 0x03;  // n + A = 0Ah: bit 3 and bit 1
  EXPECT_EQ(rig.step(), 16);
  EXPECT_EQ(rig.cpu.flag3, 8);
  EXPECT_EQ(rig.cpu.flag5, 2);
  EXPECT_EQ(rig.f() & (kFlag5 | kFlag3), kFlag5 | kFlag3);
  EXPECT_EQ(rig.cpu.flagPV, kTrue);
  EXPECT_EQ(rig.cpu.pc, 2);

  Z80Rig none({0xED, 0xA8});  // LDD; n + A = 11h has neither bit
  none.cpu.a = 0x10;
  none.cpu.hl = 0xC000;
  none.bus.memory[0xC000] = 0x01;
  none.cpu.flag3 = kTrue;
  none.cpu.flag5 = kTrue;
  none.step();
  EXPECT_EQ(none.cpu.flag3, 0);
  EXPECT_EQ(none.cpu.flag5, 0);
  EXPECT_EQ(none.cpu.b, 0xFF);  // BC 0 wraps
  EXPECT_EQ(none.cpu.c, 0xFF);
}

// A = 3 matches the third byte after three passes. HL stops just past the match, and BC goes from
// 4 to 1, so P/V is still set. C is kept from the input.
TEST(Z80Block, CpirStopsOnAMatchOrWhenBcRunsOut) {
  Z80Rig match({0xED, 0xB1});
  match.cpu.hl = 0xC000;
  match.cpu.c = 4;
  match.cpu.a = 3;
  match.setF(kFlagC);
  loadBytes(match.bus, 0xC000, {1, 2, 3, 4});
  EXPECT_EQ(match.steps(3), 21 + 21 + 16);
  EXPECT_EQ(match.cpu.pc, 2);
  EXPECT_EQ(match.cpu.hl, 0xC003);
  EXPECT_EQ(match.cpu.c, 1);
  EXPECT_EQ(match.f(), kFlagZ | kFlagPV | kFlagN | kFlagC);

  Z80Rig runOut({0xED, 0xB9});  // CPDR
  // Neither 01h nor 28h equals 10h, so the search runs out when BC reaches 0, after one repeating
  // pass and one final pass. HL walks down from C001h to BFFFh.
  runOut.cpu.hl = 0xC001;
  runOut.cpu.c = 2;
  runOut.cpu.a = 0x10;
  loadBytes(runOut.bus, 0xC000, {0x28, 0x01});
  EXPECT_EQ(runOut.step(), 21);
  EXPECT_EQ(runOut.step(), 16);
  EXPECT_EQ(runOut.cpu.hl, 0xBFFF);
  // Last compare: 10h - 28h; F5/F3 from the byte 28h; P/V from BC; C kept clear.
  EXPECT_EQ(runOut.f(), kFlagS | kFlag5 | kFlagH | kFlag3 | kFlagN);

  // A match that leaves BC at 1 sets both Z and P/V.
  Z80Rig cpi({0xED, 0xA1});  // CPI on a match, with BC left non-zero
  cpi.cpu.hl = 0xC000;
  cpi.cpu.c = 2;
  cpi.bus.memory[0xC000] = 0x00;
  EXPECT_EQ(cpi.step(), 16);
  EXPECT_EQ(cpi.f(), kFlagZ | kFlagPV | kFlagN);
}

TEST(Z80Block, OtirAndInirCountB) {
  // With B = 1, a single pass writes to port BEh and costs 16. B reaching 0 sets Z, N is set and
  // HL moves up by 1.
  Z80Rig one({0xED, 0xB3});
  one.cpu.hl = 0xC000;
  one.cpu.b = 1;
  one.cpu.c = 0xBE;
  one.bus.memory[0xC000] = 0x99;
  EXPECT_EQ(one.step(), 16);
  EXPECT_EQ(one.bus.portWrites, (std::vector<FlatBus::Access>{{0xBE, 0x99}}));
  EXPECT_EQ(one.cpu.b, 0);
  EXPECT_EQ(one.f() & (kFlagZ | kFlagN), kFlagZ | kFlagN);
  EXPECT_EQ(one.cpu.hl, 0xC001);

  Z80Rig full({0xED, 0xB3});  // B = 0 runs 256 passes
  full.cpu.hl = 0xC000;
  full.cpu.c = 0xBF;
  int passes = 0;
  // B = 0 counts down 256 times. Only the final pass costs 16, which ends the loop, and the 1000
  // limit stops a run that never ends. HL ends at C000h + 100h.
  while (passes < 1000) {
    ++passes;
    if (full.step() == 16) break;
    EXPECT_NE(full.cpu.flagZ, 0);
  }
  EXPECT_EQ(passes, 256);
  EXPECT_EQ(full.bus.portWrites.size(), 256u);
  EXPECT_EQ(full.cpu.hl, 0xC100);

  Z80Rig inir({0xED, 0xBA});  // INDR
  // INDR stores one read from port DCh per pass, walking down from C001h. Two passes cost 21 + 16,
  // and HL ends at BFFFh.
  inir.cpu.hl = 0xC001;
  inir.cpu.b = 2;
  inir.cpu.c = 0xDC;
  inir.bus.portInput[0xDC] = 0x3F;
  EXPECT_EQ(inir.steps(2), 21 + 16);
  EXPECT_EQ(inir.bus.memory[0xC001], 0x3F);
  EXPECT_EQ(inir.bus.memory[0xC000], 0x3F);
  EXPECT_EQ(inir.cpu.hl, 0xBFFF);
  EXPECT_EQ(inir.bus.portReads, (std::vector<int32_t>{0xDC, 0xDC}));

  Z80Rig ini({0xED, 0xA2, 0xED, 0xAB});  // INI; OUTD: Z follows B
  ini.cpu.hl = 0xC000;
  ini.cpu.b = 2;
  // Z follows B alone: INI leaves B at 1 without Z, and OUTD brings B to 0 with Z. HL goes up 1
  // and back down 1.
  EXPECT_EQ(ini.step(), 16);
  EXPECT_EQ(ini.f() & (kFlagZ | kFlagN), kFlagN);
  EXPECT_EQ(ini.step(), 16);
  EXPECT_EQ(ini.f() & (kFlagZ | kFlagN), kFlagZ | kFlagN);
  EXPECT_EQ(ini.cpu.hl, 0xC000);
}

// --- DD and FD ---

// After DD or FD, H and L mean the index halves unless the instruction also names
// (IX+d), and (HL) means (IX+d); codes without an indexed form run unprefixed after a
// 4-state prefix. One model covers INC, DEC and LD r,n, the LD block and the ALU block.
TEST(Z80Indexed, OperandsFollowTheIndexRules) {
  // Displacement 5 from C0A8h addresses C0ADh, and the index halves are C0h and A8h.
  constexpr int32_t kIndex = 0xC0A8, kAddress = 0xC0AD;
  for (const int prefix : {0xDD, 0xFD}) {
    for (int op = 0x04; op < 0xC0; ++op) {
      // Below 40h only INC r, DEC r and LD r,n (low bits 4, 5 and 6) are modelled, and HALT (76h)
      // is skipped. In the LD block dst is bits 3–5 and src bits 0–2. In the ALU block the target
      // is A.
      const bool incDecLd = op < 0x40 && (op & 7) >= 4 && (op & 7) <= 6;
      if (!incDecLd && (op < 0x40 || op == 0x76)) continue;
      const int dst = op < 0x80 ? (op >> 3) & 7 : 7;
      const int src = op < 0x40 ? dst : op & 7;
      const bool memory = src == 6 || dst == 6;
      // The halves stand in for H and L only when no (IX+d) operand is present. With LD H,(IX+d),
      // H is the real H.
      const bool half = !memory && (src == 4 || src == 5 || dst == 4 || dst == 5);

      std::vector<int32_t> program = {prefix, op};
      if (memory) program.push_back(0x05);
      if (incDecLd && (op & 7) == 6) program.push_back(0x5A);
      Z80Rig rig;
      for (size_t n = 0; n < program.size(); ++n) rig.bus.memory[n] = program[n];
      setDistinctRegisters(rig.cpu);
      (prefix == 0xDD ? rig.cpu.ix : rig.cpu.iy) = kIndex;
      rig.bus.memory[kAddress] = 0x99;
      rig.setF(0x01);

      // Slots: B, C, D, E, H, L, A, IXh, IXl, (IX+d).
      int32_t slots[10] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0xC0, 0xA8, 0x99};
      // This maps an opcode register code to a slot. Code 6 goes to (IX+d) and code 7 to A. Codes
      // 4 and 5 go to the index halves only when there is no memory operand.
      const auto slotOf = [&](int code) {
        if (code == 6) return 9;
        if (code == 7) return 6;
        if (!memory && code == 4) return 7;
        if (!memory && code == 5) return 8;
        return code;
      };
      int32_t want[10];
      std::copy(std::begin(slots), std::end(slots), want);
      int32_t aluOperand = -1;
      if (op < 0x40) {
        const int32_t v = slots[slotOf(dst)];
        want[slotOf(dst)] = (op & 7) == 4 ? (v + 1) & 0xFF : (op & 7) == 5 ? (v - 1) & 0xFF : 0x5A;
      } else if (op < 0x80) {
        want[slotOf(dst)] = slots[slotOf(src)];
      } else {
        aluOperand = slots[slotOf(src)];
      }

      int cost = 0;
      // Up to three calls are made until PC passes the program. A code without an indexed form
      // spends one call on the 4-state prefix and another on the plain instruction.
      for (int n = 0; n < 3 && rig.cpu.pc < static_cast<int32_t>(program.size()); ++n) {
        cost += rig.step();
      }
      const int32_t index = prefix == 0xDD ? rig.cpu.ix : rig.cpu.iy;
      const int32_t got[10] = {rig.cpu.b,       rig.cpu.c,
                               rig.cpu.de >> 8, rig.cpu.de & 0xFF,
                               rig.cpu.hl >> 8, rig.cpu.hl & 0xFF,
                               rig.cpu.a,       index >> 8,
                               index & 0xFF,    rig.bus.memory[kAddress]};
      if (aluOperand >= 0) {
        // The ALU result and flags are checked against the unprefixed immediate form of the same
        // operation (C6h | op & 38h), run on the same A and F.
        Z80Rig immediate({0xC6 | (op & 0x38), aluOperand});
        immediate.cpu.a = 0x77;
        immediate.setF(0x01);
        immediate.step();
        want[6] = immediate.cpu.a;
        EXPECT_EQ(rig.f(), immediate.f()) << prefix << " " << op;
      }
      for (int n = 0; n < 10; ++n)
        EXPECT_EQ(got[n], want[n]) << prefix << " " << op << " slot " << n;
      // The other index register starts at 0 and must stay there.
      EXPECT_EQ(prefix == 0xDD ? rig.cpu.iy : rig.cpu.ix, 0) << prefix << " " << op;
      EXPECT_EQ(rig.cpu.pc, static_cast<int32_t>(program.size())) << prefix << " " << op;

      const bool ldN = incDecLd && (op & 7) == 6;
      const bool incDec = incDecLd && !ldN;
      const int plain = ldN ? 7 : 4;
      // Memory forms cost 23 for INC/DEC and 19 otherwise. Half forms cost 11 for LD half,n and 9
      // otherwise. Fallbacks cost 4 for the prefix plus the plain cost, for example 4 + 7 for DD
      // 06.
      const int wantCost = memory ? (incDec ? 23 : 19) : half ? (ldN ? 11 : 9) : 4 + plain;
      EXPECT_EQ(cost, wantCost) << prefix << " " << op;
    }
  }
}

TEST(Z80Indexed, UnindexedCodesFallBackToThePlainOpcode) {
  // The codes that have an indexed form; every other byte after DD runs as itself.
  const std::set<int> indexed = {
      0x09, 0x19, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x34,
      0x35, 0x36, 0x39, 0x44, 0x45, 0x46, 0x4C, 0x4D, 0x4E, 0x54, 0x55, 0x56, 0x5C, 0x5D, 0x5E,
      0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E,
      0x6F, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x77, 0x7C, 0x7D, 0x7E, 0x84, 0x85, 0x86, 0x8C,
      0x8D, 0x8E, 0x94, 0x95, 0x96, 0x9C, 0x9D, 0x9E, 0xA4, 0xA5, 0xA6, 0xAC, 0xAD, 0xAE, 0xB4,
      0xB5, 0xB6, 0xBC, 0xBD, 0xBE, 0xCB, 0xE1, 0xE3, 0xE5, 0xE9, 0xF9};
  // For a code with no indexed form, one call only consumes DD. It costs 4, leaves PC at 1,
  // records the IX value in indexRegister and leaves R and every other byte unchanged.
  for (int op = 0; op < 256; ++op) {
    Z80Rig rig({0xDD, op});
    setDistinctRegisters(rig.cpu);
    rig.cpu.ix = 0x1234;
    Z80Cpu before = rig.cpu;
    const int cost = rig.step();
    if (indexed.count(op)) {
      // For indexed codes, the check is only that the call went past the prefix and cost more than
      // 4.
      EXPECT_GT(rig.cpu.pc, 1) << "DD " << op;
      EXPECT_GT(cost, 4) << "DD " << op;
      continue;
    }
    before.pc = 1;
    before.indexRegister = 0x1234;
    EXPECT_EQ(cost, 4) << "DD " << op;
    EXPECT_EQ(std::memcmp(&before, &rig.cpu, sizeof before), 0) << "DD " << op;
  }
}

TEST(Z80Indexed, PrefixFallBackOverTwoCalls) {
  Z80Rig nop({0xDD, 0x00});
  // Neither the DD fallback nor the plain NOP counts R, so it stays at 80h.
  EXPECT_EQ(nop.step() + nop.step(), 8);
  EXPECT_EQ(nop.cpu.pc, 2);
  EXPECT_EQ(nop.cpu.r, 0x80);

  // HALT after a DD fallback still halts, and PC reads 1, the address of the HALT byte.
  Z80Rig halt({0xDD, 0x76});
  EXPECT_EQ(halt.steps(2), 8);
  EXPECT_NE(halt.cpu.halted, 0);
  EXPECT_EQ(halt.cpu.pc, 1);

  Z80Rig ei({0xDD, 0xFB});
  EXPECT_EQ(ei.steps(2), 8);
  EXPECT_EQ(ei.cpu.iff1, kTrue);

  // The CP n that follows still reads its immediate, for 4 + 7 T-states and PC 3.
  Z80Rig cp({0xDD, 0xFE, 0x30});
  cp.cpu.a = 0x30;
  EXPECT_EQ(cp.steps(2), 4 + 7);
  EXPECT_NE(cp.cpu.flagZ, 0);
  EXPECT_EQ(cp.cpu.pc, 3);

  // DD FD: the DD is a no-op and FD then prefixes the rest.
  Z80Rig chain({0xDD, 0xFD, 0x21, 0x34, 0x12});
  EXPECT_EQ(chain.step(), 4);
  EXPECT_EQ(chain.step(), 14);
  EXPECT_EQ(chain.cpu.iy, 0x1234);
  EXPECT_EQ(chain.cpu.ix, 0);
  EXPECT_EQ(chain.cpu.r, 0x81);
}

TEST(Z80Indexed, IndexRegisterLoadsAndStackOps) {
  // The costs are 14 for LD IX,nn, 20 for the memory word forms, 10 each for INC and DEC, 15 for
  // ADD, 15 for PUSH, 14 for POP and 10 for LD SP,IX. ADD IX,IX turns C001h into 18002h, which
  // keeps 8002h with carry. ADD IY,BC gives BFFFh + 1001h = D000h. Eleven prefixed instructions
  // take R to 80h + 11.
  Z80Rig rig({
      0xDD, 0x21, 0x00, 0xC0,  // LD IX,C000h
      0xFD, 0x21, 0x02, 0xC0,  // LD IY,C002h
      0xDD, 0x22, 0x10, 0xC0,  // LD (C010h),IX
      0xFD, 0x2A, 0x10, 0xC0,  // LD IY,(C010h)
      0xDD, 0x23,              // INC IX
      0xFD, 0x2B,              // DEC IY
      0xDD, 0x29,              // ADD IX,IX
      0xFD, 0x09,              // ADD IY,BC
      0xDD, 0xE5,              // PUSH IX
      0xFD, 0xE1,              // POP IY
      0xDD, 0xF9,              // LD SP,IX
  });
  rig.cpu.b = 0x10;
  rig.cpu.c = 0x01;
  rig.cpu.sp = 0xD000;
  EXPECT_EQ(rig.steps(4), 14 + 14 + 20 + 20);
  EXPECT_EQ(rig.cpu.ix, 0xC000);
  EXPECT_EQ(rig.cpu.iy, 0xC000);
  EXPECT_EQ(rig.steps(2), 20);
  EXPECT_EQ(rig.cpu.ix, 0xC001);
  EXPECT_EQ(rig.cpu.iy, 0xBFFF);
  EXPECT_EQ(rig.step(), 15);
  EXPECT_EQ(rig.cpu.ix, 0x8002);
  EXPECT_EQ(rig.f(), kFlagC);
  EXPECT_EQ(rig.step(), 15);
  EXPECT_EQ(rig.cpu.iy, 0xD000);
  EXPECT_EQ(rig.steps(2), 15 + 14);
  EXPECT_EQ(rig.cpu.iy, 0x8002);
  EXPECT_EQ(rig.step(), 10);
  EXPECT_EQ(rig.cpu.sp, 0x8002);
  EXPECT_EQ(rig.cpu.r, 0x80 + 11);

  Z80Rig ex({0xFD, 0xE3, 0xFD, 0xE9});  // EX (SP),IY; JP (IY)
  ex.cpu.sp = 0xC000;
  ex.cpu.iy = 0x1234;
  loadBytes(ex.bus, 0xC000, {0x78, 0x56});
  // EX (SP),IY swaps IY with the word at SP, low byte first, for 23 T-states. JP (IY) then costs
  // 8.
  EXPECT_EQ(ex.step(), 23);
  EXPECT_EQ(ex.cpu.iy, 0x5678);
  EXPECT_EQ(ex.bus.memory[0xC000], 0x34);
  EXPECT_EQ(ex.bus.memory[0xC001], 0x12);
  EXPECT_EQ(ex.step(), 8);
  EXPECT_EQ(ex.cpu.pc, 0x5678);
}

TEST(Z80Indexed, DisplacedMemoryOperands) {
  // Displacements are signed: FFh is -1, so (IX-1) is BFFFh, and 7Fh is +127, so it reaches C07Fh.
  // INC (IX+2) turns 42h into 43h, and A = 01h + 43h = 44h.
  Z80Rig rig({
      0xDD, 0x36, 0xFF, 0x77,  // LD (IX-1),77h: displacement before the operand
      0xDD, 0x66, 0xFF,        // LD H,(IX-1): H itself, not IXh
      0xDD, 0x75, 0x02,        // LD (IX+2),L: L itself
      0xDD, 0x34, 0x02,        // INC (IX+2)
      0xDD, 0x86, 0x02,        // ADD A,(IX+2)
      0xDD, 0x7E, 0x7F,        // LD A,(IX+127)
  });
  rig.cpu.ix = 0xC000;
  rig.cpu.hl = 0x0042;
  rig.cpu.a = 0x01;
  rig.bus.memory[0xC07F] = 0xEE;
  EXPECT_EQ(rig.step(), 19);
  EXPECT_EQ(rig.bus.memory[0xBFFF], 0x77);
  EXPECT_EQ(rig.step(), 19);
  EXPECT_EQ(rig.cpu.hl, 0x7742);
  EXPECT_EQ(rig.cpu.ix, 0xC000);
  EXPECT_EQ(rig.step(), 19);
  EXPECT_EQ(rig.bus.memory[0xC002], 0x42);
  EXPECT_EQ(rig.step(), 23);
  EXPECT_EQ(rig.bus.memory[0xC002], 0x43);
  EXPECT_EQ(rig.step(), 19);
  EXPECT_EQ(rig.cpu.a, 0x44);
  EXPECT_EQ(rig.step(), 19);
  EXPECT_EQ(rig.cpu.a, 0xEE);

  // 80h is -128, and 0010h - 128 = -0070h wraps to FF90h.
  Z80Rig wrap({0xFD, 0x7E, 0x80});  // LD A,(IY-128) below 0000h wraps
  wrap.cpu.iy = 0x0010;
  wrap.bus.memory[0xFF90] = 0x5C;
  wrap.step();
  EXPECT_EQ(wrap.cpu.a, 0x5C);
}

TEST(Z80Indexed, HalvesOfTheIndexRegister) {
  // The costs are 11 each for LD half,n, 9 for register forms and 9 for DEC IYl. IX goes 1234h,
  // then 3434h, then 3499h, then 3599h, and A = 34h + 35h = 69h. DEC IYl takes 00h to FFh, giving
  // S, F5, F3, a half borrow and N, while HL stays 0.
  Z80Rig rig({
      0xDD, 0x26, 0x12,  // LD IXh,12h
      0xDD, 0x2E, 0x34,  // LD IXl,34h
      0xDD, 0x44,        // LD B,IXh
      0xDD, 0x7D,        // LD A,IXl
      0xDD, 0x65,        // LD IXh,IXl
      0xDD, 0x6A,        // LD IXl,D
      0xDD, 0x24,        // INC IXh
      0xDD, 0x84,        // ADD A,IXh
      0xFD, 0x2D,        // DEC IYl
  });
  rig.cpu.de = 0x9900;
  rig.cpu.iy = 0x5500;
  EXPECT_EQ(rig.steps(2), 22);
  EXPECT_EQ(rig.cpu.ix, 0x1234);
  EXPECT_EQ(rig.steps(2), 18);
  EXPECT_EQ(rig.cpu.b, 0x12);
  EXPECT_EQ(rig.cpu.a, 0x34);
  EXPECT_EQ(rig.steps(2), 18);
  EXPECT_EQ(rig.cpu.ix, 0x3499);
  EXPECT_EQ(rig.steps(2), 18);
  EXPECT_EQ(rig.cpu.ix, 0x3599);
  EXPECT_EQ(rig.cpu.a, 0x69);
  EXPECT_EQ(rig.step(), 9);
  EXPECT_EQ(rig.cpu.iy, 0x55FF);
  EXPECT_EQ(rig.f(), kFlagS | kFlag5 | kFlagH | kFlag3 | kFlagN);
  EXPECT_EQ(rig.cpu.hl, 0);
}

// DD CB d op: costs 20 for BIT, 23 otherwise; results other than BIT go to memory and,
// for register codes other than 6, into that register too (H and L, not the halves).
TEST(Z80Indexed, IndexedCbForms) {
  // code is the register that also receives the result (-1 for none), and cost is the T-states
  // expected.
  struct Case {
    const char* name;
    int op;
    int32_t memoryIn, memoryOut;
    int code;  // register that receives a copy, or -1
    int cost;
  };
  const Case cases[] = {
      {"RLC (IX+d)", 0x06, 0x81, 0x03, -1, 23},
      {"RLC (IX+d),B", 0x00, 0x81, 0x03, 0, 23},
      {"SLL (IX+d),H", 0x34, 0x80, 0x01, 4, 23},
      {"SRL (IX+d)", 0x3E, 0x81, 0x40, -1, 23},
      {"SRL (IX+d),A", 0x3F, 0x81, 0x40, 7, 23},
      {"SRL (IX+d),B", 0x38, 0x81, 0x40, 0, 23},
      {"SRL (IX+d),L", 0x3D, 0x02, 0x01, 5, 23},
      {"RES 0,(IX+d)", 0x86, 0xFF, 0xFE, -1, 23},
      {"RES 0,(IX+d),B", 0x80, 0xFF, 0xFE, 0, 23},
      {"RES 5,(IX+d),H", 0xAC, 0xFF, 0xDF, 4, 23},
      {"RES 5,(IX+d),A", 0xAF, 0xFF, 0xDF, 7, 23},
      {"SET 7,(IX+d)", 0xFE, 0x00, 0x80, -1, 23},
      {"SET 7,(IX+d),A", 0xFF, 0x00, 0x80, 7, 23},
      {"SET 0,(IX+d),E", 0xC3, 0x00, 0x01, 3, 23},
      {"BIT 0,(IX+d)", 0x46, 0x28, 0x28, -1, 20},
      {"BIT 0,(IX+d) code 7", 0x47, 0x28, 0x28, -1, 20},
  };
  // IX = C000h with displacement 05h addresses C005h. The four bytes are one instruction: PC ends
  // at 4 and R counts once, to 81h.
  for (const Case& c : cases) {
    Z80Rig rig({0xDD, 0xCB, 0x05, c.op});
    setDistinctRegisters(rig.cpu);
    rig.cpu.ix = 0xC000;
    rig.bus.memory[0xC005] = c.memoryIn;
    int32_t want[8];
    for (int code = 0; code < 8; ++code) want[code] = registerByCode(rig.cpu, code);
    if (c.code >= 0) want[c.code] = c.memoryOut;
    EXPECT_EQ(rig.step(), c.cost) << c.name;
    EXPECT_EQ(rig.bus.memory[0xC005], c.memoryOut) << c.name;
    for (int code = 0; code < 8; ++code) {
      EXPECT_EQ(registerByCode(rig.cpu, code), want[code]) << c.name << " code " << code;
    }
    EXPECT_EQ(rig.cpu.ix, 0xC000) << c.name;
    EXPECT_EQ(rig.cpu.pc, 4) << c.name;
    EXPECT_EQ(rig.cpu.r, 0x81) << c.name;
  }

  // BIT on memory: F5/F3 from the byte, Z and P/V from the tested bit.
  Z80Rig bit({0xFD, 0xCB, 0xFE, 0x46});
  // Displacement FEh is -2, so IY = C002h addresses C000h. Bit 0 of 28h is clear, so Z and P/V are
  // set, F5/F3 come from the byte and C is kept.
  bit.cpu.iy = 0xC002;
  bit.bus.memory[0xC000] = 0x28;
  bit.setF(kFlagC);
  bit.step();
  EXPECT_EQ(bit.f(), kFlagZ | kFlag5 | kFlagH | kFlag3 | kFlagPV | kFlagC);
  EXPECT_TRUE(bit.bus.memoryWrites.empty());

  // Shift flags on memory, through IY.
  Z80Rig shift({0xFD, 0xCB, 0x00, 0x16});  // RL (IY+0)
  // RL on 80h with C clear shifts out to 00h. This gives C from bit 7, Z, and P/V from the even
  // parity of zero.
  shift.cpu.iy = 0xC000;
  shift.bus.memory[0xC000] = 0x80;
  shift.step();
  EXPECT_EQ(shift.bus.memory[0xC000], 0x00);
  EXPECT_EQ(shift.f(), kFlagZ | kFlagPV | kFlagC);
}

}  // namespace
