#include "host/platform/sound_output.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

namespace {

// How quickly the smoothed queue follows the measured one. The device takes sound in blocks,
// so the measured queue jumps by a block at a time; smoothing keeps that out of the tempo.
constexpr double queueSmoothing = 0.1;
// Fraction of a frame's sample count changed per target's worth of queue away from the
// target, and the most it may change either way.
constexpr double paceGain = 0.25;
constexpr double mostSqueeze = 0.95;
constexpr double mostStretch = 1.05;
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
  wanted.samples = soundDeviceBlockSamples;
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
  sound.lastFrameMicros = -1;
  sound.pendingLeadIn = 0;
  SDL_PauseAudioDevice(sound.device, 0);
  return true;
}

std::string waveOutErrorMessage(const std::string& errorText) {
  std::string heading = "Error initialising WaveOut device.";
  for (char& c : heading) c = char(std::tolower(static_cast<unsigned char>(c)));
  return heading + "\n\n" + errorText;
}

int paceFrameSamples(SoundPacer& pacer, int queuedBytes, double frameMs) {
  const double frameSamples = std::max(0.0, frameMs) * soundSampleRate / 1000.0;
  if (pacer.smoothedQueue < 0) pacer.smoothedQueue = queuedBytes;
  pacer.smoothedQueue += (queuedBytes - pacer.smoothedQueue) * queueSmoothing;
  const double offTarget = (pacer.smoothedQueue - soundQueueTargetBytes) / soundQueueTargetBytes;
  // Only the number of samples changes, never their rate: a nudge moves the tempo a
  // little, not the pitch.
  const double ratio = std::clamp(1.0 - paceGain * offTarget, mostSqueeze, mostStretch);
  const double wanted = frameSamples * ratio + pacer.owedSamples;
  int length = int(std::floor(wanted));
  pacer.owedSamples = wanted - length;
  // A long frame (a low speed) needs room for itself on top of the target.
  const int limit =
      std::max(soundQueueLimitBytes, soundQueueTargetBytes + int(std::ceil(2 * frameSamples)));
  if (length > limit - queuedBytes) {
    length = std::max(0, limit - queuedBytes);
    pacer.owedSamples = 0;
  }
  return length;
}

int paceLeadIn(SoundPacer& pacer, int queuedBytes) {
  if (queuedBytes > 0) return 0;
  pacer.smoothedQueue = soundQueueTargetBytes;
  return soundQueueTargetBytes;
}

int frameSoundLength(SoundOutput& sound, double pacedMs) {
  if (sound.device == 0) return 0;
  const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  double frameMs = pacedMs;
  if (sound.lastFrameMicros >= 0)
    frameMs = std::clamp((now - sound.lastFrameMicros) / 1000.0, 0.0, 2 * pacedMs);
  sound.lastFrameMicros = now;
  const int queued = queuedSoundBytes(sound);
  sound.pendingLeadIn = paceLeadIn(sound.pacer, queued);
  return paceFrameSamples(sound.pacer, queued + sound.pendingLeadIn, frameMs);
}

void queueFrameSound(SoundOutput& sound, const uint8_t* samples, int count) {
  if (sound.device == 0 || samples == nullptr || count <= 0) return;
  if (sound.pendingLeadIn > 0) {
    // The frame's opening level, held: no click going into the frame.
    sound.leadIn.assign(size_t(sound.pendingLeadIn), samples[0]);
    SDL_QueueAudio(sound.device, sound.leadIn.data(), Uint32(sound.leadIn.size()));
    sound.pendingLeadIn = 0;
  }
  SDL_QueueAudio(sound.device, samples, Uint32(count));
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
