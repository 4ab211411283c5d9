/*
 * Covers rewind snapshots. Each captureRewind writes one save-state file, named by game, movie
 * slot and rewind counter, and rewindOneStep loads the newest remaining file and lowers the
 * counter. In each file the lead cell holds the movie's length when the snapshot was taken, or 0
 * when no movie records, and the trailing cell holds the counter after the capture. The tests also
 * check when a rewind is refused, that rewinding while recording cuts the movie file back to the
 * stored length, and which names eraseRewinds deletes.
 */
#include "features/rewinds.h"

#include "feature_test_support.h"
#include "features/machine_snapshot.h"

namespace {

// systemRam[0] names the second at which each snapshot was taken.
void captureSeconds(Machine& machine, const FeatureFolders& folders, int seconds) {
  MovieFile none;
  for (int second = 0; second < seconds; ++second) {
    // Each second gets its own marker, 0x50 plus the second, so stepping back to snapshot n should
    // show 0x50 + n.
    machine.memory.systemRam[0] = static_cast<uint8_t>(0x50 + second);
    ASSERT_EQ(captureRewind(machine, none, folders, "Puzzle"), "");
  }
}

TEST(Rewinds, FiveSecondsGiveFiveSnapshotsThatRewindOneByOne) {
  ScratchFolders scratch;
  auto machine = createMachine();
  captureSeconds(*machine, scratch.folders, 5);
  EXPECT_EQ(machine->rewindCounter, 5);
  for (int n = 0; n < 5; ++n) {
    const std::string path = rewindPath(scratch.folders, "Puzzle", 0, n);
    ASSERT_TRUE(pathExists(path)) << path;
    const std::vector<uint8_t> bytes = fileBytes(path);
    ASSERT_EQ(bytes.size(), kSaveStateSize);
    EXPECT_EQ(cellAt(bytes, 0), 0);          // no movie was recording
    // The trailing cell at 90614 holds the counter after this capture: file 0 holds 1 and file 4
    // holds 5.
    EXPECT_EQ(cellAt(bytes, 90614), n + 1);  // the counter after this snapshot
  }
  // The counter is written in plain decimal after the movie slot and a dash, so counter 15 gives
  // rw0-15.
  EXPECT_EQ(rewindPath(scratch.folders, "Puzzle", 0, 15),
            scratch.folders.rewinds + "Puzzle.rw0-15");

  MovieFile none;
  // Each step loads file counter - 1. Stepping back from counter 5 loads file 4, restores marker
  // 0x54 and leaves the counter at 4.
  for (int n = 4; n >= 0; --n) {
    bool stepped = false;
    ASSERT_EQ(rewindOneStep(*machine, none, scratch.folders, "Puzzle", &stepped), "");
    EXPECT_TRUE(stepped);
    EXPECT_EQ(machine->memory.systemRam[0], 0x50 + n);
    EXPECT_EQ(machine->rewindCounter, n);
  }
  bool stepped = true;
  // At counter 0 there is no earlier file. The call returns no error, clears stepped and leaves
  // the counter at 0.
  EXPECT_EQ(rewindOneStep(*machine, none, scratch.folders, "Puzzle", &stepped), "");
  EXPECT_FALSE(stepped);
  EXPECT_EQ(machine->rewindCounter, 0);
}

TEST(Rewinds, ARewindRunsTheGameAndIsRefusedWhileAMoviePlays) {
  ScratchFolders scratch;
  auto machine = createMachine();
  captureSeconds(*machine, scratch.folders, 2);
  MovieFile movie;
  // Any nonzero moviePlaying blocks the step without an error message. Both snapshots stay, so the
  // counter stays 2.
  machine->moviePlaying = -1;
  bool stepped = true;
  EXPECT_EQ(rewindOneStep(*machine, movie, scratch.folders, "Puzzle", &stepped), "");
  EXPECT_FALSE(stepped);
  EXPECT_EQ(machine->rewindCounter, 2);
  machine->moviePlaying = 0;
  // A successful step clears paused, so the game runs on from the loaded state.
  machine->paused = -1;
  ASSERT_EQ(rewindOneStep(*machine, movie, scratch.folders, "Puzzle"), "");
  EXPECT_FALSE(machine->paused);
  EXPECT_EQ(machine->rewindCounter, 1);
}

TEST(Rewinds, TheMovieSlotNamesTheSnapshots) {
  ScratchFolders scratch;
  auto machine = createMachine();
  captureSeconds(*machine, scratch.folders, 1);
  EXPECT_TRUE(pathExists(scratch.folders.rewinds + "Puzzle.rw0-0"));
  // The snapshot was saved under slot 0, so with slot 1 the step finds no file for this counter
  // and does not step.
  machine->movieSlot = 1;
  MovieFile none;
  bool stepped = true;
  EXPECT_EQ(rewindOneStep(*machine, none, scratch.folders, "Puzzle", &stepped), "");
  EXPECT_FALSE(stepped);
}

// A snapshot taken while recording remembers the movie's length; rewinding to it cuts the
// movie back to exactly that length and recording goes on from there.
TEST(Rewinds, RewindingWhileRecordingCutsTheMovieBack) {
  ScratchFolders scratch;
  auto machine = createMachine();
  MovieFile movie;
  const std::string path = moviePath(scratch.folders, "Puzzle", 0);
  ASSERT_EQ(startMovieRecording(*machine, movie, path), "");
  int32_t value = 0x11;
  for (int k = 0; k < 3; ++k) recordOrReplayPortValue(*machine, movie, value);
  // Three recorded values of one 4-byte cell each, so 12 bytes follow the header.
  const int64_t kept = static_cast<int64_t>(kMovieHeaderSize) + 12;
  ASSERT_EQ(captureRewind(*machine, movie, scratch.folders, "Puzzle"), "");
  EXPECT_EQ(cellAt(fileBytes(rewindPath(scratch.folders, "Puzzle", 0, 0)), 0), kept);
  value = 0x22;
  for (int k = 0; k < 5; ++k) recordOrReplayPortValue(*machine, movie, value);

  // Loads the snapshot taken after the three 0x11 values and cuts the file back to kept. The five
  // 0x22 cells are dropped and recording stays on.
  ASSERT_EQ(rewindOneStep(*machine, movie, scratch.folders, "Puzzle"), "");
  EXPECT_TRUE(machine->movieRecording);
  EXPECT_EQ(static_cast<int64_t>(fs::file_size(path)), kept);
  value = 0x33;
  recordOrReplayPortValue(*machine, movie, value);
  ASSERT_EQ(stopMovieRecording(*machine, movie), "");
  const std::vector<uint8_t> bytes = fileBytes(path);
  ASSERT_EQ(static_cast<int64_t>(bytes.size()), kept + 4);
  // The third 0x11 is still at header + 8, and the new 0x33 takes the place of the first dropped
  // 0x22.
  EXPECT_EQ(cellAt(bytes, kMovieHeaderSize + 8), 0x11);
  EXPECT_EQ(cellAt(bytes, kMovieHeaderSize + 12), 0x33);
}

TEST(Rewinds, RewindingPastTheStartOfTheRecordingIsRefused) {
  ScratchFolders scratch;
  auto machine = createMachine();
  // Its lead cell holds 0, which is shorter than the movie header, so loading it would cut into
  // the header.
  captureSeconds(*machine, scratch.folders, 1);  // before the recording: lead 0
  MovieFile movie;
  const std::string path = moviePath(scratch.folders, "Puzzle", 0);
  ASSERT_EQ(startMovieRecording(*machine, movie, path), "");
  machine->cpu.pc = 0x4321;
  bool stepped = true;
  const std::string error = rewindOneStep(*machine, movie, scratch.folders, "Puzzle", &stepped);
  // The refusal is an error naming the movie file. It leaves the CPU, the counter and the movie
  // file as they were.
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_FALSE(stepped);
  EXPECT_EQ(machine->cpu.pc, 0x4321);
  EXPECT_EQ(machine->rewindCounter, 1);
  EXPECT_EQ(fs::file_size(path), kMovieHeaderSize);  // the header is whole
  EXPECT_TRUE(machine->movieRecording);
  ASSERT_EQ(stopMovieRecording(*machine, movie), "");
}

TEST(Rewinds, EraseDeletesOnlyThisGamesSnapshots) {
  ScratchFolders scratch;
  EXPECT_EQ(eraseRewinds(scratch.folders, "Sonic"), "");  // an empty folder: nothing happens
  // Only the first two names match the game name, then rw, then numbers on both sides of the dash.
  // The others differ in game name, suffix or counter.
  const char* names[] = {"Sonic.rw0-0", "Sonic.rw3-12", "Sonic 2.rw0-0",
                         "Sonic.rw0-x", "Sonic.vs0",    "Sonicx.rw0-1"};
  for (const char* name : names) std::ofstream(scratch.folders.rewinds + name) << "x";
  auto machine = createMachine();
  machine->rewindCounter = 9;
  EXPECT_EQ(eraseRewinds(scratch.folders, "Sonic"), "");
  EXPECT_FALSE(pathExists(scratch.folders.rewinds + "Sonic.rw0-0"));
  EXPECT_FALSE(pathExists(scratch.folders.rewinds + "Sonic.rw3-12"));
  for (const char* kept : {"Sonic 2.rw0-0", "Sonic.rw0-x", "Sonic.vs0", "Sonicx.rw0-1"}) {
    EXPECT_TRUE(pathExists(scratch.folders.rewinds + kept)) << kept;
  }
  // Deleting the files leaves the machine's counter alone.
  EXPECT_EQ(machine->rewindCounter, 9);
}

TEST(Rewinds, ASnapshotThatCannotBeWrittenKeepsTheCounter) {
  ScratchFolders scratch;
  auto machine = createMachine();
  machine->rewindCounter = 3;
  // With the rewinds folder gone, writing the snapshot file fails.
  fs::remove_all(scratch.root / "rewinds");
  MovieFile none;
  const std::string error = captureRewind(*machine, none, scratch.folders, "Puzzle");
  // The error names the file it tried to write, numbered with the current counter. A failed
  // capture does not raise the counter.
  EXPECT_NE(error.find("Puzzle.rw0-3"), std::string::npos) << error;
  EXPECT_EQ(machine->rewindCounter, 3);
}

}  // namespace
