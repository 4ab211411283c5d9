#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/machine.h"
#include "features/feature_files.h"
#include "features/input_movie.h"
#include "host/headless/headless_runner.h"

namespace fs = std::filesystem;

inline std::string cartridge(const char* name) {
  return std::string(MORVELL_CARTRIDGE_DIR "/") + name;
}

// A folder of its own for each test, with the three feature folders in it.
struct ScratchFolders {
  fs::path root;
  FeatureFolders folders;
  ScratchFolders() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() / ("feature-test-" + std::to_string(::getpid()) + "-" +
                                        info->test_suite_name() + "-" + info->name());
    fs::remove_all(root);
    for (const char* name : {"save states", "movie states", "rewinds"}) {
      fs::create_directories(root / name);
    }
    folders.saveStates = (root / "save states").string() + "/";
    folders.movies = (root / "movie states").string() + "/";
    folders.rewinds = (root / "rewinds").string() + "/";
  }
  ~ScratchFolders() { fs::remove_all(root); }
};

inline std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

inline int32_t cellAt(const std::vector<uint8_t>& bytes, size_t offset) {
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[offset]) |
                              static_cast<uint32_t>(bytes[offset + 1]) << 8 |
                              static_cast<uint32_t>(bytes[offset + 2]) << 16 |
                              static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

// A console with a game loaded and reset, run frame by frame with the movie hook in place,
// the way the programs run it.
struct ConsoleRun {
  std::unique_ptr<Machine> machine = createMachine();
  MovieFile movie;
  int framesLeft = 0;
  std::function<void(int frame)> betweenFrames;  // after frame n (from 1), before n + 1
  int frame = 0;
  std::vector<uint64_t> hashes;  // of every frame run
  int playbackEndedAfter = 0;    // the frame at whose end playback ran out

  explicit ConsoleRun(const std::string& game) {
    GameFile file;
    EXPECT_EQ(prepareGame(*machine, game, file), "");
    machine->noThrottle = -1;
    machine->host.context = this;
    machine->host.recordOrReplayPortValue = [](void* context, Machine& m, int32_t& value) {
      recordOrReplayPortValue(m, static_cast<ConsoleRun*>(context)->movie, value);
    };
    machine->host.processEvents = [](void* context, Machine& m) {
      ConsoleRun& run = *static_cast<ConsoleRun*>(context);
      ++run.frame;
      run.hashes.push_back(hashFrame(m.frame.pixels.data()));
      EXPECT_EQ(movieFrameEnd(m, run.movie), "");
      if (run.movie.playbackEnded && closeMoviePlayback(m, run.movie)) {
        run.playbackEndedAfter = run.frame;
      }
      if (--run.framesLeft <= 0) {
        m.running = 0;
        return;
      }
      if (run.betweenFrames) run.betweenFrames(run.frame);
    };
    resetMachine(*machine);
  }
  ~ConsoleRun() {
    if (movie.file) std::fclose(movie.file);
  }

  void run(int frames) {
    framesLeft = frames;
    machine->running = -1;
    runFrameLoop(*machine);
  }
  // Pad 1 as the keyboard would leave it: bits of `held` pressed (active low).
  void holdPad(int32_t held) {
    machine->controllers.portDcValue = (machine->controllers.portDcValue & ~0x3F) | (~held & 0x3F);
  }
};
