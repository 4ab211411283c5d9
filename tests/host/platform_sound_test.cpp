#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/platform/sound_output.h"

namespace {

// A device simulated frame by frame: it plays `played` samples between two pushes and takes
// them from the queue in whole blocks, as a real device does.
struct SimulatedDevice {
  double played;
  int block = 512;
  double owed = 0;
  int queued = 0;
  int starvedBlocks = 0;  // blocks the device wanted but the queue could not fill

  void advanceOneFrame() {
    owed += played;
    while (owed >= block) {
      owed -= block;
      if (queued < block) ++starvedBlocks;
      queued = std::max(0, queued - block);
    }
  }
};

struct PaceRun {
  int highestQueue = 0;
  int lowestQueueAfterSettling = 1 << 30;
  int largestLengthStepAfterSettling = 0;
  int droppedFrames = 0;
  int starvedBlocks = 0;
};

// lateEvery: every so many frames the emulator is 12 ms late (a menu opened, a busy host),
// starting with the fourth frame, while the device has barely started.
PaceRun runPacer(double playedPerFrame, int frames, int lateEvery = 0) {
  SoundPacer pacer;
  SimulatedDevice device{playedPerFrame};
  PaceRun run;
  int previousLength = -1;
  for (int frame = 0; frame < frames; ++frame) {
    device.queued += paceLeadIn(pacer, device.queued, soundSamplesPerFrame);
    int length = paceFrameLength(pacer, device.queued, soundSamplesPerFrame);
    if (length == 0) ++run.droppedFrames;
    device.queued += length;
    run.highestQueue = std::max(run.highestQueue, device.queued);
    if (frame > 500) {
      run.lowestQueueAfterSettling = std::min(run.lowestQueueAfterSettling, device.queued);
      run.largestLengthStepAfterSettling =
          std::max(run.largestLengthStepAfterSettling, std::abs(length - previousLength));
    }
    previousLength = length;
    bool late = lateEvery > 0 && frame % lateEvery == 3;
    device.played = playedPerFrame + (late ? 44100 * 0.012 : 0);
    device.advanceOneFrame();
  }
  run.starvedBlocks = device.starvedBlocks;
  return run;
}

TEST(SoundPacing, TheQueueSettlesWithoutLagOrGaps) {
  struct Case {
    const char* pace;
    double playedPerFrame;
    int lateEvery;
  };
  // 19 ms frames (the throttle's pace), exact 20 ms frames, a slightly slow machine, and
  // frames that now and then come late, from the first frames on.
  const Case cases[] = {{"19 ms", 44100 * 0.019, 0},
                        {"20 ms", 44100 * 0.020, 0},
                        {"20.5 ms", 44100 * 0.0205, 0},
                        {"19 ms, some late", 44100 * 0.019, 40}};
  for (const Case& c : cases) {
    PaceRun run = runPacer(c.playedPerFrame, 20000, c.lateEvery);
    EXPECT_LE(run.highestQueue, soundQueueLimitBytes) << c.pace;
    // Never runs dry once settled (a gap), never sits at the limit (growing lag).
    EXPECT_GT(run.lowestQueueAfterSettling, 512) << c.pace;
    EXPECT_EQ(run.droppedFrames, 0) << c.pace;
    EXPECT_EQ(run.starvedBlocks, 0) << c.pace;
    // Frame lengths drift by a few samples, not in jumps that would warble the pitch.
    EXPECT_LE(run.largestLengthStepAfterSettling, 12) << c.pace;
  }
}

TEST(SoundPacing, FramesFasterThanTheDeviceNeverOverfillTheQueue) {
  // No throttle: frames arrive far faster than sound plays, or the device is stalled.
  for (double played : {0.0, 100.0, 441.0}) {
    PaceRun run = runPacer(played, 5000);
    EXPECT_LE(run.highestQueue, soundQueueLimitBytes) << played;
    EXPECT_GT(run.droppedFrames, 0) << played;
  }
}

TEST(SoundPacing, ResamplingJoinsFramesWithoutSteps) {
  std::vector<uint8_t> ramp(882);
  for (int i = 0; i < 882; ++i) ramp[i] = uint8_t(i * 255 / 881);

  std::vector<uint8_t> same(882);
  resampleFrame(ramp.data(), 882, 0, same.data(), 882);
  EXPECT_EQ(same, ramp);

  for (int outCount : {794, 838, 881, 883, 926}) {
    std::vector<uint8_t> out(static_cast<size_t>(outCount));
    resampleFrame(ramp.data(), 882, 0, out.data(), outCount);
    EXPECT_EQ(out.back(), ramp.back()) << outCount;
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end())) << outCount;
    for (int i = 1; i < outCount; ++i) EXPECT_LE(out[i] - out[i - 1], 2) << outCount << " " << i;
  }

  // A constant level stays constant across the join with the previous frame.
  std::vector<uint8_t> level(882, 0x90), out(838);
  resampleFrame(level.data(), 882, 0x90, out.data(), 838);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t s) { return s == 0x90; }));
}

TEST(SoundOutputDevice, PushingThousandsOfFramesKeepsTheQueueBounded) {
  SoundOutput sound;
  std::string error;
  ASSERT_TRUE(openWaveOut(sound, &error)) << error;
  std::vector<uint8_t> frame(soundSamplesPerFrame);
  int highest = 0;
  for (int n = 0; n < 5000; ++n) {
    for (int i = 0; i < soundSamplesPerFrame; ++i) frame[i] = uint8_t(0x80 + ((i + n) % 32) - 16);
    pushFrameSound(sound, frame.data(), soundSamplesPerFrame);
    highest = std::max(highest, queuedSoundBytes(sound));
  }
  EXPECT_GT(highest, 0);
  EXPECT_LE(highest, soundQueueLimitBytes);
  closeWaveOut(sound);
  EXPECT_EQ(queuedSoundBytes(sound), 0);
}

TEST(SoundOutputDevice, OpeningAgainClosesTheEarlierDevice) {
  SoundOutput sound;
  std::vector<SDL_AudioDeviceID> opened;
  std::string error;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(openWaveOut(sound, &error)) << error;
    opened.push_back(sound.device);
  }
  EXPECT_EQ(SDL_GetAudioDeviceStatus(sound.device), SDL_AUDIO_PLAYING);
  closeWaveOut(sound);
  EXPECT_EQ(sound.device, 0u);
  for (SDL_AudioDeviceID id : opened) EXPECT_EQ(SDL_GetAudioDeviceStatus(id), SDL_AUDIO_STOPPED);
  // Pushing to a closed output is harmless.
  uint8_t frame[soundSamplesPerFrame] = {};
  pushFrameSound(sound, frame, soundSamplesPerFrame);
  EXPECT_EQ(queuedSoundBytes(sound), 0);
}

TEST(SoundOutputDevice, AFailedOpenGivesTheMessageAndStaysSilent) {
  std::string previous = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SoundOutput sound;
  std::string error;
  EXPECT_FALSE(openWaveOut(sound, &error));
  setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(sound.device, 0u);
  EXPECT_EQ(waveOutErrorMessage(error), "error initialising waveout device.\n\n" + error);
  uint8_t frame[soundSamplesPerFrame] = {};
  pushFrameSound(sound, frame, soundSamplesPerFrame);
  EXPECT_EQ(queuedSoundBytes(sound), 0);
  closeWaveOut(sound);
}

}  // namespace
