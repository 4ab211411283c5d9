#include "core/frame_loop.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "core/console_bus.h"
#include "core/machine.h"
#include "core/z80_unprefixed.h"

namespace {

int64_t nowMs(Machine& machine) {
  if (machine.host.nowMs) return machine.host.nowMs(machine.host.context);
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void sleepMs(Machine& machine, int64_t milliseconds) {
  if (milliseconds <= 0) return;
  if (machine.host.sleepMs) {
    machine.host.sleepMs(machine.host.context, milliseconds);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

void processEvents(Machine& machine) {
  if (machine.host.processEvents) machine.host.processEvents(machine.host.context, machine);
}

// Throttle, host events (and the pause wait), picture and sound, between two frames.
void runFrameEnd(Machine& machine, int64_t& frameStart) {
  if (machine.framesSinceMovieRecord < kMostFramesBetweenRecords) ++machine.framesSinceMovieRecord;
  const int64_t elapsed = nowMs(machine) - frameStart;
  const double period = machine.speedFactor * kFramePeriodMs;
  if (!machine.noThrottle && period > static_cast<double>(elapsed)) {
    sleepMs(machine, static_cast<int64_t>(std::nearbyint(period - static_cast<double>(elapsed))));
  }
  frameStart = nowMs(machine);
  const HostHooks& host = machine.host;
  if (!machine.rules->eventsOnlyWhenInputPending || !host.inputPending ||
      host.inputPending(host.context)) {
    processEvents(machine);
  }
  // The finished frame is shown before any pause wait: a game paused (or stepped one frame)
  // shows the frame the machine is at, not the one before it.
  if (host.presentFrame) host.presentFrame(host.context, machine);
  // Without an event source nothing could ever end the pause, so only a host waits.
  while (machine.paused && host.processEvents && !machine.rules->pauseWithinFrame) {
    processEvents(machine);
    if (machine.stepRequested) {
      machine.stepRequested = 0;
      break;
    }
  }
  if (!machine.soundMuted && machine.rules->hasPsg && host.pushFrameSound) {
    host.pushFrameSound(host.context, machine);
  }
}

// The cycles the acceptance takes: returned, not added through a reference, so that the
// loop's budget can stay in a register.
int32_t acceptInterrupt(Machine& machine) {
  Z80Cpu& cpu = machine.cpu;
  // A raised line always ends HALT, whether or not interrupts are enabled.
  if (cpu.halted) {
    cpu.pc += 1;
    cpu.halted = 0;
  }
  if (!cpu.iff1) return 0;
  cpu.iff1 = 0;
  cpu.iff2 = 0;
  if (cpu.interruptMode == 2) return 0;  // flip-flops cleared, no call made
  cpu.sp = (cpu.sp - 2) & 0xFFFF;
  writeMemory(machine.memory, cpu.sp, cpu.pc & 0xFF);
  writeMemory(machine.memory, (cpu.sp + 1) & 0xFFFF, (cpu.pc >> 8) & 0xFF);
  cpu.pc = 0x38;
  return 13;
}

// The opcodes 00..FF as 0x00..0xFF, for the label table and the handlers below.
// clang-format off
#define MORVELL_OPCODE_ROW(each, high)                                           \
  each(0x##high##0) each(0x##high##1) each(0x##high##2) each(0x##high##3)        \
  each(0x##high##4) each(0x##high##5) each(0x##high##6) each(0x##high##7)        \
  each(0x##high##8) each(0x##high##9) each(0x##high##A) each(0x##high##B)        \
  each(0x##high##C) each(0x##high##D) each(0x##high##E) each(0x##high##F)
#define MORVELL_EACH_OPCODE(each)                                                \
  MORVELL_OPCODE_ROW(each, 0) MORVELL_OPCODE_ROW(each, 1)                        \
  MORVELL_OPCODE_ROW(each, 2) MORVELL_OPCODE_ROW(each, 3)                        \
  MORVELL_OPCODE_ROW(each, 4) MORVELL_OPCODE_ROW(each, 5)                        \
  MORVELL_OPCODE_ROW(each, 6) MORVELL_OPCODE_ROW(each, 7)                        \
  MORVELL_OPCODE_ROW(each, 8) MORVELL_OPCODE_ROW(each, 9)                        \
  MORVELL_OPCODE_ROW(each, A) MORVELL_OPCODE_ROW(each, B)                        \
  MORVELL_OPCODE_ROW(each, C) MORVELL_OPCODE_ROW(each, D)                        \
  MORVELL_OPCODE_ROW(each, E) MORVELL_OPCODE_ROW(each, F)
// clang-format on

// Only HALT, OUT (n),A, IN A,(n), EI and the ED group (port transfers, RETN) can lower
// bus.runLimit; after any other opcode it is still 0.
constexpr bool canEndRun(int32_t op) {
  return op == 0x76 || op == 0xD3 || op == 0xDB || op == 0xFB || op == 0xED;
}

// One handler of the straight run in runLoop: the instruction, then the check whether the
// run goes on, then the next opcode's fetch and dispatch. The handler steps pc past its
// opcode itself, so the jump to it needs pc alone.
#define MORVELL_HANDLER(op)                                      \
  opcode##op : ++pc;                                             \
  cycleBudget += dispatchOpcode(cpu, bus, -cycleBudget, op, pc); \
  if (cycleBudget >= (canEndRun(op) ? bus.runLimit : 0)) {       \
    goto runEnded;                                               \
  }                                                              \
  goto* kHandlers[readMemory(machine.memory, pc)];
#define MORVELL_LABEL_ADDRESS(op) &&opcode##op,

// The host may read or write a snapshot while it has the thread: it finds the loop's
// position in the machine, and the loop goes on from whatever it finds there afterwards.
// (Plain statements, so the budget never has its address taken and stays in a register.)
#define MORVELL_HAND_OVER() machine.loop = {frameLine, cycleBudget + kCyclesPerLine}
#define MORVELL_TAKE_BACK()                                     \
  do {                                                          \
    frameLine = machine.loop.frameLine;                         \
    cycleBudget = machine.loop.cyclesIntoLine - kCyclesPerLine; \
  } while (false)

// The pause check is compiled only into the loop of the editions that pause mid-frame, so
// the others pay nothing for it per instruction.
template <bool kPauseWithinFrame>
[[gnu::noinline]] void runLoop(Machine& machine) {
  static const void* const kHandlers[256] = {MORVELL_EACH_OPCODE(MORVELL_LABEL_ADDRESS)};
  Z80Cpu& cpu = machine.cpu;
  // The budget is the current line period's cycles still to run, as a negative count.
  int32_t cycleBudget = machine.loop.cyclesIntoLine - kCyclesPerLine;
  ConsoleBus bus{machine, cycleBudget};
  int32_t frameLine = machine.loop.frameLine;
  int64_t frameStart = nowMs(machine);
  while (machine.running) {
    // These editions stop between two instructions, wherever the frame is.
    if constexpr (kPauseWithinFrame) {
      if (machine.paused && machine.host.processEvents) {
        MORVELL_HAND_OVER();
        while (machine.paused && machine.host.processEvents) processEvents(machine);
        MORVELL_TAKE_BACK();
      }
    }
    if (machine.irqLine) cycleBudget += acceptInterrupt(machine);
    if (cycleBudget >= 0) {
      cycleBudget -= kCyclesPerLine;  // the last instruction's overshoot carries over
      startLine(machine, frameLine);
      if (frameLine < kScreenHeight) renderLine(machine, frameLine);
      if (frameLine < kLinesPerFrame - 1) {
        ++frameLine;
      } else {
        frameLine = 0;
        foldRunawayPc(cpu);
        MORVELL_HAND_OVER();
        runFrameEnd(machine, frameStart);
        MORVELL_TAKE_BACK();
      }
    }
    if (cpu.halted && !machine.irqLine && readMemory(machine.memory, cpu.pc) == 0x76) {
      // A halted CPU only repeats the 4-cycle HALT until the line period ends; running
      // those repeats in one step gives the same budget without the work.
      const int32_t repeats = (-cycleBudget + 3) / 4;
      cycleBudget += 4 * (repeats > 0 ? repeats : 1);
      continue;
    }
    if (kPauseWithinFrame || (machine.irqLine && cpu.iff1) || !machine.running) {
      // One at a time: the pause, or a line raised at this line start, acts before the
      // next instruction; a loop told to stop runs just one more.
      bus.cycleBudget = cycleBudget;
      cycleBudget += executeInstruction(cpu, bus);
      continue;
    }
    // Until the line period ends nothing but the CPU acts: `running` and `paused` change
    // only at the frame end or in a host hook, the interrupt line only at a line start or
    // through a port, the halted flag only by HALT. So run on until the budget is used up
    // or the bus saw HALT, a port read that may call a host hook, or a raised line that
    // interrupts are enabled against (after a port access, EI or RETN), which then acts
    // before the next instruction. (The bus also lets a repeating block instruction run
    // its passes up to the line's end.)
    //
    // The run is part of this loop, so it costs no call of its own. Every opcode's handler
    // ends in a fetch and dispatch of its own, so the host predicts the jump to the next
    // handler per opcode. pc lives in a register over the run; the record gets it back
    // when the run ends. The opcode is fetched through the machine rather than the bus: the
    // bus is handed to out-of-line handlers, so its pointer would be read back from memory
    // before every instruction.
    bus.runLimit = 0;
    {
      int32_t pc = cpu.pc;
      goto* kHandlers[readMemory(machine.memory, pc)];
      MORVELL_EACH_OPCODE(MORVELL_HANDLER)
    runEnded:
      cpu.pc = pc;
    }
  }
  MORVELL_HAND_OVER();
}

#undef MORVELL_TAKE_BACK
#undef MORVELL_HAND_OVER
#undef MORVELL_LABEL_ADDRESS
#undef MORVELL_HANDLER
#undef MORVELL_EACH_OPCODE
#undef MORVELL_OPCODE_ROW

}  // namespace

void runFrameLoop(Machine& machine) {
  if (machine.rules->pauseWithinFrame) {
    runLoop<true>(machine);
  } else {
    runLoop<false>(machine);
  }
}

void resetCpu(Machine& machine) {
  Z80Cpu& cpu = machine.cpu;
  const int32_t indexRegister = cpu.indexRegister;  // not part of the reset
  cpu = Z80Cpu{};
  cpu.indexRegister = indexRegister;
  if (machine.rules->resetKeepsControllerBytes) return;
  machine.controllers.portDcValue = 0xFF;
  machine.controllers.portDdValue = 0x3F;
  machine.io.ioControl = 0xFF;
}

void resetMachine(Machine& machine) {
  if (machine.host.stopMovies) machine.host.stopMovies(machine.host.context, machine);
  resetVdp(machine);
  resetCpu(machine);
  if (machine.host.openWaveOut) machine.host.openWaveOut(machine.host.context, machine);
  initPsg(machine.psg, kPsgClock, kSampleRate);
}

void deliverPauseNmi(Machine& machine) {
  Z80Cpu& cpu = machine.cpu;
  if (cpu.halted) {
    cpu.pc += 1;
    cpu.halted = 0;
  }
  cpu.sp = (cpu.sp - 2) & 0xFFFF;
  writeMemory(machine.memory, cpu.sp, cpu.pc & 0xFF);
  writeMemory(machine.memory, (cpu.sp + 1) & 0xFFFF, (cpu.pc >> 8) & 0xFF);
  cpu.pc = 0x66;
}
