/*
 * Tests the headless runner's command-line parsing into RunnerOptions, the built program's exit
 * statuses and messages, the picture, sound and memory files it writes, and hashFrame. Parser
 * tests call parseRunnerArguments directly, where an empty string is success; program tests pass
 * one argument string to runProgram and check the Outcome's status and output text. Tests that
 * write files use a folder under the system temp directory named with the process id and remove it
 * at the end.
 */
#include "host/headless/headless_runner.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "headless_program.h"

namespace {

namespace fs = std::filesystem;

fs::path scratchFolder() {
  const fs::path folder = fs::temp_directory_path() / ("runner-test-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  return folder;
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

TEST(RunnerArguments, AcceptsTheDocumentedForms) {
  RunnerOptions options;
  ASSERT_EQ(parseRunnerArguments({"--frames", "12", "--region", "japan", "--hold", "3-9:right,1",
                                  "--hold", "10-10:pause", "--png", "a.png", "game.sms"},
                                 options),
            "");
  EXPECT_EQ(options.frames, 12);
  EXPECT_EQ(options.region, 0);
  ASSERT_EQ(options.holds.size(), 2u);
  // "3-9:right,1" gives a first and last frame and the listed buttons ORed together; "pause" maps
  // to kButtonStart.
  EXPECT_EQ(options.holds[0].first, 3);
  EXPECT_EQ(options.holds[0].last, 9);
  EXPECT_EQ(options.holds[0].buttons, kButtonRight | kButton1);
  EXPECT_EQ(options.holds[1].buttons, kButtonStart);
  EXPECT_EQ(options.pngPath, "a.png");
  EXPECT_EQ(options.gamePath, "game.sms");
  // The renderer stays unset unless --renderer is given.
  EXPECT_FALSE(options.renderer.has_value());
  RunnerOptions plain;
  ASSERT_EQ(parseRunnerArguments({"--renderer", "plain", "game.sms"}, plain), "");
  EXPECT_EQ(plain.renderer, RendererPath::Plain);
}

// A renderer path this processor or build cannot run, if there is one.
std::optional<RendererPath> missingRendererPath() {
  for (RendererPath path : kRendererPaths)
    if (!rendererPathAvailable(path)) return path;
  return std::nullopt;
}

TEST(RunnerArguments, RejectsMalformedForms) {
  // Rejected: a frame count that is zero, negative or not a number; an option without its value;
  // an unknown region, button or renderer; a hold whose range runs backwards or has no buttons; an
  // unknown option; and two game paths.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--frames", "0", "g.sms"},
      {"--frames", "-3", "g.sms"},
      {"--frames", "ten", "g.sms"},
      {"--frames"},
      {"--region", "europe", "g.sms"},
      {"--hold", "9-3:up", "g.sms"},
      {"--hold", "3-9", "g.sms"},
      {"--hold", "3-9:jump", "g.sms"},
      {"--hold", "3-9:", "g.sms"},
      {"--png"},
      {"--renderer", "g.sms"},
      {"--renderer", "fast", "g.sms"},
      {"--verbose", "g.sms"},
      {"one.sms", "two.sms"},
  };
  for (const auto& arguments : bad) {
    RunnerOptions options;
    std::string joined;
    for (const auto& a : arguments) joined += a + " ";
    EXPECT_NE(parseRunnerArguments(arguments, options), "") << joined;
  }
}

TEST(RunnerProgram, ExitStatusesAndMessages) {
  const fs::path folder = scratchFolder();
  writeFile(folder / "empty.sms", {});
  struct Case {
    std::string arguments;
    int status;
    std::string mustContain;
  };
  // Usage errors exit with 2 and print the usage text; errors about the game file exit with 1 and
  // name the file.
  std::vector<Case> cases = {
      {"", 2, "usage: morvell-headless"},
      {"--frames x game.sms", 2, "usage:"},
      {"--renderer fast game.sms", 2, "--renderer needs plain, sse2 or avx2"},
      {(folder / "missing.sms").string(), 1, "missing.sms: the file does not exist"},
      {folder.string(), 1, "not a regular file"},
      {"--frames 3 " + (folder / "empty.sms").string(), 1, "empty.sms: the file is empty"},
  };
  // This case is added only on machines or builds that lack some renderer path, and its message
  // starts with that path's name.
  if (const auto missing = missingRendererPath()) {
    const std::string name = rendererPathName(*missing);
    cases.push_back({"--renderer " + name + " game.sms", 2, "--renderer " + name + ": "});
  }
  for (const Case& c : cases) {
    const Outcome outcome = runProgram(c.arguments);
    EXPECT_EQ(outcome.status, c.status) << c.arguments << "\n" << outcome.output;
    EXPECT_NE(outcome.output.find(c.mustContain), std::string::npos) << outcome.output;
  }
  fs::remove_all(folder);
}

TEST(RunnerProgram, WritesPictureSoundAndMemory) {
  const fs::path folder = scratchFolder();
  // Turns on tone 0 at full volume, stores 5Ah at C000h and spins.
  // A whole bank, so that nothing of it is taken for a copier header.
  std::vector<uint8_t> image{0x3E, 0x90, 0xD3, 0x7F, 0x3E, 0x5A, 0x32, 0x00, 0xC0, 0x18, 0xFE};
  // Padded to 16384 bytes, a whole bank; the code sits at offset 0 and the rest is zero.
  image.resize(16384);
  writeFile(folder / "tone.sms", image);
  const Outcome outcome = runProgram(
      "--frames 5 --png " + (folder / "f.png").string() + " --wav " + (folder / "s.wav").string() +
      " --dump-memory " + (folder / "m.bin").string() + " " + (folder / "tone.sms").string());
  ASSERT_EQ(outcome.status, 0) << outcome.output;
  // A 44-byte WAV header plus 882 bytes for each of the 5 frames.
  EXPECT_EQ(fs::file_size(folder / "s.wav"), 44u + 5 * 882);
  ASSERT_EQ(fs::file_size(folder / "m.bin"), 65536u);
  std::ifstream memory(folder / "m.bin", std::ios::binary);
  std::vector<char> bytes(65536);
  memory.read(bytes.data(), 65536);
  EXPECT_EQ(static_cast<uint8_t>(bytes[0xC000]), 0x5A);
  // The byte stored at C000h is expected at E000h, 2000h above, as well.
  EXPECT_EQ(static_cast<uint8_t>(bytes[0xE000]), 0x5A);
  std::ifstream png(folder / "f.png", std::ios::binary);
  char signature[8] = {};
  png.read(signature, 8);
  // Bytes 1 to 3 of a PNG file's signature are the letters PNG.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  fs::remove_all(folder);
}

TEST(RunnerHash, DependsOnEveryVisiblePixel) {
  // 49409 pixels are 193 rows of 256 plus one; only the first 192 rows are shown.
  std::vector<uint32_t> pixels(49409, 0);
  const uint64_t blank = hashFrame(pixels.data());
  // Index 256 * 191 + 255 is the last pixel of the last shown row.
  pixels[256 * 191 + 255] = 1;
  EXPECT_NE(hashFrame(pixels.data()), blank);
  pixels[256 * 191 + 255] = 0;
  // Index 49152 is 256 * 192, the first pixel of the spare row.
  pixels[49152] = 0xFFFFFF;  // the spare row is never shown
  EXPECT_EQ(hashFrame(pixels.data()), blank);
}

}  // namespace
