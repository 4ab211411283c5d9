// Interpreter speed on the flat bus: emulated Z80 MHz on a mix shaped like game code
// (table walks with loads and ALU work, 16-bit pointer steps, calls and returns, stack
// traffic, indexed stores, CB bit tests and shifts, a short block copy and a port write).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "core/flat_bus.h"
#include "core/z80_unprefixed.h"

namespace {

constexpr uint8_t kMixProgram[] = {
    0x31, 0x00, 0xD0,        // start: LD SP,D000h
    0xDD, 0x21, 0x00, 0xC8,  // LD IX,C800h
    0x0E, 0x00,              // LD C,0
    0x21, 0x00, 0xC0,        // outer: LD HL,C000h
    0x11, 0x00, 0xC4,        // LD DE,C400h
    0x06, 0x40,              // LD B,64
    0x7E,                    // loop: LD A,(HL)
    0x81,                    // ADD A,C
    0x4F,                    // LD C,A
    0xEE, 0x5A,              // XOR 5Ah
    0xE6, 0x3F,              // AND 3Fh
    0x12,                    // LD (DE),A
    0x23,                    // INC HL
    0x13,                    // INC DE
    0xFE, 0x20,              // CP 20h
    0x38, 0x02,              // JR C,small
    0xF6, 0x80,              // OR 80h
    0xC5,                    // small: PUSH BC
    0xE5,                    // PUSH HL
    0xCD, 0x4A, 0x00,        // CALL mix
    0xE1,                    // POP HL
    0xC1,                    // POP BC
    0xDD, 0x77, 0x02,        // LD (IX+2),A
    0xCB, 0x3F,              // SRL A
    0xCB, 0x41,              // BIT 0,C
    0x28, 0x01,              // JR Z,even
    0x3C,                    // INC A
    0xDD, 0x77, 0x03,        // even: LD (IX+3),A
    0x10, 0xDA,              // DJNZ loop
    0x21, 0x00, 0xC4,        // LD HL,C400h
    0x11, 0x80, 0xC4,        // LD DE,C480h
    0x01, 0x10, 0x00,        // LD BC,0010h
    0xED, 0xB0,              // LDIR
    0x3A, 0x10, 0xC4,        // LD A,(C410h)
    0xD3, 0xBE,              // OUT (BEh),A
    0xC3, 0x09, 0x00,        // JP outer
    0x67,                    // mix: LD H,A
    0x68,                    // LD L,B
    0x29,                    // ADD HL,HL
    0x7C,                    // LD A,H
    0x8D,                    // ADC A,L
    0x07,                    // RLCA
    0x3D,                    // DEC A
    0xC0,                    // RET NZ
    0x3C,                    // INC A
    0xC9,                    // RET
};

void BM_Z80InstructionMix(benchmark::State& state) {
  FlatBus bus;
  bus.logging = false;
  std::copy(std::begin(kMixProgram), std::end(kMixProgram), bus.memory.begin());
  for (int32_t n = 0; n < 256; ++n) bus.memory[0xC000 + n] = static_cast<uint8_t>(n * 37 + 11);
  Z80Cpu cpu;
  constexpr int64_t kStatesPerIteration = 71364;  // one frame of CPU time
  int64_t states = 0;
  int64_t instructions = 0;
  for (auto _ : state) {
    int64_t budget = 0;
    while (budget < kStatesPerIteration) {
      budget += executeInstruction(cpu, bus);
      ++instructions;
    }
    states += budget;
    benchmark::DoNotOptimize(cpu);
  }
  state.counters["z80_MHz"] =
      benchmark::Counter(static_cast<double>(states) / 1e6, benchmark::Counter::kIsRate);
  state.counters["T_per_instruction"] =
      static_cast<double>(states) / static_cast<double>(instructions);
}

}  // namespace

BENCHMARK(BM_Z80InstructionMix)->Unit(benchmark::kMicrosecond);
