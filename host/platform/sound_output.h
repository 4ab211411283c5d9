#pragma once
#include <SDL_audio.h>

#include <cstdint>
#include <string>
#include <vector>

// The PSG makes 44,100 unsigned 8-bit mono samples a second. Each emulated frame makes as
// many as the frame lasted in real time (about 838 at the throttle's 19 ms, more at lower
// speeds, a few with no throttle), so the pitch stays right and the tempo follows the
// game's speed. A gentle nudge of at most 5% in the count keeps the device's queue near its
// target; queued sound is never replaced, and the queue never holds more than
// soundQueueLimitBytes, or the target and two frames when frames are longer (low speeds).
constexpr int soundSampleRate = 44100;
constexpr int soundSamplesPerFrame = 882;    // one frame at the console's 50 Hz
constexpr int soundQueueTargetBytes = 2205;  // 50 ms
constexpr int soundQueueLimitBytes = 4410;   // 100 ms
// The block the device is asked to take at a time (46 ms). Its thread wakes once a block, and
// a wake-up costs far more than moving the block: 21 a second instead of 43 saves about a
// tenth of a point of a core. Sound then waits about 50 ms in the queue and half a block in
// the device, some 73 ms in all; the queue is at its fullest, half a block above its average,
// when the device takes a block, so a late frame still finds one there.
constexpr int soundDeviceBlockSamples = 2048;

// How many samples frames make, from a smoothed view of the queue.
struct SoundPacer {
  double smoothedQueue = -1;  // negative until the first frame
  double owedSamples = 0;     // the fraction of a sample carried to the next frame
};

struct SoundOutput {
  SDL_AudioDeviceID device = 0;  // 0 while closed
  bool audioSubsystemStarted = false;
  SoundPacer pacer;
  int64_t lastFrameMicros = -1;       // when the previous frame's sound was made; -1 before any
  int pendingLeadIn = 0;              // samples to queue ahead of the next frame (queue ran dry)
  std::vector<uint8_t> frameSamples;  // the current frame's samples, reused frame to frame
  std::vector<uint8_t> leadIn;
};

// Closes an earlier device first, then opens the default device and starts it. On failure
// returns false and sets errorText (never empty); the caller shows waveOutErrorMessage and
// goes on without sound.
bool openWaveOut(SoundOutput& sound, std::string* errorText);
// The message shown when the device cannot be opened: the lower-cased heading, a blank
// line, then the device's error text.
std::string waveOutErrorMessage(const std::string& errorText);

// How many samples the frame that just ended makes. pacedMs is its length as the throttle
// sets it (speed factor x 19 ms; 19 ms with no throttle). The time since the previous frame
// is what counts, but at most two paced frames: a pause or a stall is no sound the game
// owes. Returns 0 while no device is open.
int frameSoundLength(SoundOutput& sound, double pacedMs);
// Queues the frame's samples as they are (after a lead-in holding the first one when the
// queue had run dry). Does nothing while no device is open.
void queueFrameSound(SoundOutput& sound, const uint8_t* samples, int count);
// Bytes waiting in the device's queue (one byte per sample); 0 while closed.
int queuedSoundBytes(const SoundOutput& sound);
void closeWaveOut(SoundOutput& sound);

// The frame's length in samples for frameMs of real time with queuedBytes waiting: nudged by
// at most 5% toward the queue target and cut so the queue holds at most the larger of the
// limit and the target plus two frames (0: the queue is full, the frame makes no sound).
int paceFrameSamples(SoundPacer& pacer, int queuedBytes, double frameMs);
// Samples of lead-in to queue before a frame when the device has run dry (the first frame, or
// after a pause): the queue starts at its target instead of starving block after block while
// it builds up. Resets the pacer then.
int paceLeadIn(SoundPacer& pacer, int queuedBytes);
