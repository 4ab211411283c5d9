// The runner's state and movie options, run as CI runs them: the real program.
#include "feature_test_support.h"
#include "features/machine_snapshot.h"
#include "headless_program.h"

namespace {

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The golden record-and-replay check: a movie recorded with scripted input and replayed with
// none ends on the same frame, on both consoles.
TEST(HeadlessMovies, ARecordedRunReplaysToTheSameFrame) {
  ScratchFolders scratch;
  const struct {
    const char* game;
    const char* holds;
  } runs[] = {
      {"demo.sms", "--hold 60-120:right,1 --hold 130-170:down,left --hold 200-230:up,2"},
      {"demo.gg", "--hold 60-120:right,1 --hold 140-150:start --hold 200-230:up,2"},
  };
  for (const auto& run : runs) {
    const fs::path movie = scratch.root / (std::string(run.game) + ".vm0");
    const std::string game = cartridge(run.game);
    const Outcome recorded = runProgram("--frames 260 " + std::string(run.holds) +
                                        " --record-movie " + quoted(movie) + " " + game);
    ASSERT_EQ(recorded.status, 0) << recorded.output;
    EXPECT_GT(fs::file_size(movie), kMovieHeaderSize) << run.game;
    const Outcome replayed = runProgram("--frames 260 --play-movie " + quoted(movie) + " " + game);
    ASSERT_EQ(replayed.status, 0) << replayed.output;
    EXPECT_EQ(summaryHash(replayed), summaryHash(recorded)) << run.game;
    // The input mattered: without it the demo ends elsewhere.
    const Outcome idle = runProgram("--frames 260 " + game);
    EXPECT_NE(summaryHash(idle), summaryHash(recorded)) << run.game;
  }
}

// A state saved at the end of one run and loaded by the next continues the game: 100 + 100
// frames end where 200 do.
TEST(HeadlessMovies, AStateCarriesARunOnWhereItStopped) {
  ScratchFolders scratch;
  const fs::path state = scratch.root / "demo.vs0";
  const std::string game = cartridge("demo.sms");
  const Outcome whole = runProgram("--frames 200 " + game);
  const Outcome first = runProgram("--frames 100 --save-state " + quoted(state) + " " + game);
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_EQ(fs::file_size(state), kSaveStateSize);
  const Outcome second = runProgram("--frames 100 --load-state " + quoted(state) + " " + game);
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(summaryHash(second), summaryHash(whole));
}

TEST(HeadlessMovies, MissingShortOrUnwritableFilesEndTheRunWithTheirReason) {
  ScratchFolders scratch;
  const std::string game = cartridge("demo.sms");
  const fs::path missing = scratch.root / "missing.vs0";
  Outcome outcome = runProgram("--frames 2 --load-state " + quoted(missing) + " " + game);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.output.find(missing.string()), std::string::npos) << outcome.output;

  const fs::path shortMovie = scratch.root / "short.vm0";
  std::ofstream(shortMovie) << "not a movie";
  outcome = runProgram("--frames 2 --play-movie " + quoted(shortMovie) + " " + game);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.output.find("damaged"), std::string::npos) << outcome.output;

  const fs::path nowhere = scratch.root / "no folder" / "x.vs0";
  outcome = runProgram("--frames 2 --save-state " + quoted(nowhere) + " " + game);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.output.find("No such file or directory"), std::string::npos) << outcome.output;

  outcome = runProgram("--record-movie a --play-movie b " + game);
  EXPECT_EQ(outcome.status, 2);
}

}  // namespace
