#pragma once
#include <SDL_audio.h>

#include <cstdint>
#include <string>
#include <vector>

// One frame of sound is 882 unsigned 8-bit mono samples at 44,100 Hz (20 ms), pushed once
// per emulated frame. The frame loop paces frames at 19 ms, so more sound arrives than the
// device plays; each frame is resampled a little shorter or longer to hold the device's
// queue near a target, so the sound neither lags further and further behind nor breaks up.
// Queued sound is never replaced, and the queue never holds more than soundQueueLimitBytes.
constexpr int soundSampleRate = 44100;
constexpr int soundSamplesPerFrame = 882;
constexpr int soundQueueTargetBytes = 2646;  // 60 ms
constexpr int soundQueueLimitBytes = 4410;   // 100 ms

// How hard a frame is stretched or squeezed, from a smoothed view of the queue.
struct SoundPacer {
  double smoothedQueue = -1;  // negative until the first frame
};

struct SoundOutput {
  SDL_AudioDeviceID device = 0;  // 0 while closed
  bool audioSubsystemStarted = false;
  SoundPacer pacer;
  uint8_t lastSample = 0x80;  // the previous frame's last sample, so frames join smoothly
  std::vector<uint8_t> resampled;
};

// Closes an earlier device first, then opens the default device and starts it. On failure
// returns false and sets errorText (never empty); the caller shows waveOutErrorMessage and
// goes on without sound.
bool openWaveOut(SoundOutput& sound, std::string* errorText);
// The message shown when the device cannot be opened: the lower-cased heading, a blank
// line, then the device's error text.
std::string waveOutErrorMessage(const std::string& errorText);

// Queues one frame of samples (count is normally soundSamplesPerFrame). Does nothing while
// no device is open.
void pushFrameSound(SoundOutput& sound, const uint8_t* samples, int count);
// Bytes waiting in the device's queue (one byte per sample); 0 while closed.
int queuedSoundBytes(const SoundOutput& sound);
void closeWaveOut(SoundOutput& sound);

// How many samples a frame of count samples becomes when queuedBytes are waiting: squeezed
// by up to 10% above the target, stretched by up to 5% below it, and cut so the queue stays
// within the limit (0: drop the frame, the queue is full).
int paceFrameLength(SoundPacer& pacer, int queuedBytes, int count);
// Samples of lead-in to queue before a frame when the device has run dry (the first frame, or
// after a pause): the queue starts at its target instead of starving block after block while
// it builds up. Resets the pacer then.
int paceLeadIn(SoundPacer& pacer, int queuedBytes, int count);
// Linear interpolation of count input samples onto outCount output samples; the first input
// sample is joined to previousSample so a frame boundary makes no step.
void resampleFrame(const uint8_t* samples, int count, uint8_t previousSample, uint8_t* out,
                   int outCount);
