// The stress cartridge through the headless runner: its pictures, its sound and the
// memory it leaves must stay exactly as recorded, whatever the console's fast paths do.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "core/renderer.h"
#include "core/runner_process.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> takeFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file),
                             std::istreambuf_iterator<char>()};
  file.close();
  fs::remove(path);
  return bytes;
}

uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (const uint8_t b : bytes) hash = (hash ^ b) * 0x100000001B3ull;
  return hash;
}

struct StressFrame {
  const char* name;
  int frames;
  const char* hash;
};

// Recorded from the pictures after checking them by eye: the status row's digits, the
// banded scroll and about ten zoomed sprites on every line.
const StressFrame kStressFrames[] = {
    {"frame_60", 60, "68f8f9ab0533bb9d"},
    {"frame_200", 200, "1dc1573d6edfdf35"},
    {"frame_400", 400, "4c687d3dfc666a89"},
};

void PrintTo(const StressFrame& c, std::ostream* os) { *os << c.name; }

class StressGolden : public testing::TestWithParam<StressFrame> {};

TEST_P(StressGolden, LastFrameMatchesTheRecordedPicture) {
  const StressFrame& c = GetParam();
  const std::string hash = runForHash("stress.sms", c.frames, "");
  if (hash == c.hash) return;
  const fs::path png = failureFolder() / ("stress_" + std::string(c.name) + ".png");
  runRunner("--frames " + std::to_string(c.frames) + " --png " + png.string() + " " +
            cartridge("stress.sms"));
  ADD_FAILURE() << c.name << ": hash " << hash << ", expected " << c.hash << "; picture written to "
                << png;
}

// Each renderer path this processor has draws the same picture.
TEST(StressGolden, EveryRendererPathDrawsTheRecordedPicture) {
  const StressFrame& c = kStressFrames[1];
  for (RendererPath path : kRendererPaths) {
    if (!rendererPathAvailable(path)) continue;
    const std::string renderer = std::string("--renderer ") + rendererPathName(path);
    EXPECT_EQ(runForHash("stress.sms", c.frames, "", renderer), c.hash) << renderer;
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, StressGolden, testing::ValuesIn(kStressFrames),
                         [](const testing::TestParamInfo<StressFrame>& info) {
                           return std::string(info.param.name);
                         });

// Every sample and every byte of memory: the busy loop's checksum, the band tables and
// the sprite shadow all depend on exact instruction and interrupt timing.
TEST(StressCartridge, SoundAndMemoryMatchTheRecording) {
  const fs::path scratch = failureFolder().parent_path();
  const std::string tag = std::to_string(::getpid());
  const fs::path wav = scratch / ("stress-sound-" + tag + ".wav");
  const fs::path dump = scratch / ("stress-memory-" + tag + ".bin");
  const RunOutput out = runRunner("--frames 300 --wav " + wav.string() + " --dump-memory " +
                                  dump.string() + " " + cartridge("stress.sms"));
  ASSERT_EQ(out.status, 0) << out.text;
  const std::vector<uint8_t> sound = takeFile(wav);
  const std::vector<uint8_t> memory = takeFile(dump);
  ASSERT_EQ(sound.size(), 44u + 300 * 882);
  ASSERT_EQ(memory.size(), 0x10000u);
  // The tune keeps all four channels sounding: many levels, never a silent frame.
  std::vector<bool> seen(256, false);
  for (size_t i = 44; i < sound.size(); ++i) seen[sound[i]] = true;
  EXPECT_GE(std::count(seen.begin(), seen.end(), true), 16);
  EXPECT_NE(memory[0xC005] | memory[0xC006], 0) << "busy passes of the last frame";
  EXPECT_EQ(memory[0xC00F] & 0x20, 0x20) << "sprites collided";
  EXPECT_EQ(fnv1a(sound), 3241584729863707507ull);
  EXPECT_EQ(fnv1a(memory), 81691869624803024ull);
}

}  // namespace
