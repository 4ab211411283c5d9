/*
 * Checks what reads of ports 0xDC and 0xDD return, which is where the paddle byte and rapid fire
 * take effect. Both are built at read time from the state the key handlers leave, and each read
 * moves an alternating phase on, so the order and number of reads decide each expected value.
 */
#include <gtest/gtest.h>

#include <vector>

#include "input_test_support.h"

namespace {

// Reads the port count times in a row, so a test can see the alternation.
std::vector<int> readPortTimes(Machine& machine, int port, int count) {
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(readPort(machine, port));
  return values;
}

struct PaddleTurnCase {
  int start;
  int code;
  int presses;
  int end;
};

TEST(InputPorts, PaddleTurnsOneStepPerKeyDownAndStopsAtItsEnds) {
  // Key 37 turns player 1's paddle down and 39 turns it up, one step per key-down, with the key-up
  // doing nothing. The position is clamped to 0..255: 254 with four presses gives 255, and 0 with
  // 255 presses reaches 255.
  const PaddleTurnCase cases[] = {
      {0, 37, 1, 0},     {0, 37, 5, 0},     {1, 37, 3, 0},   {37, 37, 1, 36},
      {255, 39, 1, 255}, {254, 39, 4, 255}, {37, 39, 2, 39}, {0, 39, 255, 255},
  };
  for (const PaddleTurnCase& c : cases) {
    InputRig rig;
    rig.input.bindings[0].controllerType = 1;
    rig.pads().paddlePosition[0] = c.start;
    for (int i = 0; i < c.presses; ++i) rig.down(c.code);
    rig.up(c.code);
    EXPECT_EQ(rig.pads().paddlePosition[0], c.end)
        << "from " << c.start << ", " << c.presses << " x key " << c.code;
  }
}

// Keys 38, 40, 88, 83 and 13 are pad-only controls, so none of them changes the byte, a flag, the
// interrupt count or the position.
TEST(InputPorts, PaddleIgnoresPadOnlyControls) {
  InputRig rig;
  rig.input.bindings[0].controllerType = 1;
  for (int code : {38, 40, 88, 83, 13}) rig.down(code);
  EXPECT_EQ(rig.pads().portDcValue, 0xFF);
  EXPECT_EQ(rig.pads().rapidFire2Held[0], 0);
  EXPECT_EQ(rig.pauseInterrupts(), 0);
  EXPECT_EQ(rig.pads().paddlePosition[0], 0);
}

// A read takes the position with bits 4 and 5 replaced: bit 4 is set while button 1 (key 90) is
// released, and bit 5 is set on every other read. So 0x25 gives 0x05 | 0x10 | 0x20 = 0x35, then
// 0x15, and the phase carries on across the press and the release.
TEST(InputPorts, PaddleByteAlternatesBit5AndCarriesTheButtonInBit4) {
  InputRig rig;
  rig.input.bindings[0].controllerType = 1;
  rig.pads().paddlePosition[0] = 37;  // 25h
  EXPECT_EQ(readPortTimes(*rig.machine, 0xDC, 4), (std::vector<int>{0x35, 0x15, 0x35, 0x15}));
  rig.down(90);
  EXPECT_EQ(readPortTimes(*rig.machine, 0xDC, 3), (std::vector<int>{0x25, 0x05, 0x25}));
  rig.up(90);
  EXPECT_EQ(readPortTimes(*rig.machine, 0xDC, 2), (std::vector<int>{0x15, 0x35}));

  // Bits 6 and 7 are the position's own, so player 2's Up and Down are overwritten.
  rig.pads().paddlePosition[0] = 0xC0;
  rig.input.bindings[1].upKey = 'I';
  rig.down('I');
  EXPECT_EQ(readPort(*rig.machine, 0xDC), 0xD0);
}

// With position 0x40, rapid fire 1 clears bit 4 on the reads where bit 5 is set, giving 0x60 and
// then 0x50.
TEST(InputPorts, PaddleRapidFireAlternatesButtonAfterThePaddleByte) {
  InputRig rig;
  rig.input.bindings[0].controllerType = 1;
  rig.pads().paddlePosition[0] = 0x40;
  rig.down(65);
  rig.down(83);  // rapid fire 2 means nothing to a paddle
  EXPECT_EQ(readPortTimes(*rig.machine, 0xDC, 4), (std::vector<int>{0x60, 0x50, 0x60, 0x50}));
}

// After a key-down the flag alone changes nothing; the reads then clear bit 4 on every other read.
TEST(InputPorts, RapidFireAlternatesPerReadAndStopsOnRelease) {
  InputRig rig;
  rig.down(65);
  EXPECT_EQ(rig.pads().portDcValue, 0xFF);  // nothing changes before the next read
  EXPECT_EQ(readPortTimes(*rig.machine, 0xDC, 4), (std::vector<int>{0xEF, 0xFF, 0xEF, 0xFF}));
  rig.up(65);
  EXPECT_EQ(readPortTimes(*rig.machine, 0xDC, 3), (std::vector<int>{0xFF, 0xFF, 0xFF}));

  // Rapid fire 2 on bit 5, and the phase carries on from where it stopped.
  rig.down(83);
  rig.down(65);
  EXPECT_EQ(readPortTimes(*rig.machine, 0xDC, 3), (std::vector<int>{0xCF, 0xFF, 0xCF}));
  rig.up(83);
  EXPECT_EQ(readPortTimes(*rig.machine, 0xDC, 2), (std::vector<int>{0xFF, 0xEF}));
}

// Player 2's rapid fire 1 toggles bit 2 of 0xDD (0x3F & ~0x04 = 0x3B) and rapid fire 2 toggles bit
// 3 (0x37), while 0xDC is untouched.
TEST(InputPorts, PlayerTwoRapidFireRunsOnPortDd) {
  InputRig rig;
  rig.input.bindings[1].rapidFire1Key = 'U';
  rig.input.bindings[1].rapidFire2Key = 'O';
  rig.down('U');
  EXPECT_EQ(readPortTimes(*rig.machine, 0xDD, 3), (std::vector<int>{0x3B, 0x3F, 0x3B}));
  EXPECT_EQ(readPort(*rig.machine, 0xDC), 0xFF);
  rig.up('U');
  rig.down('O');
  EXPECT_EQ(readPortTimes(*rig.machine, 0xDD, 2), (std::vector<int>{0x37, 0x3F}));
  // A player 2 paddle has no rapid fire 2.
  rig.input.bindings[1].controllerType = 1;
  EXPECT_EQ(readPortTimes(*rig.machine, 0xDD, 2), (std::vector<int>{0x3F, 0x3F}));
}

// With player 2 as a paddle on player 1's keys, key 39 raises paddlePosition[1] from 10 to 11 and
// key 90 sets paddleButtonHeld[1], yet 0xDD stays idle. The same keys also act on player 1's pad,
// giving 0xFF & ~0x08 & ~0x10 = 0xE7 on 0xDC.
TEST(InputPorts, PlayerTwoPaddleIsTrackedButNeverRead) {
  InputRig rig;
  rig.input.bindings[1] = defaultBindings(0);  // the same keys as player 1
  rig.input.bindings[1].controllerType = 1;
  rig.pads().paddlePosition[1] = 10;
  rig.down(39);
  rig.down(90);
  EXPECT_EQ(rig.pads().paddlePosition[1], 11);
  EXPECT_TRUE(rig.pads().paddleButtonHeld[1]);
  EXPECT_EQ(readPort(*rig.machine, 0xDC), 0xE7);  // player 1 pad: Right and button 1
  EXPECT_EQ(readPort(*rig.machine, 0xDD), 0x3F);
  rig.up(90);
  EXPECT_FALSE(rig.pads().paddleButtonHeld[1]);
}

}  // namespace
