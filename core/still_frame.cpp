#include "core/still_frame.h"

#include <memory>

#include "core/frame_loop.h"
#include "core/machine.h"

void redrawStillFrame(Machine& machine) {
  auto copy = std::make_unique<Machine>(machine);
  // No sound, picture, movie or input hooks: the copy's frame end only stops it.
  copy->host = HostHooks{};
  copy->host.processEvents = [](void*, Machine& m) { m.running = 0; };
  copy->paused = 0;
  copy->stepRequested = 0;
  copy->noThrottle = -1;
  copy->running = -1;
  runFrameLoop(*copy);
  machine.frame = copy->frame;
}
