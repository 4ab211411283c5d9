#include "features/input_movie.h"

#include <sys/resource.h>

#include <csignal>

#include "feature_test_support.h"
#include "features/machine_snapshot.h"
#include "features/save_states.h"

namespace {

// A game that reads both pad ports once a frame, when the V counter reaches line 192; its
// pause handler only returns.
fs::path writePollingGame(const fs::path& folder) {
  std::vector<uint8_t> image(2 * kBankSize, 0x00);
  image[0x66] = 0xED;  // RETN
  image[0x67] = 0x45;
  const uint8_t program[] = {
      0xDB, 0x7E, 0xFE, 0xC0, 0x20, 0xFA,  // wait: IN A,(7E); CP C0h; JR NZ,wait
      0xDB, 0xDC, 0xDB, 0xDD,              // IN A,(DC); IN A,(DD)
      0xDB, 0x7E, 0xFE, 0xC0, 0x28, 0xFA,  // IN A,(7E); CP C0h; JR Z,back
      0x18, 0xEE,                          // JR wait
  };
  std::copy(std::begin(program), std::end(program), image.begin());
  const fs::path game = folder / "poll.sms";
  std::ofstream(game, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
  return game;
}

// Pad 1 input that changes often enough to steer the demo somewhere of its own.
int32_t scriptedPad(int frame) {
  if (frame < 30) return 0;
  const int32_t moves[] = {0x08, 0x09, 0x02, 0x04 | 0x10, 0x01, 0x20, 0};
  return moves[(frame / 17) % 7];
}

TEST(InputMovies, EachPollOfBothPadsAddsTwoRecords) {
  ScratchFolders scratch;
  ConsoleRun run(writePollingGame(scratch.root).string());
  const std::string path = moviePath(scratch.folders, "poll", 2);
  EXPECT_EQ(path, scratch.folders.movies + "poll.vm2");
  run.run(2);
  ASSERT_EQ(startMovieRecording(*run.machine, run.movie, path), "");
  EXPECT_EQ(fs::file_size(path), kMovieHeaderSize);
  run.holdPad(0x05);
  run.run(10);
  // Every frame's records are on disk at its end, without stopping the recording.
  EXPECT_EQ(fs::file_size(path), kMovieHeaderSize + 10 * 8);
  ASSERT_EQ(stopMovieRecording(*run.machine, run.movie), "");
  EXPECT_FALSE(run.machine->movieRecording);
  const std::vector<uint8_t> bytes = fileBytes(path);
  EXPECT_EQ(cellAt(bytes, kMovieHeaderSize), 0xFA);      // port DC: up and left held
  EXPECT_EQ(cellAt(bytes, kMovieHeaderSize + 4), 0x3F);  // port DD as reset left it
}

// Records with --hold-like input, replays with none: every frame comes out the same.
TEST(InputMovies, ReplayReproducesEveryRecordedFrame) {
  for (const char* game : {"demo.sms", "demo.gg"}) {
    ScratchFolders scratch;
    const std::string path = moviePath(scratch.folders, "demo", 0);
    ConsoleRun recording(cartridge(game));
    recording.run(5);
    // The picture is not part of any state, and the demo starts with its display off for a
    // while: both runs start those frames from the same blank picture.
    recording.machine->frame = FrameBuffer{};
    ASSERT_EQ(startMovieRecording(*recording.machine, recording.movie, path), "");
    recording.betweenFrames = [&recording](int frame) { recording.holdPad(scriptedPad(frame)); };
    recording.run(300);
    ASSERT_EQ(stopMovieRecording(*recording.machine, recording.movie), "");
    const std::vector<uint64_t> recorded(recording.hashes.end() - 300, recording.hashes.end());

    ConsoleRun playing(cartridge(game));
    playing.run(40);  // somewhere else entirely: the header puts the machine back
    playing.machine->rewindCounter = 12;
    bool started = false;
    ASSERT_EQ(startMoviePlayback(*playing.machine, playing.movie, path, &started), "");
    ASSERT_TRUE(started);
    playing.machine->frame = FrameBuffer{};
    EXPECT_EQ(playing.machine->rewindCounter, 12);
    playing.run(300);
    const std::vector<uint64_t> replayed(playing.hashes.end() - 300, playing.hashes.end());
    EXPECT_EQ(replayed, recorded) << game;
    EXPECT_NE(recorded.front(), recorded.back());
    // The last record is read in the last frame, and playback ends at that frame's end.
    EXPECT_EQ(playing.playbackEndedAfter, 340) << game;
    EXPECT_FALSE(playing.machine->moviePlaying);
  }
}

// Brannock+'s movies: the header without its end cells, then the same records.
TEST(InputMovies, ABareMovieRecordsAndReplaysBehindItsShorterHeader) {
  ScratchFolders scratch;
  const std::string path = scratch.folders.movies + "poll.om0";
  ConsoleRun run(writePollingGame(scratch.root).string());
  run.run(2);
  run.machine->rewindCounter = 3;
  ASSERT_EQ(startMovieRecording(*run.machine, run.movie, path, SnapshotForm::BareMovieHeader), "");
  EXPECT_EQ(fs::file_size(path), kBareMovieHeaderSize);
  run.holdPad(0x05);
  run.run(3);
  ASSERT_EQ(stopMovieRecording(*run.machine, run.movie), "");
  // Resuming checks the header against the bare size, and appends after the records.
  ASSERT_EQ(resumeMovieRecording(*run.machine, run.movie, path, SnapshotForm::BareMovieHeader), "");
  run.holdPad(0x00);
  run.run(1);
  ASSERT_EQ(stopMovieRecording(*run.machine, run.movie), "");
  const std::vector<uint8_t> bytes = fileBytes(path);
  ASSERT_EQ(bytes.size(), kBareMovieHeaderSize + 4 * 8);
  EXPECT_EQ(cellAt(bytes, kBareMovieHeaderSize), 0xFA);
  EXPECT_EQ(cellAt(bytes, kBareMovieHeaderSize + 3 * 8), 0xFF);

  run.machine->cpu.pc = 0x0100;
  run.machine->rewindCounter = 8;
  bool started = false;
  ASSERT_EQ(
      startMoviePlayback(*run.machine, run.movie, path, &started, SnapshotForm::BareMovieHeader),
      "");
  ASSERT_TRUE(started);
  EXPECT_EQ(run.machine->rewindCounter, 8);
  EXPECT_NE(run.machine->cpu.pc, 0x0100);
  run.holdPad(0x00);
  int32_t value = 0xFF;
  recordOrReplayPortValue(*run.machine, run.movie, value);
  EXPECT_EQ(value, 0xFA);  // the first record, right after the bare header
}

TEST(InputMovies, AMovieWithNoRecordsEndsAtTheFirstRead) {
  ScratchFolders scratch;
  const std::string path = moviePath(scratch.folders, "poll", 0);
  ConsoleRun run(writePollingGame(scratch.root).string());
  ASSERT_EQ(startMovieRecording(*run.machine, run.movie, path), "");
  ASSERT_EQ(stopMovieRecording(*run.machine, run.movie), "");
  ASSERT_EQ(startMoviePlayback(*run.machine, run.movie, path), "");
  run.holdPad(0x01);
  run.run(3);
  EXPECT_EQ(run.playbackEndedAfter, 1);
}

// Record, save a state and stop; later load that state and resume: the file holds both
// stretches one after the other and replays them both, pause presses included.
TEST(InputMovies, ResumedRecordingContinuesTheMovieFromTheSavedState) {
  ScratchFolders scratch;
  const std::string movie = moviePath(scratch.folders, "demo", 1);
  const std::string state = saveStatePath(scratch.folders, "demo", 1);
  ConsoleRun run(cartridge("demo.sms"));
  run.betweenFrames = [&run](int frame) {
    run.holdPad(scriptedPad(frame));
    // Pause presses on both sides of the save, and while playing on unrecorded.
    if (frame == 60 || frame == 61 || frame == 117 || frame == 126 || frame == 190) {
      pressPauseButton(*run.machine, run.movie);
    }
  };
  ASSERT_EQ(startMovieRecording(*run.machine, run.movie, movie), "");
  run.run(120);
  ASSERT_EQ(saveState(*run.machine, state), "");
  ASSERT_EQ(stopMovieRecording(*run.machine, run.movie), "");
  const std::vector<uint64_t> firstStretch = run.hashes;
  const uintmax_t firstSize = fs::file_size(movie);

  run.run(50);  // played on, not recorded
  ASSERT_EQ(loadState(*run.machine, state), "");
  run.frame = 120;
  ASSERT_EQ(resumeMovieRecording(*run.machine, run.movie, movie), "");
  EXPECT_TRUE(run.machine->movieRecording);
  run.run(120);
  ASSERT_EQ(stopMovieRecording(*run.machine, run.movie), "");
  const std::vector<uint64_t> secondStretch(run.hashes.end() - 120, run.hashes.end());
  EXPECT_GT(fs::file_size(movie), firstSize);
  const std::vector<uint8_t> bytes = fileBytes(movie);
  EXPECT_EQ((bytes.size() - kMovieHeaderSize) % 4, 0u);

  ConsoleRun playing(cartridge("demo.sms"));
  ASSERT_EQ(startMoviePlayback(*playing.machine, playing.movie, movie), "");
  playing.run(240);
  std::vector<uint64_t> expected = firstStretch;
  expected.insert(expected.end(), secondStretch.begin(), secondStretch.end());
  EXPECT_EQ(playing.hashes, expected);
}

TEST(InputMovies, ResumingOrPlayingAMissingMovieDoesNothing) {
  ScratchFolders scratch;
  auto machine = createMachine();
  MovieFile movie;
  const std::string path = moviePath(scratch.folders, "none", 0);
  EXPECT_EQ(resumeMovieRecording(*machine, movie, path), "");
  EXPECT_FALSE(machine->movieRecording);
  bool started = true;
  EXPECT_EQ(startMoviePlayback(*machine, movie, path, &started), "");
  EXPECT_FALSE(started);
  EXPECT_FALSE(machine->moviePlaying);
  EXPECT_FALSE(pathExists(path));
}

TEST(InputMovies, AShortHeaderIsRefusedAndChangesNothing) {
  ScratchFolders scratch;
  const std::string path = moviePath(scratch.folders, "demo", 0);
  std::ofstream(path, std::ios::binary)
      .write(std::string(kSaveStateSize, '\x22').data(), kSaveStateSize);
  auto machine = createMachine();
  machine->cpu.pc = 0x4321;
  machine->paused = -1;
  MovieFile movie;
  const std::string error = startMoviePlayback(*machine, movie, path);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_FALSE(machine->moviePlaying);
  EXPECT_EQ(movie.file, nullptr);
  EXPECT_EQ(machine->cpu.pc, 0x4321);
  EXPECT_TRUE(machine->paused);
  // Nor is it continued: records after it would never play.
  EXPECT_NE(resumeMovieRecording(*machine, movie, path).find(path), std::string::npos);
  EXPECT_FALSE(machine->movieRecording);
  EXPECT_EQ(fs::file_size(path), kSaveStateSize);
}

TEST(InputMovies, ARecordWiderThanAByteIsCutToIt) {
  ScratchFolders scratch;
  const std::string path = moviePath(scratch.folders, "demo", 0);
  auto machine = createMachine();
  MovieFile movie;
  ASSERT_EQ(startMovieRecording(*machine, movie, path), "");
  ASSERT_EQ(stopMovieRecording(*machine, movie), "");
  std::ofstream(path, std::ios::binary | std::ios::app)
      .write("\x34\x12\x00\x80\x01\x00\x00\x00", 8);
  ASSERT_EQ(startMoviePlayback(*machine, movie, path), "");
  int32_t value = 0xFF;
  recordOrReplayPortValue(*machine, movie, value);
  EXPECT_EQ(value, 0x34);
  EXPECT_FALSE(movie.playbackEnded);
  recordOrReplayPortValue(*machine, movie, value);
  EXPECT_EQ(value, 0x01);
  EXPECT_TRUE(movie.playbackEnded);
  value = 0x77;
  recordOrReplayPortValue(*machine, movie, value);  // nothing left: the live byte stays
  EXPECT_EQ(value, 0x77);
  EXPECT_TRUE(closeMoviePlayback(*machine, movie));
}

TEST(InputMovies, ANewRecordingThatCannotBeWrittenKeepsTheOldMovie) {
  ScratchFolders scratch;
  const std::string path = moviePath(scratch.folders, "demo", 0);
  auto machine = createMachine();
  MovieFile movie;
  ASSERT_EQ(startMovieRecording(*machine, movie, path), "");
  int32_t value = 0x3C;
  recordOrReplayPortValue(*machine, movie, value);
  ASSERT_EQ(stopMovieRecording(*machine, movie), "");
  const std::vector<uint8_t> old = fileBytes(path);
  // The new header is written beside the movie first; a folder in that place makes it fail.
  fs::create_directory(scratch.folders.movies + ".demo.vm0.part");
  const std::string error = startMovieRecording(*machine, movie, path);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_FALSE(machine->movieRecording);
  EXPECT_EQ(fileBytes(path), old);

  fs::remove_all(scratch.root / "movie states");
  EXPECT_NE(startMovieRecording(*machine, movie, path).find("No such file"), std::string::npos);
  EXPECT_FALSE(machine->movieRecording);
}

// The file system's room for files, as a full disk would leave it: writes past `bytes` fail.
struct FileSizeLimit {
  rlimit before{};
  void (*signalBefore)(int) = nullptr;
  explicit FileSizeLimit(rlim_t bytes) {
    signalBefore = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not the end of the test
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit limited = before;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, signalBefore);
  }
};

std::vector<int32_t> playedValues(const std::string& path, int reads) {
  auto machine = createMachine();
  MovieFile movie;
  EXPECT_EQ(startMoviePlayback(*machine, movie, path), "");
  std::vector<int32_t> values;
  for (int k = 0; k < reads && !movie.playbackEnded; ++k) {
    int32_t value = -1;
    recordOrReplayPortValue(*machine, movie, value);
    values.push_back(value);
  }
  closeMoviePlayback(*machine, movie);
  return values;
}

// A disk that fills up in the middle of a record: the recording ends with the reason, and
// the file keeps only whole records, so a later "Load and record" appends in step.
TEST(InputMovies, AFullDiskLeavesOnlyWholeRecords) {
  ScratchFolders scratch;
  const std::string path = moviePath(scratch.folders, "demo", 0);
  auto machine = createMachine();
  MovieFile movie;
  ASSERT_EQ(startMovieRecording(*machine, movie, path), "");
  std::string error;
  {
    FileSizeLimit full(kMovieHeaderSize + 2 * kMovieRecordSize + 2);
    for (int32_t k = 0; k < 5; ++k) {
      int32_t value = 0x10 + k;
      recordOrReplayPortValue(*machine, movie, value);
    }
    error = movieFrameEnd(*machine, movie);
  }
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_FALSE(machine->movieRecording);
  EXPECT_EQ(fs::file_size(path), kMovieHeaderSize + 2 * kMovieRecordSize);

  ASSERT_EQ(resumeMovieRecording(*machine, movie, path), "");
  int32_t value = 0x20;
  recordOrReplayPortValue(*machine, movie, value);
  ASSERT_EQ(stopMovieRecording(*machine, movie), "");
  EXPECT_EQ(playedValues(path, 5), (std::vector<int32_t>{0x10, 0x11, 0x20}));
}

// A movie left with part of a record (by a program before this check) is cut back to its
// last whole record before a continued recording adds to it.
TEST(InputMovies, ContinuingAMovieDropsAStrayPartOfARecord) {
  ScratchFolders scratch;
  const std::string path = moviePath(scratch.folders, "demo", 0);
  auto machine = createMachine();
  MovieFile movie;
  ASSERT_EQ(startMovieRecording(*machine, movie, path), "");
  for (int32_t value : {0x31, 0x32}) recordOrReplayPortValue(*machine, movie, value);
  ASSERT_EQ(stopMovieRecording(*machine, movie), "");
  std::ofstream(path, std::ios::binary | std::ios::app).write("\x33", 1);

  ASSERT_EQ(resumeMovieRecording(*machine, movie, path), "");
  int32_t value = 0x34;
  recordOrReplayPortValue(*machine, movie, value);
  ASSERT_EQ(stopMovieRecording(*machine, movie), "");
  EXPECT_EQ(fs::file_size(path), kMovieHeaderSize + 3 * kMovieRecordSize);
  EXPECT_EQ(playedValues(path, 5), (std::vector<int32_t>{0x31, 0x32, 0x34}));
}

// Pause presses sit between the port values, each counting the frame ends since the record
// before it; a press that missed its frame end is dropped, never delivered mid-instruction.
TEST(InputMovies, PausePressesAreRecordsOfTheirOwn) {
  ScratchFolders scratch;
  const std::string path = moviePath(scratch.folders, "demo", 0);
  ConsoleRun run(writePollingGame(scratch.root).string());
  run.run(1);
  ASSERT_EQ(startMovieRecording(*run.machine, run.movie, path), "");
  pressPauseButton(*run.machine, run.movie);  // at the frame end the recording starts at
  run.run(2);
  pressPauseButton(*run.machine, run.movie);
  pressPauseButton(*run.machine, run.movie);
  ASSERT_EQ(stopMovieRecording(*run.machine, run.movie), "");
  const std::vector<uint8_t> bytes = fileBytes(path);
  const std::vector<uint32_t> expected = {
      kPauseRecordTag | 0,  // no frame end since the recording started
      0xFF,
      0x3F,
      0xFF,
      0x3F,                 // two frames' reads of ports DC and DD
      kPauseRecordTag | 1,  // one frame end after the last read
      kPauseRecordTag | 0,
  };
  ASSERT_EQ(bytes.size(), kMovieHeaderSize + expected.size() * kMovieRecordSize);
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(static_cast<uint32_t>(cellAt(bytes, kMovieHeaderSize + 4 * k)), expected[k]) << k;
  }
  EXPECT_EQ(run.machine->cpu.pc, 0x66);  // each press took the game to its pause handler

  // Played back: the first press at once, the others at their frame end.
  auto machine = createMachine();
  MovieFile movie;
  ASSERT_EQ(startMoviePlayback(*machine, movie, path), "");
  EXPECT_EQ(machine->cpu.pc, 0x66);
  machine->cpu.pc = 0x1234;
  for (int32_t recorded : {0xFF, 0x3F, 0xFF, 0x3F}) {
    int32_t value = 0;
    recordOrReplayPortValue(*machine, movie, value);
    EXPECT_EQ(value, recorded);
  }
  EXPECT_EQ(movieFrameEnd(*machine, movie), "");  // too early: no frame end since the reads
  EXPECT_EQ(machine->cpu.pc, 0x1234);
  ++machine->framesSinceMovieRecord;  // as the frame loop counts its frame ends
  EXPECT_EQ(movieFrameEnd(*machine, movie), "");
  EXPECT_EQ(machine->cpu.pc, 0x66);
  EXPECT_EQ(readMemory(machine->memory, machine->cpu.sp), 0x66);  // twice: pushed by the second
  EXPECT_TRUE(movie.playbackEnded);
  closeMoviePlayback(*machine, movie);

  // A port read that comes while a press waits skips the press.
  ASSERT_EQ(startMoviePlayback(*machine, movie, path), "");
  machine->framesSinceMovieRecord = 0;
  for (int k = 0; k < 4; ++k) {
    int32_t value = 0;
    recordOrReplayPortValue(*machine, movie, value);
  }
  int32_t value = 0x55;
  recordOrReplayPortValue(*machine, movie, value);
  EXPECT_EQ(value, 0x55);
  EXPECT_TRUE(movie.playbackEnded);
  closeMoviePlayback(*machine, movie);
}

}  // namespace
