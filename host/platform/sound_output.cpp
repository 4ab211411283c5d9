#include "host/platform/sound_output.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// How quickly the smoothed queue follows the measured one. The device takes sound in blocks,
// so the measured queue jumps by a block at a time; smoothing keeps that out of the pitch.
constexpr double queueSmoothing = 0.1;
// Fraction of a frame's length changed per target's worth of queue away from the target.
constexpr double paceGain = 0.25;
constexpr double mostSqueeze = 0.90;
constexpr double mostStretch = 1.05;
// Device block size in samples: small, so the queue we measure is most of the delay.
constexpr int deviceBlockSamples = 512;

}  // namespace

bool openWaveOut(SoundOutput& sound, std::string* errorText) {
  closeWaveOut(sound);
  // SDL's own SIGINT/SIGTERM handlers would keep Ctrl-C and time-outs from stopping us.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  auto fail = [&](const char* fallback) {
    const char* text = SDL_GetError();
    if (errorText) *errorText = text && *text ? text : fallback;
    return false;
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail("The sound system could not start.");
  sound.audioSubsystemStarted = true;

  SDL_AudioSpec wanted{};
  wanted.freq = soundSampleRate;
  wanted.format = AUDIO_U8;
  wanted.channels = 1;
  wanted.samples = deviceBlockSamples;
  wanted.callback = nullptr;  // queued sound
  SDL_AudioSpec obtained{};
  // No changes allowed: SDL converts to whatever the device really plays.
  sound.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (sound.device == 0) {
    bool result = fail("No sound device could be opened.");
    closeWaveOut(sound);
    return result;
  }
  sound.pacer = SoundPacer{};
  sound.lastSample = 0x80;
  SDL_PauseAudioDevice(sound.device, 0);
  return true;
}

std::string waveOutErrorMessage(const std::string& errorText) {
  std::string heading = "Error initialising WaveOut device.";
  for (char& c : heading) c = char(std::tolower(static_cast<unsigned char>(c)));
  return heading + "\n\n" + errorText;
}

int paceFrameLength(SoundPacer& pacer, int queuedBytes, int count) {
  if (count <= 0) return 0;
  if (pacer.smoothedQueue < 0) pacer.smoothedQueue = queuedBytes;
  pacer.smoothedQueue += (queuedBytes - pacer.smoothedQueue) * queueSmoothing;
  double offTarget = (pacer.smoothedQueue - soundQueueTargetBytes) / soundQueueTargetBytes;
  double ratio = std::clamp(1.0 - paceGain * offTarget, mostSqueeze, mostStretch);
  int length = int(std::lround(count * ratio));
  return std::clamp(length, 0, std::max(0, soundQueueLimitBytes - queuedBytes));
}

int paceLeadIn(SoundPacer& pacer, int queuedBytes, int count) {
  if (queuedBytes > 0 || count <= 0) return 0;
  pacer.smoothedQueue = soundQueueTargetBytes;
  return std::max(0, soundQueueTargetBytes - count);
}

void resampleFrame(const uint8_t* samples, int count, uint8_t previousSample, uint8_t* out,
                   int outCount) {
  if (count <= 0 || outCount <= 0) return;
  // Output i sits at input position (i + 1) * step - 1, with position -1 being the previous
  // frame's last sample, so the last output is exactly the last input.
  double step = double(count) / outCount;
  for (int i = 0; i < outCount; ++i) {
    double position = (i + 1) * step - 1;
    int left = int(std::floor(position));
    double fraction = position - left;
    double a = left < 0 ? previousSample : samples[std::min(left, count - 1)];
    double b = samples[std::clamp(left + 1, 0, count - 1)];
    out[i] = uint8_t(std::lround(a + (b - a) * fraction));
  }
}

void pushFrameSound(SoundOutput& sound, const uint8_t* samples, int count) {
  if (sound.device == 0 || samples == nullptr || count <= 0) return;
  int queued = queuedSoundBytes(sound);
  if (int leadIn = paceLeadIn(sound.pacer, queued, count); leadIn > 0) {
    // The frame's opening level, held: no click going into the frame.
    sound.resampled.assign(size_t(leadIn), samples[0]);
    SDL_QueueAudio(sound.device, sound.resampled.data(), Uint32(leadIn));
    queued += leadIn;
  }
  int length = paceFrameLength(sound.pacer, queued, count);
  if (length > 0) {
    sound.resampled.resize(size_t(length));
    resampleFrame(samples, count, sound.lastSample, sound.resampled.data(), length);
    SDL_QueueAudio(sound.device, sound.resampled.data(), Uint32(length));
  }
  sound.lastSample = samples[count - 1];
}

int queuedSoundBytes(const SoundOutput& sound) {
  return sound.device == 0 ? 0 : int(SDL_GetQueuedAudioSize(sound.device));
}

void closeWaveOut(SoundOutput& sound) {
  if (sound.device != 0) SDL_CloseAudioDevice(sound.device);
  sound.device = 0;
  if (sound.audioSubsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  sound.audioSubsystemStarted = false;
}
