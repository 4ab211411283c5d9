#pragma once
#include <cstdint>

struct Machine;

// Everything the console asks of the program around it. Each call may be left null:
// the console then does nothing there (no events, no picture, no sound, no input steps),
// which is what tests and the headless runner mostly want.
struct HostHooks {
  void* context = nullptr;

  // Frame end: the pending window events, the picture and one frame of sound.
  void (*processEvents)(void* context, Machine& machine) = nullptr;
  void (*presentFrame)(void* context, Machine& machine) = nullptr;
  void (*pushFrameSound)(void* context, Machine& machine) = nullptr;
  // Whether keyboard, mouse-button or posted events wait, for editions that skip the
  // frame-end events without them; null counts as always.
  bool (*inputPending)(void* context) = nullptr;
  // Reset: (re)open the sound device before the PSG is initialised.
  void (*openWaveOut)(void* context, Machine& machine) = nullptr;
  // Reset: end a movie being played or recorded before the machine is reset.
  void (*stopMovies)(void* context, Machine& machine) = nullptr;
  // Throttle clock in milliseconds and sleep; null uses the steady clock and the OS sleep.
  int64_t (*nowMs)(void* context) = nullptr;
  void (*sleepMs)(void* context, int64_t milliseconds) = nullptr;

  // Controller reads: the input layer's per-read steps (paddle, rapid fire), then the
  // movie hook, which may record the byte or replace it with the recorded one.
  void (*portAInputStep)(void* context, Machine& machine) = nullptr;
  void (*portBInputStep)(void* context, Machine& machine) = nullptr;
  void (*recordOrReplayPortValue)(void* context, Machine& machine, int32_t& value) = nullptr;
};
