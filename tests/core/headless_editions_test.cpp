// The runner's --edition and --palette: each edition's console rules run headless.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/headless/headless_runner.h"
#include "host/palette/palette_file.h"

namespace {

namespace fs = std::filesystem;

// MORVELL_CARTRIDGE_DIR is a compile-time macro naming the folder that holds the demo cartridges.
std::string demo(const char* name) { return std::string(MORVELL_CARTRIDGE_DIR) + "/" + name; }

// An empty string from parseRunnerArguments means the arguments were accepted. Edition names are
// case-sensitive, and options may come before or after each other. --palette is accepted only with
// halberd, --wav is refused for halberd and brannock-plus, and --limit-sprites is accepted only
// with brannock-plus.
TEST(RunnerEditions, NamesAndTheirOptions) {
  struct Case {
    std::vector<std::string> arguments;
    bool accepted;
    Edition edition;
  };
  const Case cases[] = {
      {{"game.sms"}, true, Edition::Morvell321},
      {{"--edition", "morvell", "game.sms"}, true, Edition::Morvell321},
      {{"--edition", "morvell-3.2.0", "game.sms"}, true, Edition::Morvell320},
      {{"--edition", "brannock-plus", "game.sms"}, true, Edition::BrannockPlus},
      {{"--edition", "halberd", "--palette", "my.pal", "game.sms"}, true, Edition::Halberd},
      {{"--palette", "my.pal", "--edition", "halberd", "game.sms"}, true, Edition::Halberd},
      {{"--edition", "Halberd", "game.sms"}, false, {}},
      {{"--edition", "game.sms"}, false, {}},
      {{"game.sms", "--edition"}, false, {}},
      {{"--palette", "my.pal", "game.sms"}, false, {}},  // Morvell computes its colours
      {{"--edition", "halberd", "--palette"}, false, {}},
      {{"--edition", "halberd", "--wav", "out.wav", "game.sms"}, false, {}},  // no sound chip
      {{"--edition", "brannock-plus", "--wav", "out.wav", "game.sms"}, false, {}},
      {{"--limit-sprites", "--edition", "brannock-plus", "game.sms"}, true, Edition::BrannockPlus},
      {{"--limit-sprites", "game.sms"}, false, {}},  // Morvell has no sprite limit switch
      {{"--edition", "halberd", "--limit-sprites", "game.sms"}, false, {}},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.arguments) joined += a + " ";
    SCOPED_TRACE(joined);
    RunnerOptions options;
    const std::string error = parseRunnerArguments(c.arguments, options);
    EXPECT_EQ(error.empty(), c.accepted) << error;
    if (c.accepted) {
      // The edition is checked only on accepted cases; the rejected ones carry an empty value that
      // is never read.
      EXPECT_EQ(options.edition, c.edition);
    }
  }
}

// Output and error text are captured in string streams; status and error text are passed back only
// when a pointer is given. The frame hash is returned whatever the exit code, so callers that
// expect a failure check `status` rather than the hash.
uint64_t runHash(RunnerOptions options, int* status = nullptr, std::string* errors = nullptr) {
  std::ostringstream out, err;
  RunnerResult result;
  const int code = runHeadless(options, out, err, &result);
  if (status) *status = code;
  if (errors) *errors = err.str();
  return result.frameHash;
}

TEST(RunnerEditions, HalberdTakesItsColoursFromThePaletteFile) {
  const fs::path folder =
      fs::temp_directory_path() / ("runner-palette-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path defaultCopy = folder / "default.pal";
  const fs::path swapped = folder / "swapped.pal";
  std::vector<uint8_t> bytes = defaultPaletteBytes();
  std::ofstream(defaultCopy, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), 192);
  // Swapping the first and third byte of every three-byte entry exchanges red and blue, so the
  // picture, and with it the hash, must change.
  for (size_t k = 0; k < bytes.size(); k += 3) std::swap(bytes[k], bytes[k + 2]);
  std::ofstream(swapped, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 192);

  RunnerOptions options;
  options.edition = Edition::Halberd;
  options.frames = 60;
  options.gamePath = demo("demo.sms");
  const uint64_t builtIn = runHash(options);
  options.palettePath = defaultCopy.string();
  // A copy of the default bytes given as a file must hash the same as the built-in palette.
  EXPECT_EQ(runHash(options), builtIn) << "no --palette means the default sms.pal";
  options.palettePath = swapped.string();
  EXPECT_NE(runHash(options), builtIn);

  int status = 0;
  std::string errors;
  // A palette path that does not exist is expected to give exit status 1 with the file name in the
  // error text.
  options.palettePath = (folder / "absent.pal").string();
  runHash(options, &status, &errors);
  EXPECT_EQ(status, 1);
  EXPECT_NE(errors.find("absent.pal"), std::string::npos) << errors;
  fs::remove_all(folder);
}

TEST(RunnerEditions, EachEditionRunsItsOwnRules) {
  RunnerOptions options;
  // 230 frames is long enough for the demo's balls to overlap, so editions with different
  // collision or sprite rules give different pictures.
  options.frames = 230;  // the demo's balls overlap: collisions and sprite order differ
  options.gamePath = demo("demo.gg");
  const uint64_t morvell = runHash(options);
  options.edition = Edition::Morvell320;
  // Morvell 3.2.0 must give the same picture as 3.2.1 on this demo.
  EXPECT_EQ(runHash(options), morvell);
  options.edition = Edition::BrannockPlus;
  const uint64_t brannock = runHash(options);
  options.edition = Edition::Halberd;
  const uint64_t halberd = runHash(options);
  EXPECT_NE(brannock, morvell);
  EXPECT_NE(halberd, morvell);
  EXPECT_NE(halberd, brannock);
}

TEST(RunnerEditions, StatesAndMoviesTakeEachEditionsOwnLayout) {
  const fs::path folder =
      fs::temp_directory_path() / ("runner-layouts-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  struct Case {
    Edition edition;
    uintmax_t stateBytes;
    uintmax_t movieHeaderBytes;
  };
  // Brannock Plus states and movie headers are each 8 bytes shorter than Morvell's.
  for (const Case c : {Case{Edition::Morvell321, 90618, 139771},
                       Case{Edition::BrannockPlus, 90610, 139763}}) {
    SCOPED_TRACE(editionDescription(c.edition).commandName);
    const std::string state = (folder / "demo.state").string();
    const std::string movie = (folder / "demo.movie").string();
    RunnerOptions options;
    options.edition = c.edition;
    options.gamePath = demo("demo.sms");
    options.frames = 40;
    // Button 1 is held from frame 1 to frame 40, so the saved state differs from a power-on state.
    options.holds = {{1, 40, kButton1}};
    options.saveStatePath = state;
    runHash(options);
    EXPECT_EQ(fs::file_size(state), c.stateBytes);

    // The edition's own state loads, and a movie recorded from it replays to the same frame.
    options.saveStatePath.clear();
    options.loadStatePath = state;
    options.recordMoviePath = movie;
    // Right is held for frames 5 to 30 while recording, so the movie has input to replay.
    options.holds = {{5, 30, kButtonRight}};
    int status = 0;
    std::string errors;
    const uint64_t recorded = runHash(options, &status, &errors);
    ASSERT_EQ(status, 0) << errors;
    EXPECT_GT(fs::file_size(movie), c.movieHeaderBytes);
    // After the header the movie grows in 4-byte steps, so its length past the header must be a
    // multiple of 4.
    EXPECT_EQ((fs::file_size(movie) - c.movieHeaderBytes) % 4, 0u);
    options.loadStatePath.clear();
    options.recordMoviePath.clear();
    options.playMoviePath = movie;
    options.holds.clear();
    // The replay starts without the state file and with no holds, and must still reach the
    // recorded frame.
    EXPECT_EQ(runHash(options, &status, &errors), recorded) << errors;
    EXPECT_EQ(status, 0);
  }
  fs::remove_all(folder);
}

}  // namespace
