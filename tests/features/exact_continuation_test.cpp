// States and movies continue a run exactly, in any later run of the program: the real
// headless program, with the stress cartridge, whose line timing no frame end forgives.
#include "feature_test_support.h"
#include "headless_program.h"

namespace {

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

struct Ending {
  std::string hash;
  std::vector<uint8_t> memory;  // the 64 KiB the CPU sees
};

Ending runToEnd(const std::string& arguments, const fs::path& dump) {
  const Outcome outcome = runProgram(arguments + " --dump-memory " + quoted(dump));
  EXPECT_EQ(outcome.status, 0) << arguments << "\n" << outcome.output;
  return {summaryHash(outcome), fileBytes(dump.string())};
}

// Saved after N frames, loaded in a new run for M more: the same frame and memory as N + M
// frames in one run. The frames are ones where the last instruction of a frame overshoots
// its line period by different amounts.
TEST(ExactContinuation, AStateLoadedInAnotherRunContinuesTheStressCartridge) {
  ScratchFolders scratch;
  const std::string game = cartridge("stress.sms");
  const fs::path state = scratch.root / "stress.vs0";
  const fs::path dump = scratch.root / "memory.bin";
  const struct { int saved, more; } cases[] = {{1, 20}, {100, 30}, {173, 25}, {250, 40}, {400, 3}};
  for (const auto& c : cases) {
    const Ending straight =
        runToEnd("--frames " + std::to_string(c.saved + c.more) + " " + game, dump);
    const Outcome saving = runProgram("--frames " + std::to_string(c.saved) + " --save-state " +
                                      quoted(state) + " " + game);
    ASSERT_EQ(saving.status, 0) << saving.output;
    const Ending loaded = runToEnd(
        "--frames " + std::to_string(c.more) + " --load-state " + quoted(state) + " " + game, dump);
    EXPECT_EQ(loaded.hash, straight.hash) << "saved after " << c.saved;
    EXPECT_TRUE(loaded.memory == straight.memory) << "saved after " << c.saved;
  }
}

// A movie recorded from a loaded state, and its replay, both end where one straight run
// with the same input does.
TEST(ExactContinuation, AMovieStartedFromAStateReplaysTheStraightRun) {
  ScratchFolders scratch;
  const fs::path state = scratch.root / "stress.vs0";
  const fs::path movie = scratch.root / "stress.vm0";
  const fs::path dump = scratch.root / "memory.bin";
  const std::string game = cartridge("stress.sms");
  for (const int saved : {100, 173, 311}) {
    // Frames 31..70 after the state are frames saved + 31.. of the straight run.
    const auto holds = [](int from) {
      return "--hold " + std::to_string(from + 31) + "-" + std::to_string(from + 50) +
             ":right,1 --hold " + std::to_string(from + 40) + "-" + std::to_string(from + 70) +
             ":up,pause ";
    };
    const Ending straight =
        runToEnd("--frames " + std::to_string(saved + 90) + " " + holds(saved) + game, dump);
    ASSERT_EQ(runProgram("--frames " + std::to_string(saved) + " --save-state " + quoted(state) +
                         " " + game)
                  .status,
              0);
    const Ending recorded = runToEnd("--frames 90 " + holds(0) + "--load-state " + quoted(state) +
                                         " --record-movie " + quoted(movie) + " " + game,
                                     dump);
    EXPECT_EQ(recorded.hash, straight.hash) << "saved after " << saved;
    EXPECT_TRUE(recorded.memory == straight.memory) << "saved after " << saved;
    const Ending replayed =
        runToEnd("--frames 90 --play-movie " + quoted(movie) + " " + game, dump);
    EXPECT_EQ(replayed.hash, straight.hash) << "saved after " << saved;
    EXPECT_TRUE(replayed.memory == straight.memory) << "saved after " << saved;
  }
}

// The Pause button is an interrupt, not a port read: the movie keeps its presses apart,
// and a replay with no input (or with the same presses held again, which the movie's own
// stand in for) ends on the recorded frame.
TEST(ExactContinuation, PausePressesAreRecordedAndReplayed) {
  ScratchFolders scratch;
  const fs::path movie = scratch.root / "demo.vm0";
  const std::string game = cartridge("demo.sms");
  const std::string holds =
      "--hold 1-1:pause --hold 60-120:right,1 --hold 70-72:pause --hold 90-90:pause "
      "--hold 150-151:pause,down --hold 200-230:up,2";
  const Outcome recorded =
      runProgram("--frames 260 " + holds + " --record-movie " + quoted(movie) + " " + game);
  ASSERT_EQ(recorded.status, 0) << recorded.output;
  // The pauses mattered: the same run without them ends elsewhere.
  const Outcome unpaused = runProgram(
      "--frames 260 --hold 60-120:right,1 --hold 150-151:down --hold 200-230:up,2 " + game);
  EXPECT_NE(summaryHash(unpaused), summaryHash(recorded));

  const Outcome replayed = runProgram("--frames 260 --play-movie " + quoted(movie) + " " + game);
  EXPECT_EQ(summaryHash(replayed), summaryHash(recorded));
  const Outcome heldAgain =
      runProgram("--frames 260 " + holds + " --play-movie " + quoted(movie) + " " + game);
  EXPECT_EQ(summaryHash(heldAgain), summaryHash(recorded));
}

}  // namespace
