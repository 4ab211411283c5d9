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
  const int64_t elapsed = nowMs(machine) - frameStart;
  const double period = machine.speedFactor * kFramePeriodMs;
  if (!machine.noThrottle && period > static_cast<double>(elapsed)) {
    sleepMs(machine, static_cast<int64_t>(std::nearbyint(period - static_cast<double>(elapsed))));
  }
  frameStart = nowMs(machine);
  processEvents(machine);
  // Without an event source nothing could ever end the pause, so only a host waits.
  while (machine.paused && machine.host.processEvents) {
    processEvents(machine);
    if (machine.stepRequested) {
      machine.stepRequested = 0;
      break;
    }
  }
  if (machine.host.presentFrame) machine.host.presentFrame(machine.host.context, machine);
  if (!machine.soundMuted && machine.host.pushFrameSound) {
    machine.host.pushFrameSound(machine.host.context, machine);
  }
}

void acceptInterrupt(Machine& machine, int32_t& cycleBudget) {
  Z80Cpu& cpu = machine.cpu;
  // A raised line always ends HALT, whether or not interrupts are enabled.
  if (cpu.halted) {
    cpu.pc += 1;
    cpu.halted = 0;
  }
  if (!cpu.iff1) return;
  cpu.iff1 = 0;
  cpu.iff2 = 0;
  if (cpu.interruptMode == 2) return;  // flip-flops cleared, no call made
  cpu.sp = (cpu.sp - 2) & 0xFFFF;
  writeMemory(machine.memory, cpu.sp, cpu.pc & 0xFF);
  writeMemory(machine.memory, (cpu.sp + 1) & 0xFFFF, (cpu.pc >> 8) & 0xFF);
  cpu.pc = 0x38;
  cycleBudget += 13;
}

}  // namespace

void runFrameLoop(Machine& machine) {
  Z80Cpu& cpu = machine.cpu;
  int32_t cycleBudget = -kCyclesPerLine;
  ConsoleBus bus{machine, cycleBudget};
  int32_t frameLine = 0;
  int64_t frameStart = nowMs(machine);
  while (machine.running) {
    if (machine.irqLine) acceptInterrupt(machine, cycleBudget);
    if (cycleBudget >= 0) {
      cycleBudget -= kCyclesPerLine;  // the last instruction's overshoot carries over
      startLine(machine, frameLine);
      if (frameLine < kScreenHeight) renderLine(machine, frameLine);
      if (frameLine < kLinesPerFrame - 1) {
        ++frameLine;
      } else {
        frameLine = 0;
        runFrameEnd(machine, frameStart);
      }
    }
    if (cpu.halted && !machine.irqLine && readMemory(machine.memory, cpu.pc) == 0x76) {
      // A halted CPU only repeats the 4-cycle HALT until the line period ends; running
      // those repeats in one step gives the same budget without the work.
      const int32_t repeats = (-cycleBudget + 3) / 4;
      cycleBudget += 4 * (repeats > 0 ? repeats : 1);
      continue;
    }
    // The bus lets a repeating block instruction run its passes up to the line's end.
    bus.cycleBudget = cycleBudget;
    cycleBudget += executeInstruction(cpu, bus);
  }
}

void resetCpu(Machine& machine) {
  Z80Cpu& cpu = machine.cpu;
  const int32_t indexRegister = cpu.indexRegister;  // not part of the reset
  cpu = Z80Cpu{};
  cpu.indexRegister = indexRegister;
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
