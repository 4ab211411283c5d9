// Whole-console speed: frames per second of the demo cartridge with no throttle, and the
// emulated Z80 clock that gives.
#include <benchmark/benchmark.h>

#include <string>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/machine.h"

namespace {

struct FrameCounter {
  int remaining = 0;
};

void stopAfterFrames(void* context, Machine& machine) {
  auto& counter = *static_cast<FrameCounter*>(context);
  if (--counter.remaining <= 0) machine.running = 0;
}

void makeSound(void*, Machine& machine) {
  generateSamples(machine.psg, machine.soundBuffer, kSamplesPerFrame);
}

void runCartridge(benchmark::State& state, const std::string& file,
                  Edition edition = Edition::Morvell321) {
  auto machine = createMachine(edition);
  GameFile game;
  const std::string error =
      prepareGame(*machine, std::string(MORVELL_CARTRIDGE_DIR) + "/" + file, game);
  if (!error.empty()) {
    state.SkipWithError(("cannot load " + file + ": " + error).c_str());
    return;
  }
  FrameCounter counter;
  machine->host.context = &counter;
  machine->host.processEvents = stopAfterFrames;
  machine->host.pushFrameSound = makeSound;
  machine->noThrottle = -1;
  resetMachine(*machine);
  // Past the title screen, into the busy part of the demo.
  counter.remaining = 400;
  machine->running = -1;
  runFrameLoop(*machine);
  constexpr int kFramesPerIteration = 60;
  for (auto _ : state) {
    counter.remaining = kFramesPerIteration;
    machine->running = -1;
    runFrameLoop(*machine);
  }
  const double frames = static_cast<double>(state.iterations()) * kFramesPerIteration;
  state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["z80_MHz"] =
      benchmark::Counter(frames * kCyclesPerFrame / 1e6, benchmark::Counter::kIsRate);
}

void BM_DemoCartridgeMasterSystem(benchmark::State& state) { runCartridge(state, "demo.sms"); }
void BM_DemoCartridgeGameGear(benchmark::State& state) { runCartridge(state, "demo.gg"); }
// Halberd's rules: no sound, its own ports, the later sprite drawn on top.
void BM_DemoCartridgeHalberd(benchmark::State& state) {
  runCartridge(state, "demo.sms", Edition::Halberd);
}

}  // namespace

BENCHMARK(BM_DemoCartridgeMasterSystem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoCartridgeGameGear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoCartridgeHalberd)->Unit(benchmark::kMillisecond);
