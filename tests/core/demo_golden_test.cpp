// The team's demo cartridge run through the headless runner: known pictures
// for scripted inputs, and the cartridge's own claims (size, banks, RAM check).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "core/runner_process.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct GoldenCase {
  const char* name;
  const char* game;
  int frames;
  const char* holds;
  const char* hash;
};

// Recorded from the pictures after checking them by eye.
const GoldenCase kGoldenCases[] = {
    {"sms_title", "demo.sms", 100, "", "1ab202e77ebb136d"},
    {"sms_demo", "demo.sms", 300, "", "ae5309167f869165"},
    {"sms_balls_collide", "demo.sms", 230, "", "30b5ea461cad9af1"},
    {"sms_title_skipped", "demo.sms", 60, "--hold 20-21:2", "ac7dd8327748d625"},
    {"sms_ship_moved", "demo.sms", 360, "--hold 200-280:right,down --hold 281-330:left,1",
     "8c6fceea150dca9d"},
    {"sms_paused", "demo.sms", 400, "--hold 300-302:pause", "a9a11fcedaafa395"},
    {"gg_title", "demo.gg", 100, "", "18eec4f3dfa6bb43"},
    {"gg_demo", "demo.gg", 300, "", "a08cfc80290c20a4"},
    {"gg_balls_collide", "demo.gg", 230, "", "64b1a0589111ca27"},
    {"gg_ship_moved", "demo.gg", 360, "--hold 200-280:right,down --hold 281-330:left,1",
     "b8110438d3d419d3"},
    {"gg_paused", "demo.gg", 400, "--hold 250-252:start --hold 300-302:start", "e96ce051fcd2e61b"},
    // Halberd: the default sms.pal's colours, the whole picture for the Game Gear build in
    // Master System colours, later sprites in front, and Enter as Start on port 00 only.
    {"halberd_sms_title", "demo.sms", 100, "--edition halberd", "14c5df0f05274393"},
    {"halberd_sms_demo", "demo.sms", 300, "--edition halberd", "10436ea8a8bb190d"},
    {"halberd_sms_balls_overlap", "demo.sms", 230, "--edition halberd", "569739159b294222"},
    {"halberd_sms_ship_moved", "demo.sms", 360,
     "--edition halberd --hold 200-280:right,down --hold 281-330:left,1", "60c696f1d9703953"},
    {"halberd_gg_title", "demo.gg", 100, "--edition halberd", "b75c689de00ee92e"},
    {"halberd_gg_demo", "demo.gg", 300, "--edition halberd", "945373dc4290b14b"},
    {"halberd_gg_ship_moved", "demo.gg", 360,
     "--edition halberd --hold 200-280:right,down --hold 281-330:left,1", "56e48ef0ee5c1864"},
    {"halberd_gg_paused", "demo.gg", 400, "--edition halberd --hold 300-302:start",
     "5801c65dd3e5e7c0"},
    // Brannock+: colour levels of 85, one Master System background pass with the left
    // column blanked on both machines, Game Gear colour bytes taken as Master System ones.
    {"brannock_sms_title", "demo.sms", 100, "--edition brannock-plus", "14c5df0f05274393"},
    {"brannock_sms_ship_moved", "demo.sms", 360,
     "--edition brannock-plus --hold 200-280:right,down --hold 281-330:left,1", "d0364b65d5bab02f"},
    {"brannock_gg_demo", "demo.gg", 300, "--edition brannock-plus", "bcafa5febc1bdb4d"},
    {"brannock_gg_ship_moved", "demo.gg", 360,
     "--edition brannock-plus --hold 200-280:right,down --hold 281-330:left,1", "26b4eb740e4e2d1b"},
    // The stress cartridge's chain of about ten zoomed sprites per line: with the limit the
    // entries after the eighth on a line are missing, so the chain's tail shows breaks.
    {"brannock_stress_sprites", "stress.sms", 200, "--edition brannock-plus", "76374ce2ac3895dd"},
    {"brannock_stress_sprites_limited", "stress.sms", 200,
     "--edition brannock-plus --limit-sprites", "5dcb87adbb36747f"},
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class DemoGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(DemoGolden, LastFrameMatchesTheRecordedPicture) {
  const GoldenCase& c = GetParam();
  const std::string hash = runForHash(c.game, c.frames, c.holds);
  if (hash == c.hash) return;
  const fs::path png = failureFolder() / (std::string(c.name) + ".png");
  runRunner("--frames " + std::to_string(c.frames) + " " + c.holds + " --png " + png.string() +
            " " + cartridge(c.game));
  ADD_FAILURE() << c.name << ": hash " << hash << ", expected " << c.hash << "; picture written to "
                << png;
}

INSTANTIATE_TEST_SUITE_P(Scripts, DemoGolden, testing::ValuesIn(kGoldenCases),
                         [](const testing::TestParamInfo<GoldenCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(DemoBehaviour, PausingFreezesThePictureAndResumingCarriesOn) {
  // Forty paused frames put the demo exactly forty frames behind.
  EXPECT_EQ(runForHash("demo.sms", 420, "--hold 300-302:pause --hold 340-342:pause"),
            runForHash("demo.sms", 380, ""));
  EXPECT_EQ(
      runForHash("demo.gg", 420, "--hold 250-252:start --hold 300-302:start --hold 340-342:start"),
      runForHash("demo.gg", 380, "--hold 250-252:start"));
}

TEST(DemoBehaviour, HalberdPausesOnTheFirstEnterAndOnlyWhereTheGameReadsPort00) {
  // Port 00 reads FFh from power-on, so the first press already counts.
  EXPECT_EQ(
      runForHash("demo.gg", 420, "--edition halberd --hold 300-302:start --hold 340-342:start"),
      runForHash("demo.gg", 380, "--edition halberd"));
  // No pause interrupt: the Master System build never looks at port 00.
  EXPECT_EQ(runForHash("demo.sms", 400, "--edition halberd --hold 300-302:start"),
            runForHash("demo.sms", 400, "--edition halberd"));
}

TEST(DemoBehaviour, GameGearStartBeforeAnyReleaseDoesNotPause) {
  // Start reads as held until it has been released once; that first press is not a press.
  EXPECT_EQ(runForHash("demo.gg", 400, "--hold 300-302:start"), runForHash("demo.gg", 400, ""));
  const std::string paused =
      runForHash("demo.gg", 400, "--hold 250-252:start --hold 300-302:start");
  EXPECT_NE(paused, runForHash("demo.gg", 400, ""));
  // A press on the title pauses nothing, but its release still counts.
  EXPECT_EQ(runForHash("demo.gg", 400, "--hold 100-102:start --hold 300-302:start"), paused);
}

TEST(DemoCartridge, ImagesAreBankedWithHeaderAndFarData) {
  for (const char* name : {"demo.sms", "demo.gg"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> image = readFile(cartridge(name));
    ASSERT_GE(image.size(), 64u * 1024);
    EXPECT_EQ(image.size() % (16 * 1024), 0u);
    EXPECT_EQ(std::string(image.begin() + 0x7FF0, image.begin() + 0x7FF8), "TMR SEGA");
    // The tune lives in bank 3, the logo and sign message in bank 5.
    EXPECT_EQ(std::string(image.begin() + 3 * 0x4000, image.begin() + 3 * 0x4000 + 5), "BANK3");
    EXPECT_EQ(std::string(image.begin() + 5 * 0x4000, image.begin() + 5 * 0x4000 + 5), "BANK5");
  }
}

TEST(DemoCartridge, TunePlaysAndPausingSilencesIt) {
  struct Script {
    const char* game;
    const char* holds;  // pauses at the end of frame 300
  };
  for (const Script& s : {Script{"demo.sms", "--hold 300-302:pause"},
                          Script{"demo.gg", "--hold 250-252:start --hold 300-302:start"}}) {
    SCOPED_TRACE(s.game);
    const fs::path wav = failureFolder().parent_path() /
                         ("demo-sound-" + std::to_string(::getpid()) + "-" + s.game + ".wav");
    const RunOutput out = runRunner(std::string("--frames 400 ") + s.holds + " --wav " +
                                    wav.string() + " " + cartridge(s.game));
    ASSERT_EQ(out.status, 0) << out.text;
    const std::vector<uint8_t> file = readFile(wav);
    fs::remove(wav);
    constexpr size_t kHeader = 44, kPerFrame = 882;
    ASSERT_EQ(file.size(), kHeader + 400 * kPerFrame);
    const auto frame = [&](int number) {
      return file.begin() + kHeader + (number - 1) * kPerFrame;
    };
    // Playing: three tones and noise at changing levels give many sample values.
    std::vector<bool> seen(256, false);
    for (auto it = frame(100); it != frame(300); ++it) seen[*it] = true;
    EXPECT_GE(std::count(seen.begin(), seen.end(), true), 8);
    // Paused: every channel attenuated to silence.
    EXPECT_EQ(std::count(frame(305), frame(401), 0), static_cast<long>(96 * kPerFrame));
  }
}

TEST(DemoCartridge, CartridgeRamCheckPassesOnAFreshConsole) {
  for (const char* name : {"demo.sms", "demo.gg"}) {
    SCOPED_TRACE(name);
    const fs::path dump = failureFolder().parent_path() /
                          ("demo-memory-" + std::to_string(::getpid()) + "-" + name + ".bin");
    const RunOutput out =
        runRunner("--frames 30 --dump-memory " + dump.string() + " " + cartridge(name));
    ASSERT_EQ(out.status, 0) << out.text;
    const std::vector<uint8_t> memory = readFile(dump);
    fs::remove(dump);
    ASSERT_EQ(memory.size(), 0x10000u);
    EXPECT_EQ(memory[0xC000], 1) << "sram_result: 1 passed, 2 failed";
    EXPECT_EQ(memory[0xC001], 1) << "boot count kept in cartridge RAM";
  }
}

}  // namespace
