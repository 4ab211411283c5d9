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
  double largestTempoChangeAfterSettling = 0;  // frame length against the frame's real time
  int droppedFrames = 0;
  int starvedBlocks = 0;
};

// frameMs: how long each frame lasts in real time, which is also what the device plays
// meanwhile. lateEvery: every so many frames the emulator is 12 ms late (a menu opened, a
// busy host), starting with the fourth frame, while the device has barely started.
PaceRun runPacer(double frameMs, int frames, int lateEvery = 0, double playedPerFrame = -1,
                 int block = 512) {
  SoundPacer pacer;
  SimulatedDevice device{playedPerFrame >= 0 ? playedPerFrame : frameMs * 44.1, block};
  PaceRun run;
  double lastFrameMs = frameMs;
  for (int frame = 0; frame < frames; ++frame) {
    device.queued += paceLeadIn(pacer, device.queued);
    int length = paceFrameSamples(pacer, device.queued, lastFrameMs);
    if (length == 0) ++run.droppedFrames;
    device.queued += length;
    run.highestQueue = std::max(run.highestQueue, device.queued);
    if (frame > 500) {
      run.lowestQueueAfterSettling = std::min(run.lowestQueueAfterSettling, device.queued);
      run.largestTempoChangeAfterSettling = std::max(run.largestTempoChangeAfterSettling,
                                                     std::abs(length / (lastFrameMs * 44.1) - 1));
    }
    bool late = lateEvery > 0 && frame % lateEvery == 3;
    lastFrameMs = frameMs + (late ? 12 : 0);
    if (playedPerFrame < 0) device.played = lastFrameMs * 44.1;
    device.advanceOneFrame();
  }
  run.starvedBlocks = device.starvedBlocks;
  return run;
}

TEST(SoundPacing, TheQueueSettlesWithoutLagOrGaps) {
  struct Case {
    const char* pace;
    double frameMs;
    int lateEvery;
  };
  // 19 ms frames (the throttle's pace), 20 ms frames, the lower speeds' long frames, frames
  // far shorter than a device block (no throttle), and frames that now and then come late.
  const Case cases[] = {{"19 ms", 19, 0},
                        {"20 ms", 20, 0},
                        {"25%: 76 ms", 76, 0},
                        {"3%: 633 ms", 633, 0},
                        {"no throttle: 1 ms", 1, 0},
                        {"19 ms, some late", 19, 40}};
  // A device taking small blocks, and one taking the blocks we ask for.
  for (const int block : {512, soundDeviceBlockSamples}) {
    for (const Case& c : cases) {
      PaceRun run = runPacer(c.frameMs, 3000, c.lateEvery, -1, block);
      const std::string what = std::string(c.pace) + ", blocks of " + std::to_string(block);
      // Bounded: at most the limit, or the target and two frames when frames are long (a
      // late frame is a long one).
      const double longestMs = c.frameMs + (c.lateEvery ? 12 : 0);
      EXPECT_LE(run.highestQueue, std::max(soundQueueLimitBytes,
                                           soundQueueTargetBytes + int(2 * longestMs * 44.1) + 1))
          << what;
      // Never runs dry once settled (a gap), never sits at the limit (growing lag).
      EXPECT_GT(run.lowestQueueAfterSettling, 512) << what;
      EXPECT_EQ(run.droppedFrames, 0) << what;
      EXPECT_EQ(run.starvedBlocks, 0) << what;
      // Each frame makes about as much sound as it lasted: the tempo holds within the nudge.
      // (whole samples only: a short frame's count is rounded by up to one sample).
      EXPECT_LE(run.largestTempoChangeAfterSettling, 0.05 + 1 / (c.frameMs * 44.1)) << what;
    }
  }
}

TEST(SoundPacing, FramesFasterThanTheDeviceNeverOverfillTheQueue) {
  // The device is stalled or plays far less than the frames claim to last.
  for (double played : {0.0, 100.0, 441.0}) {
    PaceRun run = runPacer(19, 5000, 0, played);
    EXPECT_LE(run.highestQueue, soundQueueLimitBytes) << played;
    EXPECT_GT(run.droppedFrames, 0) << played;
  }
}

TEST(SoundOutputDevice, PushingThousandsOfFramesKeepsTheQueueBounded) {
  SoundOutput sound;
  std::string error;
  ASSERT_TRUE(openWaveOut(sound, &error)) << error;
  std::vector<uint8_t> frame;
  int highest = 0;
  for (int n = 0; n < 5000; ++n) {
    frame.resize(size_t(frameSoundLength(sound, 19.0)));
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(0x80 + ((i + n) % 32) - 16);
    queueFrameSound(sound, frame.data(), int(frame.size()));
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
  EXPECT_EQ(frameSoundLength(sound, 19.0), 0);
  queueFrameSound(sound, frame, soundSamplesPerFrame);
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
  EXPECT_EQ(frameSoundLength(sound, 19.0), 0);
  queueFrameSound(sound, frame, soundSamplesPerFrame);
  EXPECT_EQ(queuedSoundBytes(sound), 0);
  closeWaveOut(sound);
}

}  // namespace
