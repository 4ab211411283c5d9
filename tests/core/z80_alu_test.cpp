// The 8-bit ALU, INC, DEC and DAA over every operand, checked against plain formulas
// written from the chip's documented behaviour (signed overflow, nibble carries, bit
// counts) rather than from the interpreter's bit tricks.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "core/z80_rig.h"

namespace {

// S comes from bit 7 of the result and Z from a zero result, while F5 and F3 (bits 5 and 3, mask
// 28h) come from xySource. Callers pass the result, except CP, which passes the operand. For
// example, a result of A8h with itself as the source gives S, F5 and F3.
int32_t szxyFlags(int32_t result, int32_t xySource) {
  return (result & 0x80 ? kFlagS : 0) | (result == 0 ? kFlagZ : 0) | (xySource & 0x28);
}

// P/V for the logic ops and DAA means an even count of set bits. For example, 03h has two set
// bits, so it counts as even.
bool evenParity(int32_t v) { return std::popcount(static_cast<uint32_t>(v)) % 2 == 0; }

// Holds the accumulator and the whole flag byte the chip should leave, with CP keeping the A it
// started with.
struct Expected {
  int32_t a;
  int32_t f;
};

// op: 0 ADD, 1 ADC, 2 SUB, 3 SBC, 4 AND, 5 XOR, 6 OR, 7 CP.
Expected expectAlu(int op, int32_t a, int32_t v, int32_t carryIn) {
  // Only ADC and SBC take the incoming carry. The test sets C for every op, so the other ops must
  // ignore it.
  const int32_t c = (op == 1 || op == 3) ? carryIn : 0;
  // Signed views let overflow be read straight off the range. For example, 7Fh + 01h is 127 + 1 =
  // 128, which is above 127, so P/V is set.
  const int32_t sa = static_cast<int8_t>(a), sv = static_cast<int8_t>(v);
  if (op <= 1) {
    const int32_t full = a + v + c;
    // The full sum can reach 255 + 255 + 1 = 511, so the modulo wraps it back to 8 bits while full
    // keeps the carry out.
    const int32_t r = full % 256;
    const int32_t signedSum = sa + sv + c;
    int32_t f = szxyFlags(r, r);
    // Half carry is a carry out of the low nibble. For example, 0Fh + 01h gives 15 + 1 = 16, which
    // is above 15.
    if ((a % 16) + (v % 16) + c > 15) f |= kFlagH;
    if (signedSum < -128 || signedSum > 127) f |= kFlagPV;
    if (full > 255) f |= kFlagC;
    return {r, f};
  }
  if (op == 2 || op == 3 || op == 7) {
    const int32_t full = a - v - c;
    // Adding 256 before the modulo keeps a negative difference in range. For example, 00h - 01h =
    // -1 becomes 255, or FFh.
    const int32_t r = (full + 256) % 256;
    const int32_t signedDiff = sa - sv - c;
    // N is set for every subtracting form. CP takes F5/F3 from the operand, not from the discarded
    // difference.
    int32_t f = szxyFlags(r, op == 7 ? v : r) | kFlagN;
    if ((a % 16) - (v % 16) - c < 0) f |= kFlagH;
    if (signedDiff < -128 || signedDiff > 127) f |= kFlagPV;
    if (full < 0) f |= kFlagC;
    return {op == 7 ? a : r, f};
  }
  // AND sets H, while XOR and OR leave H clear. P/V is parity, and C is never set by these three.
  const int32_t r = op == 4 ? (a & v) : op == 5 ? (a ^ v) : (a | v);
  int32_t f = szxyFlags(r, r) | (evenParity(r) ? kFlagPV : 0);
  if (op == 4) f |= kFlagH;
  return {r, f};
}

// For each op, one rig holds the single instruction with B as its operand. It is rerun over both
// carry values and every A and B pair, which makes 131072 cases per op.
TEST(Z80Alu, EveryOperationOnEveryPairMatchesTheFormulas) {
  static const char* const kNames[] = {"ADD", "ADC", "SUB", "SBC", "AND", "XOR", "OR", "CP"};
  int failures = 0;
  for (int op = 0; op < 8; ++op) {
    Z80Rig rig({0x80 | (op << 3)});  // ALU A,B
    for (int32_t carry = 0; carry <= 1; ++carry) {
      for (int32_t a = 0; a < 256; ++a) {
        for (int32_t v = 0; v < 256; ++v) {
          // Resetting PC makes the same one-byte instruction run again on each pass.
          rig.cpu.pc = 0;
          rig.cpu.a = a;
          rig.cpu.b = v;
          // Unrelated flags set, to catch an operation that forgets to clear one.
          rig.setF(carry ? 0xFF : 0xFE);
          rig.step();
          const Expected e = expectAlu(op, a, v, carry);
          // Every mismatch is counted, but only the first five are printed, so one broken op
          // cannot flood the log. The final check still fails on any count.
          if ((rig.cpu.a != e.a || rig.f() != e.f) && ++failures <= 5) {
            ADD_FAILURE() << kNames[op] << " A=" << a << " v=" << v << " cy=" << carry
                          << ": got A=" << rig.cpu.a << " F=" << rig.f() << ", want A=" << e.a
                          << " F=" << e.f;
          }
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

// A fresh pair of rigs is made for each value, so no flag state carries over. The incoming carry
// sits at bit 0 and must come out unchanged.
TEST(Z80Alu, IncAndDecOnEveryValueKeepCarry) {
  for (int32_t carry = 0; carry <= 1; ++carry) {
    for (int32_t v = 0; v < 256; ++v) {
      Z80Rig inc({0x04});  // INC B
      Z80Rig dec({0x0D});  // DEC C
      inc.cpu.b = v;
      dec.cpu.c = v;
      inc.setF(carry);
      dec.setF(carry);
      EXPECT_EQ(inc.step(), 4);
      EXPECT_EQ(dec.step(), 4);

      const int32_t up = (v + 1) % 256;
      int32_t fUp = szxyFlags(up, up) | carry;
      if (v % 16 == 15) fUp |= kFlagH;
      // INC overflows only from 7Fh to 80h, and DEC only from 80h to 7Fh.
      if (v == 0x7F) fUp |= kFlagPV;
      const int32_t down = (v + 255) % 256;
      int32_t fDown = szxyFlags(down, down) | carry | kFlagN;
      // DEC borrows from the high nibble whenever the low digit starts at 0.
      if (v % 16 == 0) fDown |= kFlagH;
      if (v == 0x80) fDown |= kFlagPV;

      ASSERT_EQ(inc.cpu.b, up) << v;
      ASSERT_EQ(inc.f(), fUp) << "INC " << v;
      ASSERT_EQ(dec.cpu.c, down) << v;
      ASSERT_EQ(dec.f(), fDown) << "DEC " << v;
    }
  }
}

// The adjustment as the chip's data sheets describe it: add or subtract 06h for a
// low-digit carry or overflow and 60h for a high one.
TEST(Z80Alu, DaaOnEveryInputMatchesTheDigitRules) {
  // The three low bits of fIn choose N, H and C, so all eight flag inputs are run against all 256
  // values of A.
  for (int32_t a = 0; a < 256; ++a) {
    for (int32_t fIn = 0; fIn < 8; ++fIn) {
      const bool n = fIn & 1, h = fIn & 2, c = fIn & 4;
      Z80Rig rig({0x27});
      rig.cpu.a = a;
      rig.setF((n ? kFlagN : 0) | (h ? kFlagH : 0) | (c ? kFlagC : 0));
      EXPECT_EQ(rig.step(), 4);

      int32_t correction = 0;
      bool carryOut = c;
      // Worked example with N clear and A = 9Ah: the low digit A is above 9, so the correction
      // gains 06h. A is also above 99h, so it gains 60h and sets carry. The result is 9Ah + 66h =
      // 100h, which wraps to 00h.
      if (h || a % 16 > 9) correction += 0x06;
      if (c || a > 0x99) {
        correction += 0x60;
        carryOut = true;
      }
      const int32_t r = ((n ? a - correction : a + correction) + 256) % 256;
      // After an addition, H is set when the low digit was above 9. After a subtraction, H is set
      // only if H was already set and the low digit was below 6.
      const bool halfOut = n ? (h && a % 16 < 6) : (a % 16 > 9);
      const int32_t want = szxyFlags(r, r) | (evenParity(r) ? kFlagPV : 0) | (n ? kFlagN : 0) |
                           (halfOut ? kFlagH : 0) | (carryOut ? kFlagC : 0);
      ASSERT_EQ(rig.cpu.a, r) << "A=" << a << " NHC=" << fIn;
      ASSERT_EQ(rig.f(), want) << "A=" << a << " NHC=" << fIn;
    }
  }
}

// 16-bit ADC and SBC through the ED forms, on a grid that crosses every carry boundary.
TEST(Z80Alu, AdcAndSbcHlMatchTheFormulas) {
  // The values sit on the boundaries that matter: 0FFFh/1000h for the half carry out of bit 11,
  // 7FFFh/8000h/8001h for signed overflow, and FFFFh for the full carry.
  const int32_t values[] = {0x0000, 0x0001, 0x0FFF, 0x1000, 0x7FFF, 0x8000, 0x8001, 0xFFFF, 0x1234};
  for (const int32_t x : values) {
    for (const int32_t y : values) {
      for (int32_t carry = 0; carry <= 1; ++carry) {
        for (const bool subtract : {false, true}) {
          Z80Rig rig({0xED, subtract ? 0x52 : 0x5A});  // SBC HL,DE / ADC HL,DE
          rig.cpu.hl = x;
          rig.cpu.de = y;
          rig.setF(carry);
          EXPECT_EQ(rig.step(), 15);
          const int32_t sx = static_cast<int16_t>(x), sy = static_cast<int16_t>(y);
          const int32_t full = subtract ? x - y - carry : x + y + carry;
          const int32_t signedFull = subtract ? sx - sy - carry : sx + sy + carry;
          const int32_t r = (full + 0x10000) % 0x10000;
          // H comes from the low 12 bits. For example, 0FFFh + 0001h = 1000h, which is above
          // 0FFFh, so H is set.
          const int32_t lowNibbles =
              subtract ? (x % 0x1000) - (y % 0x1000) - carry : (x % 0x1000) + (y % 0x1000) + carry;
          // S, F5 and F3 come from the high byte of the 16-bit result, and Z from all 16 bits of
          // it.
          int32_t want = (r & 0x8000 ? kFlagS : 0) | (r == 0 ? kFlagZ : 0) | ((r >> 8) & 0x28);
          if (subtract ? lowNibbles < 0 : lowNibbles > 0xFFF) want |= kFlagH;
          if (signedFull < -32768 || signedFull > 32767) want |= kFlagPV;
          if (subtract) want |= kFlagN;
          if (full < 0 || full > 0xFFFF) want |= kFlagC;
          EXPECT_EQ(rig.cpu.hl, r) << x << (subtract ? " - " : " + ") << y << " cy " << carry;
          EXPECT_EQ(rig.f(), want) << x << (subtract ? " - " : " + ") << y << " cy " << carry;
        }
      }
    }
  }
}

}  // namespace
