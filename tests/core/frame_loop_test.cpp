#include "core/frame_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/machine.h"

namespace {

// Runs the frame loop with a scripted frame end: `onFrameEnd` is called at every event
// processing (once per frame, repeatedly while paused) and decides when to stop.
struct LoopHarness {
  std::unique_ptr<Machine> machine = createMachine();
  std::function<void(Machine&)> onFrameEnd;
  int presents = 0;
  int64_t clock = 0;
  std::vector<int64_t> sleeps;
  std::vector<int32_t> pcsSeen;  // by hooks that tests add

  explicit LoopHarness(const std::vector<uint8_t>& program, size_t fill = 0) {
    std::vector<uint8_t> image(49152, static_cast<uint8_t>(fill));
    std::copy(program.begin(), program.end(), image.begin());
    insertCartridgeImage(image);
    machine->host.context = this;
    machine->host.processEvents = [](void* c, Machine& m) {
      static_cast<LoopHarness*>(c)->onFrameEnd(m);
    };
    machine->host.presentFrame = [](void* c, Machine&) {
      ++static_cast<LoopHarness*>(c)->presents;
    };
    machine->host.nowMs = [](void* c) { return static_cast<LoopHarness*>(c)->clock; };
    machine->host.sleepMs = [](void* c, int64_t ms) {
      auto* h = static_cast<LoopHarness*>(c);
      h->sleeps.push_back(ms);
      h->clock += ms;
    };
    resetMachine(*machine);
  }
  void insertCartridgeImage(const std::vector<uint8_t>& image) {
    machine->memory.romImage.assign(image.begin(), image.end());
    machine->memory.romImage.push_back(0);
    machine->memory.bankCount = 3;
    std::copy(image.begin(), image.end(), machine->memory.slotView.begin());
  }
  void place(int32_t address, const std::vector<uint8_t>& bytes) {
    for (size_t k = 0; k < bytes.size(); ++k) machine->memory.slotView[address + k] = bytes[k];
  }
  void runFrames(int frames) {
    int done = 0;
    auto script = onFrameEnd;
    onFrameEnd = [&, script](Machine& m) {
      if (script) script(m);
      if (++done >= frames) m.running = 0;
    };
    machine->running = -1;
    runFrameLoop(*machine);
    onFrameEnd = script;
  }
};

TEST(FrameLoop, FramesLast71364CyclesWithTheOvershootCarried) {
  // Seven-cycle LD A,3Eh from end to end: no line period divides evenly.
  LoopHarness harness({}, 0x3E);
  std::vector<int32_t> instructionsAtFrameEnd;
  harness.onFrameEnd = [&](Machine& m) { instructionsAtFrameEnd.push_back(m.cpu.pc / 2); };
  harness.runFrames(2);
  ASSERT_EQ(instructionsAtFrameEnd.size(), 2u);
  EXPECT_EQ(instructionsAtFrameEnd[0], (71364 + 6) / 7);
  EXPECT_EQ(instructionsAtFrameEnd[1], (2 * 71364 + 6) / 7);
  EXPECT_EQ(harness.machine->vdp.currentLine, 312);
}

TEST(FrameLoop, RaisedLineEndsHaltEvenWithInterruptsDisabled) {
  LoopHarness harness({0xF3, 0x76, 0x3C, 0x18, 0xFE});  // DI; HALT; INC A; JR $
  harness.machine->vdp.registers[1] = 0x20;             // frame interrupts on
  harness.runFrames(1);
  EXPECT_EQ(harness.machine->cpu.a, 1);
  EXPECT_EQ(harness.machine->cpu.sp, 0xDFF0);
  EXPECT_FALSE(harness.machine->cpu.halted);
}

TEST(FrameLoop, ModeTwoOnlyClearsTheFlipFlops) {
  LoopHarness harness({0xED, 0x5E, 0xFB, 0x76, 0x3C, 0x18, 0xFE});  // IM 2; EI; HALT; INC A; JR $
  harness.machine->vdp.registers[1] = 0x20;
  harness.runFrames(1);
  EXPECT_EQ(harness.machine->cpu.a, 1);
  EXPECT_FALSE(harness.machine->cpu.iff1);
  EXPECT_FALSE(harness.machine->cpu.iff2);
  EXPECT_EQ(harness.machine->cpu.sp, 0xDFF0);
}

TEST(FrameLoop, ModeOneCallsThe38hHandlerWithTheAddressAfterHalt) {
  LoopHarness harness({0xED, 0x56, 0xFB, 0x76, 0x3C, 0x18, 0xFE});  // IM 1; EI; HALT; INC A; JR $
  harness.place(0x38, {0x06, 0x55, 0x18, 0xFE});                    // LD B,55h; JR $
  harness.machine->vdp.registers[1] = 0x20;
  harness.runFrames(1);
  Machine& m = *harness.machine;
  EXPECT_EQ(m.cpu.b, 0x55);
  EXPECT_EQ(m.cpu.a, 0);
  EXPECT_EQ(m.cpu.sp, 0xDFEE);
  EXPECT_EQ(readMemory(m.memory, 0xDFEE), 0x04);
  EXPECT_EQ(readMemory(m.memory, 0xDFEF), 0x00);
  EXPECT_FALSE(m.cpu.iff1);
}

TEST(FrameLoop, EiTakesAPendingRequestBeforeTheNextInstruction) {
  // The request is already pending when EI runs; INC A must never execute.
  LoopHarness harness({0xED, 0x56, 0xFB, 0x3C, 0x18, 0xFE});
  harness.place(0x38, {0x18, 0xFE});
  harness.machine->irqLine = -1;
  harness.runFrames(1);
  EXPECT_EQ(harness.machine->cpu.a, 0);
  EXPECT_EQ(readMemory(harness.machine->memory, harness.machine->cpu.sp), 0x03);
}

TEST(FrameLoop, ARaisedLineWaitsThroughPortAccessesForTheInstructionThatLetsItIn) {
  // Interrupts disabled, the line raised: the V counter read and the data port write
  // run on, and the request is taken right after the EI or RETN that enables it.
  struct Case {
    const char* name;
    std::vector<uint8_t> program;
    int32_t returnAddress;
  };
  const std::vector<Case> cases = {
      {"EI",
       {0xED, 0x56, 0xDB, 0x7E, 0xD3, 0xBE, 0xFB, 0x3C, 0x18, 0xFE},  // IM 1; IN; OUT; EI
       0x07},
      {"RETN",
       {0xED, 0x56, 0xDB, 0x7E, 0xD3, 0xBE, 0x21, 0x0D, 0x00,  // IM 1; IN; OUT; LD HL,0Dh
        0xE5, 0xED, 0x45, 0x00, 0x3C, 0x18, 0xFE},             // PUSH HL; RETN
       0x0D},
  };
  for (const Case& c : cases) {
    LoopHarness harness(c.program);
    harness.place(0x38, {0x18, 0xFE});
    Machine& m = *harness.machine;
    m.cpu.iff2 = kTrue;  // what RETN restores
    m.irqLine = -1;
    harness.runFrames(1);
    EXPECT_EQ(m.cpu.a, 0) << c.name;  // INC A never ran
    EXPECT_EQ(readMemory(m.memory, m.cpu.sp), c.returnAddress) << c.name;
    EXPECT_EQ(m.vdp.address, 1) << c.name;  // the OUT did run
  }
}

TEST(FrameLoop, ARegisterWriteThatRaisesTheLineIsTakenBeforeTheNextInstruction) {
  // EI with nothing pending, then register 1 written with the frame interrupt enabled
  // while one is pending: the line rises in the middle of the line period.
  LoopHarness harness({0xF3, 0xED, 0x56, 0xFB,          // DI, IM 1, EI
                       0x3E, 0x20, 0xD3, 0xBF,          // LD A,20h; OUT (BFh),A
                       0x3E, 0x81, 0xD3, 0xBF,          // LD A,81h; OUT (BFh),A
                       0x0E, 0x77, 0x18, 0xFE});        // LD C,77h; JR $
  harness.place(0x38, {0x06, 0x55, 0x76, 0x18, 0xFE});  // LD B,55h; HALT; JR $
  Machine& m = *harness.machine;
  m.vdp.frameInterruptPending = -1;
  harness.runFrames(1);
  EXPECT_EQ(m.cpu.b, 0x55);
  EXPECT_EQ(m.cpu.c, 0);                        // never reached
  EXPECT_EQ(m.memory.systemRam[0x1FEE], 0x0C);  // the return address: LD C,77h
  EXPECT_EQ(m.memory.systemRam[0x1FEF], 0x00);
}

TEST(FrameLoop, HostHooksOfAPortReadSeePcPastTheReadingInstruction) {
  // The straight run keeps pc to itself; a hook reached through a port must still see it.
  LoopHarness harness({0x0E, 0xDC, 0xDB, 0xDC,    // LD C,DCh; IN A,(DCh)
                       0xED, 0x78, 0x18, 0xFE});  // IN A,(C); JR $
  harness.machine->host.portAInputStep = [](void* c, Machine& m) {
    static_cast<LoopHarness*>(c)->pcsSeen.push_back(m.cpu.pc);
  };
  harness.runFrames(1);
  EXPECT_EQ(harness.pcsSeen, (std::vector<int32_t>{4, 6}));
}

TEST(FrameLoop, PauseInterruptWhileHaltedReturnsPastTheHalt) {
  LoopHarness harness({0xF3, 0x76, 0x3C, 0x18, 0xFE});
  harness.place(0x66, {0xED, 0x45});  // RETN
  int frame = 0;
  harness.onFrameEnd = [&](Machine& m) {
    if (++frame == 1) {
      EXPECT_TRUE(m.cpu.halted);
      deliverPauseNmi(m);
      EXPECT_EQ(m.cpu.pc, 0x66);
    }
  };
  harness.runFrames(2);
  EXPECT_EQ(harness.machine->cpu.a, 1);
  EXPECT_FALSE(harness.machine->cpu.halted);
  EXPECT_FALSE(harness.machine->cpu.iff1);  // the pause interrupt leaves the flip-flops alone
}

TEST(FrameLoop, PcRunningPastTheTopNeverOverflowsAndPushesItsLow16Bits) {
  // Every ROM byte is HALT, so a fetch that wrapped to low memory would stop the CPU.
  LoopHarness harness({}, 0x76);
  Machine& m = *harness.machine;
  m.cpu.pc = 0x1FF00;  // a frame of NOPs from here would pass 20000h
  harness.runFrames(1);
  const int32_t pc = m.cpu.pc;
  EXPECT_EQ(m.cpu.halted, 0);
  EXPECT_GE(pc, 0x10000);
  EXPECT_LT(pc, 0x20000);
  // 71,364 cycles of 4-cycle NOPs, give or take the first line's start.
  EXPECT_NEAR(pc + 0x10000 - 0x1FF00, 71364 / 4, 60);
  m.cpu.iff1 = m.cpu.iff2 = -1;
  m.cpu.interruptMode = 1;
  m.irqLine = -1;
  harness.runFrames(1);
  EXPECT_EQ(readMemory(m.memory, m.cpu.sp) | readMemory(m.memory, m.cpu.sp + 1) << 8, pc & 0xFFFF);
}

TEST(FrameLoop, ThrottleSleepsTheRestOfTheScaledPeriod) {
  struct Case {
    double speedFactor;
    bool noThrottle;
    int64_t expectedSleep;
  };
  const Case cases[] = {
      {1, false, 19}, {2, false, 38}, {8.33333333333333, false, 158}, {1, true, 0}};
  for (const Case& c : cases) {
    LoopHarness harness({0x18, 0xFE});
    harness.machine->speedFactor = c.speedFactor;
    harness.machine->noThrottle = c.noThrottle ? -1 : 0;
    harness.runFrames(3);
    if (c.expectedSleep == 0) {
      EXPECT_TRUE(harness.sleeps.empty());
    } else {
      EXPECT_EQ(harness.sleeps, std::vector<int64_t>(3, c.expectedSleep)) << c.speedFactor;
    }
  }
}

TEST(FrameLoop, ManualStepRunsExactlyOneFrameAndWaitsAgain) {
  LoopHarness harness({0x18, 0xFE});
  int calls = 0;
  std::vector<int> presentsWhenStepping;
  harness.onFrameEnd = [&](Machine& m) {
    ++calls;
    if (calls == 1) m.paused = -1;   // paused at the first frame end
    if (calls == 4 || calls == 7) {  // two steps, each after a few idle event rounds
      presentsWhenStepping.push_back(harness.presents);
      m.stepRequested = -1;
    }
    if (calls == 10) m.running = 0, m.paused = 0;
  };
  harness.machine->running = -1;
  runFrameLoop(*harness.machine);
  // Present happens once per frame, before the wait: the paused game shows the frame it
  // stopped at, and each step shows the frame it ran.
  EXPECT_EQ(presentsWhenStepping, (std::vector<int>{1, 2}));
  EXPECT_EQ(harness.presents, 3);
}

TEST(FrameLoop, ResetKeepsMemoryAndBanksAndSetsTheStack) {
  LoopHarness harness({0x18, 0xFE});
  Machine& m = *harness.machine;
  m.memory.systemRam[0x100] = 0x5A;
  m.memory.cartRam[7] = 0x6B;
  m.memory.slotView[0x8000] = 0x7C;
  m.cpu.sp = 0x1234;
  m.cpu.indexRegister = 0x4321;
  m.controllers.portDcValue = 0;
  m.irqLine = -1;
  resetMachine(m);
  EXPECT_EQ(m.memory.systemRam[0x100], 0x5A);
  EXPECT_EQ(m.memory.cartRam[7], 0x6B);
  EXPECT_EQ(m.memory.slotView[0x8000], 0x7C);
  EXPECT_EQ(m.cpu.sp, 0xDFF0);
  EXPECT_EQ(m.cpu.r, 0x80);
  EXPECT_EQ(m.cpu.indexRegister, 0x4321);
  EXPECT_EQ(m.controllers.portDcValue, 0xFF);
  EXPECT_EQ(m.controllers.portDdValue, 0x3F);
  EXPECT_FALSE(m.irqLine);
}

}  // namespace
