#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "fake_screen_saver.h"
#include "host/platform/idle_inhibit.h"

// Takes a playing game through the idle inhibit's life, one call per frame: held while it
// plays, let go once it is paused, held again when it plays on. True from then on.
struct IdleInhibitCycle {
  int phase = 0;
  bool pausedReleased = false;

  bool step(const FakeScreenSaver& fake, const IdleInhibit& inhibit, int32_t& paused) {
    if (phase == 0 && inhibit.held) {
      EXPECT_EQ(fake.active.size(), 1);
      paused = -1;
      phase = 1;
    } else if (phase == 1 && fake.active.isEmpty()) {
      pausedReleased = !inhibit.held;
      paused = 0;
      phase = 2;
    } else if (phase == 2 && inhibit.held) {
      return true;
    }
    return false;
  }
};
