// The files a user keeps, of any content: save states (both forms), input movies (both
// header forms), rewind snapshots (also while a movie records) and cheat lists. Each is read
// into a machine running the demo cartridge, which then runs a few frames, so a record that
// loads but leaves the console unfit to run is caught too.
//
// The first byte chooses: bits 0-2 the kind (see Kind), bit 3 the Game Gear demo, bit 4 that
// the rest replaces the tail of a record the machine wrote itself (colours, VDP and CPU cells,
// then movie records), where a mutation of a whole 90 KB file would seldom land.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/machine.h"
#include "features/cheat_engine.h"
#include "features/feature_files.h"
#include "features/input_movie.h"
#include "features/machine_snapshot.h"
#include "features/rewinds.h"
#include "features/save_states.h"
#include "fuzz_files.h"

namespace {

enum Kind : uint8_t {
  kSaveState,
  kBareSaveState,
  kMovie,
  kBareMovie,
  kRewind,
  kRewindWhileRecording,
  kCheatList,  // 7 too
};

constexpr int kStateFrames = 2;
constexpr int kMovieFrameLimit = 8;

struct Run {
  MovieFile movie;
  CheatState cheats;
  int framesLeft = 0;
};

void onFrameEnd(void* context, Machine& machine) {
  Run& run = *static_cast<Run*>(context);
  flushMovie(machine, run.movie);
  applyCheats(run.cheats, machine.memory);
  if (run.movie.playbackEnded) {
    closeMoviePlayback(machine, run.movie);
    run.framesLeft = 0;
  }
  if (--run.framesLeft <= 0) machine.running = 0;
}

void runFrames(Machine& machine, Run& run, int frames) {
  run.framesLeft = frames;
  machine.running = -1;
  runFrameLoop(machine);
}

// The file's bytes: the input as it is, or a record of `form` written from the machine with
// the input put over it from the colours on (and past its end).
std::vector<uint8_t> fileBytes(const Machine& machine, SnapshotForm form, bool overTail,
                               const uint8_t* data, size_t size, SnapshotEnds ends = {}) {
  if (!overTail) return {data, data + size};
  std::vector<uint8_t> bytes(snapshotSize(form));
  writeSnapshot(machine, form, ends, bytes.data());
  size_t from = 0;
  for (const SnapshotFieldPlace& place : snapshotLayout(form)) {
    if (std::string(place.name) == "cram") from = place.offset;
  }
  if (from + size > bytes.size()) bytes.resize(from + size);
  std::copy(data, data + size, bytes.begin() + static_cast<std::ptrdiff_t>(from));
  return bytes;
}

std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  return writeFuzzFile(name, bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  const int kind = choice & 7;
  const bool gameGear = choice & 8;
  const bool overTail = choice & 16;
  const bool bare = kind == kBareSaveState || kind == kBareMovie;
  ++data;
  --size;

  auto machine = createMachine(bare ? Edition::BrannockPlus : Edition::Morvell321);
  GameFile game;
  const std::string gamePath =
      std::string(MORVELL_FUZZ_CARTRIDGES) + (gameGear ? "/demo.gg" : "/demo.sms");
  if (!prepareGame(*machine, gamePath, game).empty()) std::abort();  // the build makes both
  Run run;
  machine->host.context = &run;
  machine->host.processEvents = onFrameEnd;
  machine->host.recordOrReplayPortValue = [](void* context, Machine& m, int32_t& value) {
    recordOrReplayPortValue(m, static_cast<Run*>(context)->movie, value);
  };
  machine->noThrottle = -1;
  resetMachine(*machine);
  // One frame first, so that a load replaces a console that has already run.
  runFrames(*machine, run, 1);

  switch (kind) {
    case kSaveState:
    case kBareSaveState: {
      const SnapshotForm form = bare ? SnapshotForm::BareSaveState : SnapshotForm::SaveState;
      const std::string path =
          writeFile("state.vs0", fileBytes(*machine, form, overTail, data, size));
      loadState(*machine, path, nullptr, form);
      runFrames(*machine, run, kStateFrames);
      break;
    }
    case kMovie:
    case kBareMovie: {
      const SnapshotForm form = bare ? SnapshotForm::BareMovieHeader : SnapshotForm::MovieHeader;
      const std::string path =
          writeFile("movie.vm0", fileBytes(*machine, form, overTail, data, size));
      bool started = false;
      startMoviePlayback(*machine, run.movie, path, &started, form);
      runFrames(*machine, run, started ? kMovieFrameLimit : kStateFrames);
      closeMoviePlayback(*machine, run.movie);
      break;
    }
    case kRewind:
    case kRewindWhileRecording: {
      const FeatureFolders folders{fuzzFolder() + "/", fuzzFolder() + "/", fuzzFolder() + "/"};
      if (kind == kRewindWhileRecording) {
        startMovieRecording(*machine, run.movie, moviePath(folders, game.gameName, 0));
        runFrames(*machine, run, kStateFrames);
      }
      machine->rewindCounter = 1;
      // A snapshot of this recording notes its length, which lets the cut happen.
      const SnapshotEnds ends{static_cast<int32_t>(run.movie.length), 1};
      writeFile(rewindPath(folders, game.gameName, 0, 0).substr(folders.rewinds.size()),
                fileBytes(*machine, SnapshotForm::RewindSnapshot, overTail, data, size, ends));
      rewindOneStep(*machine, run.movie, folders, game.gameName);
      runFrames(*machine, run, kStateFrames);
      stopMovieRecording(*machine, run.movie);
      break;
    }
    default: {
      loadCheatList(run.cheats, writeFuzzFile("game.par", data, size));
      std::vector<int> every(run.cheats.list.size());
      for (size_t k = 0; k < every.size(); ++k) every[k] = static_cast<int>(k);
      enableCheats(run.cheats, every);
      applyCheats(run.cheats, machine->memory);
      runFrames(*machine, run, kStateFrames);
      break;
    }
  }
  return 0;
}
