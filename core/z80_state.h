#pragma once
#include <cstdint>

// The Z80 register file. Every field is a 32-bit signed integer, in the order the
// saved-state layout stores them. Flags are kept unpacked: each holds a truth value
// (-1 set, 0 clear); readers treat any non-zero value as set. LDI/LDD/LDIR/LDDR are the
// only writers of other non-zero values (flag3 = 8 or 0, flag5 = 2 or 0).
struct Z80Cpu {
  int32_t a = 0;
  int32_t hl = 0;
  int32_t b = 0;
  int32_t c = 0;
  int32_t de = 0;
  int32_t afAlt = 0;
  int32_t hlAlt = 0;
  int32_t bcAlt = 0;
  int32_t deAlt = 0;
  int32_t ix = 0;
  int32_t iy = 0;
  int32_t indexRegister = 0;  // IX or IY while a DD/FD instruction runs
  int32_t flagC = 0;
  int32_t flagN = 0;
  int32_t flagPV = 0;
  int32_t flag3 = 0;
  int32_t flagH = 0;
  int32_t flag5 = 0;
  int32_t flagZ = 0;
  int32_t flagS = 0;
  int32_t i = 0;
  int32_t rBit7 = 0x80;
  int32_t r = 0x80;  // counts prefixed instructions only; never masked while it grows
  int32_t iff1 = 0;
  int32_t iff2 = 0;
  int32_t interruptMode = 0;
  int32_t halted = 0;
  int32_t sp = 0xDFF0;
  int32_t pc = 0;  // fetches advance it without wrapping past FFFFh
};

// Past FFFFh pc meets nothing but NOPs (every read there is 0) and only its low 16 bits are
// ever pushed, so taking 10000h off a pc that has run beyond 1FFFFh changes nothing a game
// can see; done once a frame by the frame loop (a frame moves pc by at most 18,000), it keeps
// a CPU left running through empty memory for hours from overflowing pc.
inline void foldRunawayPc(Z80Cpu& cpu) {
  if (static_cast<uint32_t>(cpu.pc) > 0x1FFFF) cpu.pc = 0x10000 | (cpu.pc & 0xFFFF);
}

constexpr int32_t kTrue = -1;
constexpr int32_t kFalse = 0;
inline int32_t truth(bool v) { return v ? kTrue : kFalse; }
