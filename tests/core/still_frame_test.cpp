/*
 * Checks that redrawStillFrame repaints, from a machine stopped at a frame end, exactly the
 * picture the game would draw next, and leaves the VDP, CPU, system RAM and interrupt line as they
 * were. demoAfter runs the demo cartridge through runFrameLoop with a host callback that counts
 * frames in a Stop. A copy of that machine then runs one more frame to give the reference picture.
 */
#include "core/still_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/machine.h"
#include "core/renderer.h"

namespace {

// Shared with the processEvents callback through host.context: done grows by one on each call, and
// running is cleared once done reaches frames.
struct Stop {
  int frames = 0;
  int done = 0;
};

// The demo run for some frames, stopped at a frame end.
std::unique_ptr<Machine> demoAfter(int frames, Stop& stop) {
  auto machine = createMachine();
  GameFile game;
  EXPECT_EQ(prepareGame(*machine, MORVELL_CARTRIDGE_DIR "/demo.sms", game), "");
  resetMachine(*machine);
  stop.frames = frames;
  machine->host.context = &stop;
  machine->host.processEvents = [](void* context, Machine& m) {
    auto& s = *static_cast<Stop*>(context);
    if (++s.done >= s.frames) m.running = 0;
  };
  machine->noThrottle = -1;
  machine->running = -1;
  runFrameLoop(*machine);
  return machine;
}

TEST(StillFrame, DrawsTheNextFrameAsTheGameWouldAndChangesNothingElse) {
  for (int frames : {30, 200}) {
    SCOPED_TRACE(frames);
    Stop stop;
    auto machine = demoAfter(frames, stop);
    // What the game itself draws next, line interrupts and all.
    Stop one;
    // The copy keeps the same callback, so only its context moves to a fresh Stop. running must be
    // set again because the callback cleared it on the original.
    Machine reference = *machine;
    reference.host.context = &one;
    one.frames = 1;
    reference.running = -1;
    runFrameLoop(reference);

    const Vdp vdpBefore = machine->vdp;
    const Z80Cpu cpuBefore = machine->cpu;
    const auto ramBefore = machine->memory.systemRam;
    const int32_t irqBefore = machine->irqLine;
    machine->frame.pixels.fill(0x123456);  // the picture of some other game
    redrawStillFrame(*machine);
    EXPECT_TRUE(std::equal(reference.frame.pixels.begin(),
                           reference.frame.pixels.begin() + kScreenWidth * kScreenHeight,
                           machine->frame.pixels.begin()));
    EXPECT_EQ(std::memcmp(&machine->vdp, &vdpBefore, sizeof(Vdp)), 0);
    EXPECT_EQ(std::memcmp(&machine->cpu, &cpuBefore, sizeof(Z80Cpu)), 0);
    EXPECT_TRUE(machine->memory.systemRam == ramBefore);
    EXPECT_EQ(machine->irqLine, irqBefore);
  }
}

}  // namespace
