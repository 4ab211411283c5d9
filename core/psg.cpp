#include "core/psg.h"

#include <algorithm>
#include <array>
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

namespace {

// One noise sample as the channel defines it: the level from bit 0, which also feeds back
// into the register, and a shift while bit 16 of the phase is set (shifts says so).
inline uint8_t noiseStep(uint32_t& noise, uint32_t feedback, uint8_t amplitude, bool shifts) {
  uint8_t level = 0;
  if (noise & 1) {
    level = amplitude;
    noise ^= feedback;
  }
  if (shifts) noise >>= 1;
  return level;
}

// FFh in byte n where bit n of the index is set.
constexpr std::array<uint64_t, 256> kBitBytes = [] {
  std::array<uint64_t, 256> bytes{};
  for (uint32_t bits = 0; bits < 256; ++bits)
    for (uint32_t n = 0; n < 8; ++n)
      if (bits & (1u << n)) bytes[bits] |= uint64_t{0xFF} << (8 * n);
  return bytes;
}();

// Eight shifting noise samples at once, for the two feedback values the control register
// sets. Neither reaches below bit 13, so the eight levels are bits 0-7 of the register as it
// stands, and what those bits feed back lands where their carry-less product with the
// feedback, shifted down by eight, puts it. Returns false for any other feedback.
bool eightShifts(uint32_t& noise, uint32_t feedback, uint64_t amplitudes, uint8_t* out) {
  const uint64_t low = noise & 0xFF;
  uint64_t product;
  if (feedback == 0x12000u) {
    product = (low << 13) ^ (low << 16);
  } else if (feedback == 0xFFFF8000u) {
    // low times the seventeen bits 15-31: low times bits 0-16, moved up by 15.
    uint64_t run = low ^ (low << 1);
    run ^= run << 2;
    run ^= run << 4;
    run ^= run << 8;
    product = (run ^ (low << 16)) << 15;
  } else {
    return false;
  }
  const uint64_t levels = kBitBytes[low] & amplitudes;
  std::memcpy(out, &levels, 8);
  noise = (noise >> 8) ^ static_cast<uint32_t>(product >> 8);
  return true;
}

// The noise channel's levels into out[0..count). While bit 16 of the phase is clear the
// register does not move: bit 0 keeps its value (no feedback value holds bit 0), so the
// whole run shows one level and the feedback cancels out in pairs.
void putNoise(Psg& psg, uint8_t* out, int count) {
  uint32_t noise = psg.noiseShift, phase = psg.phase[3];
  const uint32_t step = psg.step[3], feedback = psg.noiseFeedback;
  const auto amplitude = static_cast<uint8_t>(psg.amplitude[3]);
  const uint64_t amplitudes = 0x0101010101010101ull * amplitude;
  int k = 0;
  if (step >= 0x10000 || (feedback & 1)) {
    for (; k < count; ++k) {
      out[k] = noiseStep(noise, feedback, amplitude, phase & 0x10000);
      phase += step;
    }
  }
  while (k < count) {
    // Samples until bit 16 changes: each step carries into it at most once.
    const uint32_t toFlip = 0x10000 - (phase & 0xFFFF);
    const int run = step == 0 ? count - k
                              : static_cast<int>(std::min<uint32_t>(
                                    (toFlip + step - 1) / step, static_cast<uint32_t>(count - k)));
    if (phase & 0x10000) {
      const int end = k + run;
      while (end - k >= 8 && eightShifts(noise, feedback, amplitudes, out + k)) k += 8;
      for (; k < end; ++k) out[k] = noiseStep(noise, feedback, amplitude, true);
    } else {
      const bool set = noise & 1;
      std::memset(out + k, set ? amplitude : 0, static_cast<size_t>(run));
      if (set && (run & 1)) noise ^= feedback;
      k += run;
    }
    phase += static_cast<uint32_t>(run) * step;
  }
  psg.noiseShift = noise;
  psg.phase[3] = phase;
}
}  // namespace

// Sums wrap at eight bits, so the channels add up in bytes: the noise first, then the tones.
void generateSamples(Psg& psg, uint8_t* buffer, int count) {
  putNoise(psg, buffer, count);
  uint32_t phase0 = psg.phase[0], phase1 = psg.phase[1], phase2 = psg.phase[2];
  const uint32_t step0 = psg.step[0], step1 = psg.step[1], step2 = psg.step[2];
  int k = 0;
#if defined(__SSE2__)
  // Each tone channel sixteen samples at a time: a sample depends only on its phase.
  // Shifted left by 15, a phase's bit 16 is its sign, which the saturating packs keep.
  const int whole = count & ~15;
  for (int c = 0; c < 3; ++c) {
    const uint32_t step = psg.step[c];
    __m128i phases = _mm_set_epi32(
        static_cast<int>(psg.phase[c] + 3 * step), static_cast<int>(psg.phase[c] + 2 * step),
        static_cast<int>(psg.phase[c] + step), static_cast<int>(psg.phase[c]));
    const __m128i four = _mm_set1_epi32(static_cast<int>(4 * step));
    const __m128i eight = _mm_set1_epi32(static_cast<int>(8 * step));
    const __m128i sixteen = _mm_set1_epi32(static_cast<int>(16 * step));
    const __m128i amplitude = _mm_set1_epi8(static_cast<char>(psg.amplitude[c]));
    for (int at = 0; at < whole; at += 16) {
      const __m128i second = _mm_add_epi32(phases, four);
      const __m128i low = _mm_packs_epi32(_mm_slli_epi32(phases, 15), _mm_slli_epi32(second, 15));
      const __m128i high = _mm_packs_epi32(_mm_slli_epi32(_mm_add_epi32(phases, eight), 15),
                                           _mm_slli_epi32(_mm_add_epi32(second, eight), 15));
      const __m128i levels =
          _mm_and_si128(_mm_cmplt_epi8(_mm_packs_epi16(low, high), _mm_setzero_si128()), amplitude);
      auto* const to = reinterpret_cast<__m128i*>(buffer + at);
      _mm_storeu_si128(to, _mm_add_epi8(_mm_loadu_si128(to), levels));
      phases = _mm_add_epi32(phases, sixteen);
    }
  }
  k = whole;
  phase0 += static_cast<uint32_t>(k) * step0;
  phase1 += static_cast<uint32_t>(k) * step1;
  phase2 += static_cast<uint32_t>(k) * step2;
#endif
  for (; k < count; ++k) {
    uint32_t sum = buffer[k];
    if (phase2 & 0x10000) sum += static_cast<uint32_t>(psg.amplitude[2]);
    phase2 += step2;
    if (phase1 & 0x10000) sum += static_cast<uint32_t>(psg.amplitude[1]);
    phase1 += step1;
    if (phase0 & 0x10000) sum += static_cast<uint32_t>(psg.amplitude[0]);
    phase0 += step0;
    buffer[k] = static_cast<uint8_t>(sum & 0xFF);
  }
  psg.phase[0] = phase0;
  psg.phase[1] = phase1;
  psg.phase[2] = phase2;
}
