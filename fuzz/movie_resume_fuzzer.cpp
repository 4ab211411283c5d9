// A movie file of any content continued as "Load and record" does: the slot's save state is
// loaded into the running demo, the movie is opened for more records, a few frames are
// recorded with pad and Pause presses, and then the whole movie is played back. A continued
// movie must hold only whole records after its header.
//
// The first byte chooses: bit 0 Brannock+'s bare forms, bit 1 the Game Gear demo, bit 2 that
// the rest replaces the tail of a movie header the machine wrote itself (from the colours on,
// then records), where a mutation of a whole 137 KB file would seldom land.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/machine.h"
#include "features/input_movie.h"
#include "features/machine_snapshot.h"
#include "features/save_states.h"
#include "fuzz_files.h"

namespace {

constexpr int kRecordFrames = 3;
constexpr int kPlaybackFrameLimit = 8;

void recordOrReplay(void* context, Machine& machine, int32_t& value) {
  recordOrReplayPortValue(machine, *static_cast<MovieFile*>(fuzzRunContext(context)), value);
}

// Recording: pads pressed in the second frame, the Pause button at its end.
void recordingFrameEnd(void* context, Machine& machine, int framesDone) {
  MovieFile& movie = *static_cast<MovieFile*>(context);
  flushMovie(machine, movie);
  machine.controllers.portDcValue = framesDone == 0 ? 0xC5 : 0xFF;
  if (framesDone == 1 && !machine.isGameGear) pressPauseButton(machine, movie);
}

void playbackFrameEnd(void* context, Machine& machine, int) {
  MovieFile& movie = *static_cast<MovieFile*>(context);
  movieFrameEnd(machine, movie);
  if (movie.playbackEnded) machine.running = 0;
}

std::vector<uint8_t> movieBytes(const Machine& machine, SnapshotForm form, bool overTail,
                                const uint8_t* data, size_t size) {
  if (!overTail) return {data, data + size};
  std::vector<uint8_t> bytes(snapshotSize(form));
  writeSnapshot(machine, form, {}, bytes.data());
  size_t from = 0;
  for (const SnapshotFieldPlace& place : snapshotLayout(form)) {
    if (std::string(place.name) == "cram") from = place.offset;
  }
  if (from + size > bytes.size()) bytes.resize(from + size);
  std::copy(data, data + size, bytes.begin() + static_cast<std::ptrdiff_t>(from));
  return bytes;
}

int64_t fileSize(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  const bool bare = choice & 1;
  const bool gameGear = choice & 2;
  const bool overTail = choice & 4;
  ++data;
  --size;
  const SnapshotForm stateForm = bare ? SnapshotForm::BareSaveState : SnapshotForm::SaveState;
  const SnapshotForm movieForm = bare ? SnapshotForm::BareMovieHeader : SnapshotForm::MovieHeader;

  auto machine = createMachine(bare ? Edition::BrannockPlus : Edition::Morvell321);
  GameFile game;
  const std::string gamePath =
      std::string(MORVELL_FUZZ_CARTRIDGES) + (gameGear ? "/demo.gg" : "/demo.sms");
  if (!prepareGame(*machine, gamePath, game).empty()) std::abort();  // the build makes both
  MovieFile movie;
  machine->host.recordOrReplayPortValue = recordOrReplay;
  resetMachine(*machine);
  runFuzzFrames(*machine, 1);
  const std::string statePath = fuzzFolder() + "/demo.vs0";
  if (!saveState(*machine, statePath, stateForm).empty()) std::abort();
  const std::string moviePath = fuzzFolder() + "/demo.vm0";
  const std::vector<uint8_t> bytes = movieBytes(*machine, movieForm, overTail, data, size);
  writeFuzzFile("demo.vm0", bytes.data(), bytes.size());
  // One frame more, so that loading the state replaces a console that has moved on.
  runFuzzFrames(*machine, 1);

  // "Load and record".
  if (!loadState(*machine, statePath, nullptr, stateForm).empty()) std::abort();
  resumeMovieRecording(*machine, movie, moviePath, movieForm);
  if (machine->movieRecording) {
    runFuzzFrames(*machine, kRecordFrames, recordingFrameEnd, &movie);
    stopMovieRecording(*machine, movie);
    const int64_t length = fileSize(moviePath);
    const int64_t header = static_cast<int64_t>(snapshotSize(movieForm));
    if (length < header || (length - header) % static_cast<int64_t>(kMovieRecordSize) != 0) {
      std::fprintf(stderr, "the continued movie is %lld bytes: not a header and whole records\n",
                   static_cast<long long>(length));
      std::abort();
    }
  }

  bool started = false;
  startMoviePlayback(*machine, movie, moviePath, &started, movieForm);
  if (started) runFuzzFrames(*machine, kPlaybackFrameLimit, playbackFrameEnd, &movie);
  closeMoviePlayback(*machine, movie);
  return 0;
}
