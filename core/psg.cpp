#include "core/psg.h"

#include <cmath>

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
  for (int k = 0; k < count; ++k) {
    int32_t sum = 0;
    if (phase2 & 0x10000) sum += psg.amplitude[2];
    phase2 += step2;
    if (phase1 & 0x10000) sum += psg.amplitude[1];
    phase1 += step1;
    if (phase0 & 0x10000) sum += psg.amplitude[0];
    phase0 += step0;
    if (noise & 1) {
      sum += psg.amplitude[3];
      noise ^= psg.noiseFeedback;
    }
    if (phase3 & 0x10000) noise >>= 1;
    phase3 += step3;
    buffer[k] = static_cast<uint8_t>(sum & 0xFF);
  }
  psg.phase = {phase0, phase1, phase2, phase3};
  psg.noiseShift = noise;
}
