#include "core/psg.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct PsgFixture : ::testing::Test {
  Psg psg;
  void SetUp() override { initPsg(psg, kPsgClock, kSampleRate); }
  std::vector<uint8_t> samples(int count) {
    std::vector<uint8_t> out(count);
    generateSamples(psg, out.data(), count);
    return out;
  }
};

TEST_F(PsgFixture, TablesHoldTheirKnownValues) {
  EXPECT_EQ(psg.toneStepTable[0], 329435u);
  EXPECT_EQ(psg.toneStepTable[1], 329435u);
  EXPECT_EQ(psg.toneStepTable[2], 164717u);
  EXPECT_EQ(psg.toneStepTable[1023], 322u);
  EXPECT_EQ(psg.noiseStepTable[0], 10295u);
  EXPECT_EQ(psg.noiseStepTable[1], 5147u);
  EXPECT_EQ(psg.noiseStepTable[2], 2574u);
  const std::array<int32_t, 16> volumes{85, 68, 54, 43, 34, 27, 21, 17, 13, 11, 8, 7, 5, 4, 3, 0};
  EXPECT_EQ(psg.volumeTable, volumes);
}

TEST_F(PsgFixture, LatchAndDataBytes) {
  writePsg(psg, 0x8A);
  writePsg(psg, 0x3F);
  EXPECT_EQ(psg.psgRegisters[0], 0x3FA);
  EXPECT_EQ(psg.step[0], psg.toneStepTable[0x3FA]);
  writePsg(psg, 0x9F);
  EXPECT_EQ(psg.amplitude[0], 0);
  writePsg(psg, 0x90);
  EXPECT_EQ(psg.amplitude[0], 85);
  writePsg(psg, 0x05);  // data after an attenuation latch changes nothing
  EXPECT_EQ(psg.psgRegisters[1], 0);
  EXPECT_EQ(psg.psgRegisters[0], 0x3FA);
}

TEST_F(PsgFixture, NoiseControl) {
  writePsg(psg, 0xE4);
  EXPECT_EQ(psg.noiseShift, 0x4000u);
  EXPECT_EQ(psg.step[3], 10295u);
  EXPECT_EQ(psg.noiseFeedback, 0x12000u);
  writePsg(psg, 0xC5);  // tone 2 period 0x015
  writePsg(psg, 0xE3);  // periodic noise at tone 2's rate
  EXPECT_EQ(psg.noiseFeedback, 0xFFFF8000u);
  EXPECT_EQ(psg.step[3], psg.step[2] >> 1);
  writePsg(psg, 0xC0);
  writePsg(psg, 0x10);  // a later tone 2 change drags the noise rate along
  EXPECT_EQ(psg.psgRegisters[4], 0x100);
  EXPECT_EQ(psg.step[3], psg.toneStepTable[0x100] >> 1);
}

TEST_F(PsgFixture, SampleSumsWrapAtEightBits) {
  for (int32_t latch : {0x90, 0xB0, 0xD0, 0xF0}) writePsg(psg, latch);
  psg.phase = {0x10000, 0x10000, 0x10000, 0};
  EXPECT_EQ(samples(1)[0], 255);
  psg.phase = {0x10000, 0x10000, 0x10000, 0};
  psg.noiseShift = 1;
  EXPECT_EQ(samples(1)[0], 84);  // 340 wraps to its low byte
}

TEST_F(PsgFixture, SilentAfterResetAndToneHasItsPeriod) {
  for (uint8_t s : samples(882)) ASSERT_EQ(s, 0);
  writePsg(psg, 0x80 | 0x0E);
  writePsg(psg, 0x07);  // period 0x7E: 3546893 / (32 * 126) = about 880 Hz
  writePsg(psg, 0x90);
  const std::vector<uint8_t> out = samples(44100);
  int rises = 0;
  for (size_t k = 1; k < out.size(); ++k) rises += out[k - 1] == 0 && out[k] == 85;
  EXPECT_NEAR(rises, 880, 2);
}

TEST_F(PsgFixture, PeriodZeroActsAsPeriodOne) {
  writePsg(psg, 0x80);
  writePsg(psg, 0x00);
  EXPECT_EQ(psg.step[0], 329435u);
}

// The channels sample by sample, as they are defined; generateSamples must agree with it
// whatever the periods, phases and noise register hold.
std::vector<uint8_t> samplesOneByOne(Psg& psg, int count) {
  std::vector<uint8_t> out(count);
  for (int k = 0; k < count; ++k) {
    int32_t sum = 0;
    for (int c = 0; c < 3; ++c) {
      if (psg.phase[c] & 0x10000) sum += psg.amplitude[c];
      psg.phase[c] += psg.step[c];
    }
    if (psg.noiseShift & 1) {
      sum += psg.amplitude[3];
      psg.noiseShift ^= psg.noiseFeedback;
    }
    if (psg.phase[3] & 0x10000) psg.noiseShift >>= 1;
    psg.phase[3] += psg.step[3];
    out[k] = static_cast<uint8_t>(sum & 0xFF);
  }
  return out;
}

TEST_F(PsgFixture, FramesAgreeWithTheChannelsSampleBySample) {
  std::mt19937 random(7);
  const auto next = [&random] { return static_cast<uint32_t>(random()); };
  // Noise rates 0-3 (3: tone 2's rate, from a period of 1 up), both feedbacks, any phase.
  for (int round = 0; round < 400; ++round) {
    for (int w = 0; w < 12; ++w) {
      const uint32_t byte = next() & 0xFF;
      // Short tone-2 periods now and then, so that noise rate 3 steps past 10000h.
      writePsg(psg, static_cast<int32_t>((round % 5 == 0 && w == 11) ? 0xC1 : byte));
    }
    if (round % 3 == 0) psg.phase = {next(), next(), next(), next()};
    if (round % 7 == 0) psg.noiseShift = next();
    Psg copy = psg;
    const int count = std::array{0, 1, 15, 16, 17, 100, 882, 1031}[round % 8];
    const std::vector<uint8_t> want = samplesOneByOne(copy, count);
    ASSERT_EQ(samples(count), want) << "round " << round;
    ASSERT_EQ(psg.phase, copy.phase) << "round " << round;
    ASSERT_EQ(psg.noiseShift, copy.noiseShift) << "round " << round;
  }
}

}  // namespace
