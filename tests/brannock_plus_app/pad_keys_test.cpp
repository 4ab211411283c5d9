/*
 * Tests the pad input for Brannock+ on a bare machine with no desktop app. padKeyDown and padKeyUp
 * map key codes through BrannockSettings to bits of the controller port bytes, and
 * pollPadJoysticks reads a joystick through a JoystickSource callback. The bytes are active low,
 * so tests start them at 0xFF and look for bits cleared.
 */
#include "editions/brannock_plus/pad_keys.h"

#include <gtest/gtest.h>

#include "core/machine.h"
#include "editions/brannock_plus/brannock_settings.h"
#include "host/input/input.h"

namespace {

// One control: its label, the key code that drives it, which ControllerState byte holds it as a
// member pointer, and its bit mask.
struct PadCase {
  const char* control;
  int code;
  int32_t ControllerState::*byte;
  int32_t bit;
};

BrannockSettings twoPlayers() {
  BrannockSettings settings;
  // Player 2 gets the letters that the p2 rows below press.
  settings.players[1] = BrannockPlayerSettings{'I', 'K', 'J', 'L', 'Q', 'W', false, 1, 1, 2};
  return settings;
}

TEST(BrannockPadKeys, EachKeyDrivesItsOwnBitOnBothMachines) {
  const BrannockSettings settings = twoPlayers();
  const PadCase cases[] = {
      {"p1 up", 38, &ControllerState::portDcValue, 0x01},
      {"p1 down", 40, &ControllerState::portDcValue, 0x02},
      {"p1 left", 37, &ControllerState::portDcValue, 0x04},
      {"p1 right", 39, &ControllerState::portDcValue, 0x08},
      {"p1 button 1", 90, &ControllerState::portDcValue, 0x10},
      {"p1 button 2", 88, &ControllerState::portDcValue, 0x20},
      {"p2 up", 'I', &ControllerState::portDcValue, 0x40},
      {"p2 down", 'K', &ControllerState::portDcValue, 0x80},
      {"p2 left", 'J', &ControllerState::portDdValue, 0x01},
      {"p2 right", 'L', &ControllerState::portDdValue, 0x02},
      {"p2 button 1", 'Q', &ControllerState::portDdValue, 0x04},
      {"p2 button 2", 'W', &ControllerState::portDdValue, 0x08},
      {"gg start", 67, &ControllerState::ggPort0Value, 0x80},
  };
  for (bool gameGear : {false, true}) {
    auto machine = createMachine(Edition::BrannockPlus);
    machine->isGameGear = gameGear ? -1 : 0;
    ControllerState& pads = machine->controllers;
    for (const PadCase& c : cases) {
      pads.portDcValue = 0xFF;
      pads.portDdValue = 0xFF;
      pads.ggPort0Value = 0xFF;
      padKeyDown(*machine, settings, c.code);
      EXPECT_EQ(pads.*c.byte, 0xFF & ~c.bit) << c.control;
      // All three bytes started at 0xFF, so their AND equals the expected value only if the key
      // cleared its own bit and no other bit in any byte.
      EXPECT_EQ(pads.portDcValue & pads.portDdValue & pads.ggPort0Value, 0xFF & ~c.bit)
          << c.control << ": no other bit moved";
      padKeyUp(*machine, settings, c.code);
      EXPECT_EQ(pads.*c.byte, 0xFF) << c.control;
    }
  }
}

TEST(BrannockPadKeys, UnknownKeysMoveNothingAlthoughUnboundControlsHoldZero) {
  auto machine = createMachine(Edition::BrannockPlus);
  machine->controllers.portDcValue = 0xFF;
  machine->controllers.portDdValue = 0xFF;
  padKeyDown(*machine, BrannockSettings{}, 0);  // player 2's defaults are all 0
  // Neither port moves, so an unbound control holding 0 does not match key code 0.
  EXPECT_EQ(machine->controllers.portDcValue, 0xFF);
  EXPECT_EQ(machine->controllers.portDdValue, 0xFF);
}

TEST(BrannockPadKeys, PauseRaisesTheNmiAtOnceOnBothMachinesWhileAGameRuns) {
  for (bool gameGear : {false, true}) {
    auto machine = createMachine(Edition::BrannockPlus);
    machine->isGameGear = gameGear ? -1 : 0;
    machine->cpu.pc = 0x1234;
    machine->cpu.sp = 0xDFF0;
    // Code 13 is the key this test presses for pause; it does nothing while running is 0.
    padKeyDown(*machine, BrannockSettings{}, 13);
    EXPECT_EQ(machine->cpu.pc, 0x1234) << "no game runs";
    machine->running = -1;
    padKeyDown(*machine, BrannockSettings{}, 13);
    // Once running is -1, the key down jumps pc to 0x66 at once and the return address is pushed,
    // so sp drops by two, 0xDFF0 to 0xDFEE.
    EXPECT_EQ(machine->cpu.pc, 0x66);
    EXPECT_EQ(machine->cpu.sp, 0xDFEE);
    padKeyUp(*machine, BrannockSettings{}, 13);
    EXPECT_EQ(machine->cpu.pc, 0x66) << "the release does nothing";
  }
}

struct FakeJoystick {
  JoystickReading reading;
  bool present = true;
};

JoystickSource sourceOf(FakeJoystick& joystick) {
  JoystickSource source;
  source.state = &joystick;
  // Only joystick id 0 answers; any other id, or an absent joystick, gives no reading.
  source.read = [](void* state, int32_t id, JoystickReading& reading) {
    auto& fake = *static_cast<FakeJoystick*>(state);
    if (!fake.present || id != 0) return false;
    reading = fake.reading;
    return true;
  };
  return source;
}

TEST(BrannockPadKeys, JoystickStandsForThePlayersKeysAtTheThresholds) {
  auto machine = createMachine(Edition::BrannockPlus);
  machine->running = -1;
  BrannockSettings settings;
  settings.players[0].useGamepad = true;
  FakeJoystick joystick;
  ControllerState& pads = machine->controllers;
  pads.portDcValue = 0xFF;
  pads.ggPort0Value = 0xFF;
  joystick.reading = {15999, 48000, 0x1 | 0x4};  // left, button 1, Start
  pollPadJoysticks(*machine, settings, sourceOf(joystick));
  // 15999 lies just below the threshold and counts as left, while 48000 is not yet down; Start
  // clears bit 0x80 of the Game Gear port, leaving 0x7F.
  EXPECT_EQ(pads.portDcValue, 0xFF & ~0x04 & ~0x10);
  EXPECT_EQ(pads.ggPort0Value, 0x7F);
  joystick.reading = {16000, 48001, 0x2};  // centred across, down, button 2
  pollPadJoysticks(*machine, settings, sourceOf(joystick));
  // 16000 counts as centred and 48001 as down, so a step of one flips each direction; Start
  // released sets 0x80 again.
  EXPECT_EQ(pads.portDcValue, 0xFF & ~0x02 & ~0x20);
  EXPECT_EQ(pads.ggPort0Value, 0xFF);
  // An absent joystick leaves the pads as they are.
  joystick.present = false;
  pollPadJoysticks(*machine, settings, sourceOf(joystick));
  EXPECT_EQ(pads.portDcValue, 0xFF & ~0x02 & ~0x20);
  joystick.present = true;
  joystick.reading = {32767, 32767, 0x8};  // the Pause mask
  machine->cpu.pc = 0x200;
  pollPadJoysticks(*machine, settings, sourceOf(joystick));
  // Pause from the joystick jumps pc to 0x66 as the key does, with both axes centred.
  EXPECT_EQ(machine->cpu.pc, 0x66);
}

}  // namespace
