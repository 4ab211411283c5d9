// Save states and rewind snapshots: writing the record, and a whole save or load through
// the file system, with the demo cartridge part-way through its demo.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/machine.h"
#include "features/feature_files.h"
#include "features/input_movie.h"
#include "features/machine_snapshot.h"
#include "features/rewinds.h"
#include "features/save_states.h"

namespace {

namespace fs = std::filesystem;

// Loads the demo cartridge and resets the machine. A load error marks the benchmark skipped, which
// keeps Google Benchmark's timed loop from running, and the machine is still returned to the
// caller.
std::unique_ptr<Machine> demoMachine(benchmark::State& state) {
  auto machine = createMachine();
  GameFile game;
  const std::string error =
      prepareGame(*machine, std::string(MORVELL_CARTRIDGE_DIR) + "/demo.sms", game);
  if (!error.empty()) state.SkipWithError(("cannot load the demo: " + error).c_str());
  resetMachine(*machine);
  return machine;
}

// A folder under the system temp directory, named with the process id, that is created on
// construction and removed with everything in it on destruction, so each benchmark's files last
// only for its run.
struct ScratchFolder {
  fs::path path = fs::temp_directory_path() / ("feature-bench-" + std::to_string(::getpid()));
  ScratchFolder() { fs::create_directories(path); }
  ~ScratchFolder() { fs::remove_all(path); }
  std::string file(const char* name) const { return (path / name).string(); }
};

void SnapshotWrite(benchmark::State& state) {
  auto machine = demoMachine(state);
  // Sized to kSaveStateSize so that writeSnapshot fills it in memory; only building the record is
  // timed, with no file involved.
  std::vector<uint8_t> record(kSaveStateSize);
  for (auto _ : state) {
    writeSnapshot(*machine, SnapshotForm::SaveState, {0, machine->rewindCounter}, record.data());
    benchmark::DoNotOptimize(record.data());
  }
}
BENCHMARK(SnapshotWrite)->Unit(benchmark::kMicrosecond);

void SaveStateToFile(benchmark::State& state) {
  auto machine = demoMachine(state);
  ScratchFolder folder;
  const std::string path = folder.file("demo.vs0");
  for (auto _ : state) {
    if (!saveState(*machine, path).empty()) state.SkipWithError("cannot save");
  }
}
BENCHMARK(SaveStateToFile)->Unit(benchmark::kMicrosecond);

void LoadStateFromFile(benchmark::State& state) {
  auto machine = demoMachine(state);
  ScratchFolder folder;
  const std::string path = folder.file("demo.vs0");
  // One save before the loop gives every load the same file to read.
  if (!saveState(*machine, path).empty()) state.SkipWithError("cannot save");
  for (auto _ : state) {
    if (!loadState(*machine, path).empty()) state.SkipWithError("cannot load");
  }
}
BENCHMARK(LoadStateFromFile)->Unit(benchmark::kMicrosecond);

// The timer's whole work for one snapshot, a new numbered file each time.
void CaptureRewind(benchmark::State& state) {
  auto machine = demoMachine(state);
  ScratchFolder folder;
  // All three feature folders point at the scratch folder; the trailing slash lets names be
  // appended directly.
  FeatureFolders folders{folder.path.string() + "/", folder.path.string() + "/",
                         folder.path.string() + "/"};
  MovieFile none;
  for (auto _ : state) {
    if (!captureRewind(*machine, none, folders, "demo").empty())
      state.SkipWithError("cannot write");
  }
}
BENCHMARK(CaptureRewind)->Unit(benchmark::kMicrosecond);

}  // namespace
