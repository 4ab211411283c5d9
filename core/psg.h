#pragma once
#include <array>
#include <cstdint>

// Three square-wave tone channels and a noise channel, made one frame at a time from
// the register state at the frame's end.
struct Psg {
  std::array<int32_t, 8> psgRegisters{};  // tone periods (10 bits) and attenuations / noise control
  int32_t latchedRegister = 0;
  int32_t latchedChannel = 0;
  std::array<uint32_t, 4> phase{};  // 16.16 accumulators; output high while bit 16 is set
  std::array<uint32_t, 4> step{};
  std::array<int32_t, 4> amplitude{};
  uint32_t noiseShift = 0;
  uint32_t noiseFeedback = 0;
  std::array<uint32_t, 1024> toneStepTable{};
  std::array<uint32_t, 4> noiseStepTable{};
  std::array<int32_t, 16> volumeTable{};
};

constexpr int32_t kPsgClock = 3546893;
constexpr int32_t kSampleRate = 44100;
constexpr int kSamplesPerFrame = 882;

void initPsg(Psg& psg, int32_t clock, int32_t sampleRate);
void resetPsg(Psg& psg);
void writePsg(Psg& psg, int32_t value);
void generateSamples(Psg& psg, uint8_t* buffer, int count);
