#include "core/psg.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Rounds half to even, as the tables are defined.
uint32_t roundToEven(double v) { return static_cast<uint32_t>(std::nearbyint(v)); }

void applyToneTwoRule(Psg& psg, int32_t channel) {
  // Noise rate 3 follows tone 2 at half its frequency.
  if ((psg.psgRegisters[6] & 3) == 3 && channel == 2) psg.step[3] = psg.step[2] >> 1;
}

}  // namespace

void initPsg(Psg& psg, int32_t clock, int32_t sampleRate) {
  const double scale = 65536.0 / sampleRate;
  for (int p = 1; p < 1024; ++p) psg.toneStepTable[p] = roundToEven(clock / (16.0 * p) * scale);
  psg.toneStepTable[0] = psg.toneStepTable[1];
  psg.noiseStepTable[0] = roundToEven(clock / 512.0 * scale);
  psg.noiseStepTable[1] = roundToEven(clock / 1024.0 * scale);
  psg.noiseStepTable[2] = roundToEven(clock / 2048.0 * scale);
  psg.noiseStepTable[3] = 0;
  double level = 255.0 / 3.0;
  for (int n = 0; n < 15; ++n) {
    psg.volumeTable[n] = static_cast<int32_t>(std::nearbyint(level));
    level /= 1.258925412;  // 2 dB per attenuation step
  }
  psg.volumeTable[15] = 0;
  resetPsg(psg);
}

void resetPsg(Psg& psg) {
  psg.latchedRegister = 0;
  psg.latchedChannel = 0;
  psg.noiseShift = 0;
  psg.noiseFeedback = 0;
  psg.phase = {};
  psg.step = {};
  psg.amplitude = {};
}

void writePsg(Psg& psg, int32_t value) {
  value &= 0xFF;
  if (value & 0x80) {
    const int32_t reg = (value >> 4) & 7;
    psg.latchedRegister = reg;
    psg.latchedChannel = reg >> 1;
    psg.psgRegisters[reg] = (psg.psgRegisters[reg] & 0x3F0) | (value & 0x0F);
    if (reg & 1) {
      psg.amplitude[psg.latchedChannel] = psg.volumeTable[value & 0x0F];
      return;
    }
    if (reg == 6) {
      psg.noiseShift = 0x4000;
      psg.noiseStepTable[3] = psg.step[2] >> 1;
      psg.step[3] = psg.noiseStepTable[value & 3];
      psg.noiseFeedback = (value & 0x04) ? 0x12000u : 0xFFFF8000u;
      return;
    }
  } else {
    const int32_t reg = psg.latchedRegister;
    if ((reg & 1) || reg == 6) return;
    psg.psgRegisters[reg] = ((value & 0x3F) << 4) | (psg.psgRegisters[reg] & 0x0F);
  }
  const int32_t reg = psg.latchedRegister;
  psg.step[psg.latchedChannel] = psg.toneStepTable[psg.psgRegisters[reg] & 0x3FF];
  applyToneTwoRule(psg, psg.latchedChannel);
}

void generateSamples(Psg& psg, uint8_t* buffer, int count) {
  uint32_t phase0 = psg.phase[0], phase1 = psg.phase[1], phase2 = psg.phase[2],
           phase3 = psg.phase[3];
  const uint32_t step0 = psg.step[0], step1 = psg.step[1], step2 = psg.step[2], step3 = psg.step[3];
  uint32_t noise = psg.noiseShift;
  // The noise channel's sample k, after which its shift register moves on.
  const auto noiseSample = [&psg, &noise, &phase3, step3]() {
    int32_t level = 0;
    if (noise & 1) {
      level = psg.amplitude[3];
      noise ^= psg.noiseFeedback;
    }
    if (phase3 & 0x10000) noise >>= 1;
    phase3 += step3;
    return level;
  };
  int k = 0;
#if defined(__SSE2__)
  // The tone channels four samples at a time: each sample depends only on its phase.
  const auto phases = [](uint32_t phase, uint32_t step) {
    return _mm_set_epi32(static_cast<int>(phase + 3 * step), static_cast<int>(phase + 2 * step),
                         static_cast<int>(phase + step), static_cast<int>(phase));
  };
  const auto fourSteps = [](uint32_t step) { return _mm_set1_epi32(static_cast<int>(4 * step)); };
  __m128i p0 = phases(phase0, step0), p1 = phases(phase1, step1), p2 = phases(phase2, step2);
  const __m128i s0 = fourSteps(step0), s1 = fourSteps(step1), s2 = fourSteps(step2);
  const __m128i a0 = _mm_set1_epi32(psg.amplitude[0]), a1 = _mm_set1_epi32(psg.amplitude[1]),
                a2 = _mm_set1_epi32(psg.amplitude[2]);
  const __m128i high = _mm_set1_epi32(0x10000);
  const __m128i lowByte = _mm_set1_epi32(0xFF);
  const auto level = [high](__m128i phase, __m128i amplitude) {
    return _mm_and_si128(_mm_cmpeq_epi32(_mm_and_si128(phase, high), high), amplitude);
  };
  for (; k + 4 <= count; k += 4) {
    const int32_t n0 = noiseSample(), n1 = noiseSample(), n2 = noiseSample(), n3 = noiseSample();
    __m128i sum = _mm_set_epi32(n3, n2, n1, n0);
    sum = _mm_add_epi32(sum,
                        _mm_add_epi32(level(p0, a0), _mm_add_epi32(level(p1, a1), level(p2, a2))));
    p0 = _mm_add_epi32(p0, s0);
    p1 = _mm_add_epi32(p1, s1);
    p2 = _mm_add_epi32(p2, s2);
    const __m128i words = _mm_packs_epi32(_mm_and_si128(sum, lowByte), _mm_setzero_si128());
    const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(buffer + k, &bytes, 4);
  }
  phase0 += static_cast<uint32_t>(k) * step0;
  phase1 += static_cast<uint32_t>(k) * step1;
  phase2 += static_cast<uint32_t>(k) * step2;
#endif
  for (; k < count; ++k) {
    int32_t sum = 0;
    if (phase2 & 0x10000) sum += psg.amplitude[2];
    phase2 += step2;
    if (phase1 & 0x10000) sum += psg.amplitude[1];
    phase1 += step1;
    if (phase0 & 0x10000) sum += psg.amplitude[0];
    phase0 += step0;
    sum += noiseSample();
    buffer[k] = static_cast<uint8_t>(sum & 0xFF);
  }
  psg.phase = {phase0, phase1, phase2, phase3};
  psg.noiseShift = noise;
}
