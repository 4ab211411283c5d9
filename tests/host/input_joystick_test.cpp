/*
 * Tests pollJoysticks, which reads each player's joystick through the JoystickSource callbacks in
 * the input context. It writes the results into the machine's controller ports, the rapid-fire
 * flags and the pause interrupts. FakeJoysticks is the state behind fakeSource: it returns fixed
 * readings, can report a joystick as absent, and logs update calls and the ids read. The last test
 * drives the SDL-backed source, using SDL virtual joysticks plugged in and out during the test.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "input_test_support.h"

namespace {

// Stands in for the host joysticks: fixed readings, a joystick that fails, a read log.
struct FakeJoysticks {
  JoystickReading reading[2];
  bool present[2] = {true, true};
  int updates = 0;
  std::vector<int> reads;
};

JoystickSource fakeSource(FakeJoysticks& fake) {
  JoystickSource source;
  source.state = &fake;
  source.update = [](void* state) { ++static_cast<FakeJoysticks*>(state)->updates; };
  // Every read is logged, failed ones too. An id outside 0 and 1, or a joystick marked absent,
  // returns false and leaves the reading untouched.
  source.read = [](void* state, int32_t id, JoystickReading& reading) {
    auto& f = *static_cast<FakeJoysticks*>(state);
    f.reads.push_back(id);
    if (id < 0 || id > 1 || !f.present[id]) return false;
    reading = f.reading[id];
    return true;
  };
  return source;
}

struct JoystickRig : InputRig {
  FakeJoysticks fake;
  JoystickRig() {
    input.joysticks = fakeSource(fake);
    // Any nonzero value enables the joystick; the tests use -1.
    input.bindings[0].joystickEnabled = -1;
  }
};

struct AxisCase {
  int32_t x;
  int32_t y;
  int32_t portDc;
};

// Axes run from 0 to 65535 with 32767 as centre, and the port bits go low when pressed. An x of
// 15999 or below clears bit 2 (Left, 0xFB), and 48001 or above clears bit 3 (0xF7). A y of 15999
// or below clears bit 0 (0xFE), and 48001 or above clears bit 1 (0xFD). The values 16000 and 48000
// still count as centred. So {0, 65535} gives 0xFB & 0xFD = 0xF9.
TEST(InputJoystick, StickCountsAsPushedOnlyBeyondTheThresholds) {
  const AxisCase cases[] = {
      {32767, 32767, 0xFF}, {16000, 32767, 0xFF}, {15999, 32767, 0xFB}, {0, 32767, 0xFB},
      {48000, 32767, 0xFF}, {48001, 32767, 0xF7}, {65535, 32767, 0xF7}, {32767, 16000, 0xFF},
      {32767, 15999, 0xFE}, {32767, 48000, 0xFF}, {32767, 48001, 0xFD}, {0, 65535, 0xF9},
      {65535, 0, 0xF6},
  };
  for (const AxisCase& c : cases) {
    JoystickRig rig;
    rig.fake.reading[0] = {c.x, c.y, 0};
    pollJoysticks(rig.input);
    EXPECT_EQ(rig.pads().portDcValue, c.portDc) << "x " << c.x << " y " << c.y;
  }
}

struct ButtonCase {
  uint32_t buttons;
  int32_t portDc;
  bool rapidFire1;
  bool rapidFire2;
  int pauses;
};

// Button n is bit n-1 of the reading. 0x004 (button 3) clears port bit 4 (0xEF), and 0x002 clears
// bit 5 (0xDF). Buttons 11 and 12 (0xC00) are bound to nothing and change nothing.
TEST(InputJoystick, ButtonsFollowTheirMasks) {
  // Settings defaults: button 3 = 1, button 2 = 2, button 4 = rapid 1, button 1 = rapid 2,
  // button 10 = pause.
  const ButtonCase cases[] = {
      {0x000, 0xFF, false, false, 0}, {0x004, 0xEF, false, false, 0},
      {0x002, 0xDF, false, false, 0}, {0x008, 0xFF, true, false, 0},
      {0x001, 0xFF, false, true, 0},  {0x200, 0xFF, false, false, 1},
      {0x00F, 0xCF, true, true, 0},   {0xC00, 0xFF, false, false, 0},
  };
  for (const ButtonCase& c : cases) {
    JoystickRig rig;
    rig.fake.reading[0].buttons = c.buttons;
    pollJoysticks(rig.input);
    EXPECT_EQ(rig.pads().portDcValue, c.portDc) << "buttons 0x" << std::hex << c.buttons;
    EXPECT_EQ(rig.pads().rapidFire1Held[0] != 0, c.rapidFire1) << std::hex << c.buttons;
    EXPECT_EQ(rig.pads().rapidFire2Held[0] != 0, c.rapidFire2) << std::hex << c.buttons;
    EXPECT_EQ(rig.pauseInterrupts(), c.pauses) << std::hex << c.buttons;
  }
}

// A poll rewrites the controls that player 1's joystick covers, so a centred stick releases the
// keyboard's Up and rapid fire. A stick pushed up presses Up again.
TEST(InputJoystick, PollOverridesTheKeyboardForTheSameControls) {
  JoystickRig rig;
  rig.down(38);
  rig.down(65);
  EXPECT_EQ(rig.pads().portDcValue, 0xFE);
  pollJoysticks(rig.input);
  EXPECT_EQ(rig.pads().portDcValue, 0xFF);
  EXPECT_EQ(rig.pads().rapidFire1Held[0], 0);

  rig.down(38);
  rig.fake.reading[0].y = 100;
  pollJoysticks(rig.input);
  EXPECT_EQ(rig.pads().portDcValue, 0xFE);
}

TEST(InputJoystick, PlayersReadTheirOwnJoysticksAndSkipAbsentOnes) {
  JoystickRig rig;
  rig.input.bindings[1].joystickEnabled = -1;
  rig.input.bindings[1].leftKey = 'J';
  rig.fake.present[0] = false;
  rig.fake.reading[0].x = 0;
  rig.fake.reading[1].x = 0;
  rig.down(38);
  pollJoysticks(rig.input);
  EXPECT_EQ(rig.fake.reads, (std::vector<int>{0, 1}));
  // A player whose joystick cannot be read is skipped, so the port keeps what the keyboard set.
  EXPECT_EQ(rig.pads().portDcValue, 0xFE);  // player 1 skipped: keyboard Up still held
  EXPECT_EQ(rig.pads().portDdValue, 0x3E);  // player 2's stick pushed left

  // Plugged in again: picked up at the next poll without anything else happening.
  rig.fake.present[0] = true;
  pollJoysticks(rig.input);
  EXPECT_EQ(rig.pads().portDcValue, 0xFB);
  // The source is updated once per poll, which is how a replugged joystick is found.
  EXPECT_EQ(rig.fake.updates, 2);

  // A stored number that names no joystick is skipped the same way.
  rig.input.bindings[0].joystickId = 7;
  rig.fake.reads.clear();
  pollJoysticks(rig.input);
  EXPECT_EQ(rig.fake.reads, (std::vector<int>{7, 1}));
}

// With no player's joystick enabled, neither update nor read is called. With no source at all the
// poll changes nothing.
TEST(InputJoystick, NothingIsReadWhileNoPlayerUsesAJoystick) {
  JoystickRig rig;
  rig.input.bindings[0].joystickEnabled = 0;
  rig.down(38);
  pollJoysticks(rig.input);
  EXPECT_EQ(rig.fake.updates, 0);
  EXPECT_TRUE(rig.fake.reads.empty());
  EXPECT_EQ(rig.pads().portDcValue, 0xFE);

  InputRig noSource;  // no joystick layer at all
  noSource.input.bindings[0].joystickEnabled = -1;
  pollJoysticks(noSource.input);
  EXPECT_EQ(noSource.pads().portDcValue, 0xFF);
}

TEST(InputJoystick, CommandKeyBoundToPadControlRunsOnEveryTick) {
  JoystickRig rig;
  int f5Commands = 0;
  rig.input.callbackContext = &f5Commands;
  // runCommandKeyUp is called with code 116 and shift 0 on each poll, giving one command per poll:
  // five polls make five commands.
  rig.input.runCommandKeyUp = [](void* context, int code, int shift) {
    if (code == 116 && shift == 0) ++*static_cast<int*>(context);
    return true;
  };
  rig.input.bindings[0].upKey = 116;
  for (int tick = 0; tick < 5; ++tick) pollJoysticks(rig.input);
  EXPECT_EQ(f5Commands, 5);
}

// On a Game Gear, player 2's stick pushed up and pause button 10 must leave the port and the pause
// count untouched.
TEST(InputJoystick, GameGearIgnoresPlayerTwoJoystick) {
  JoystickRig rig;
  rig.machine->isGameGear = -1;
  rig.input.bindings[0].joystickEnabled = 0;
  rig.input.bindings[1].joystickEnabled = -1;
  rig.input.bindings[1].upKey = 'I';
  rig.input.bindings[1].pauseKey = 'P';
  rig.fake.reading[1] = {32767, 0, 0x200};
  pollJoysticks(rig.input);
  EXPECT_EQ(rig.pads().portDcValue, 0xFF);
  EXPECT_EQ(rig.pauseInterrupts(), 0);
}

// SDL's virtual joysticks stand in for devices plugged in and out of the test machine.
TEST(InputJoystick, SdlSourceFollowsDevicesPluggedInAndOut) {
  JoystickSource source = openSdlJoysticks();
  if (!source.read) GTEST_SKIP() << "SDL's joystick part could not start here";
  JoystickReading reading;
  source.update(source.state);
  // Any real joystick would take index 0 and upset the expected readings, so the test is skipped.
  if (SDL_NumJoysticks() > 0) {
    closeSdlJoysticks(source);
    GTEST_SKIP() << "a real joystick is attached";
  }
  EXPECT_FALSE(source.read(source.state, 0, reading));

  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 12, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* device = SDL_JoystickOpen(index);
  ASSERT_NE(device, nullptr);
  // SDL's axis range starts at -32768, and the source adds 32768: -32768 reads as 0 and 32767 as
  // 65535. Button indexes 2 and 11 become bits 0x004 and 0x800.
  SDL_JoystickSetVirtualAxis(device, 0, -32768);
  SDL_JoystickSetVirtualAxis(device, 1, 32767);
  SDL_JoystickSetVirtualButton(device, 2, 1);   // button 3
  SDL_JoystickSetVirtualButton(device, 11, 1);  // button 12
  source.update(source.state);
  ASSERT_TRUE(source.read(source.state, 0, reading));
  EXPECT_EQ(reading.x, 0);
  EXPECT_EQ(reading.y, 65535);
  EXPECT_EQ(reading.buttons, 0x804u);
  EXPECT_FALSE(source.read(source.state, 1, reading));  // only one device

  // Through the poll: -16769 + 32768 = 15999 presses Left, 0 is centred.
  auto machine = createMachine();
  InputContext input(*machine);
  input.joysticks = source;
  input.bindings[0].joystickEnabled = -1;
  SDL_JoystickSetVirtualAxis(device, 0, -16769);
  SDL_JoystickSetVirtualAxis(device, 1, 0);
  SDL_JoystickSetVirtualButton(device, 11, 0);
  pollJoysticks(input);
  // An x of -16769 becomes 15999 and presses Left (0xFB). Button 3 is still held and clears bit 4,
  // giving 0xEB.
  EXPECT_EQ(machine->controllers.portDcValue, 0xFB & ~0x10);

  // Unplugged: skipped from the next poll on, without a word.
  SDL_JoystickClose(device);
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
  source.update(source.state);
  EXPECT_FALSE(source.read(source.state, 0, reading));
  pollJoysticks(input);
  // The unplugged joystick is skipped, so the port keeps 0xEB from the previous poll.
  EXPECT_EQ(machine->controllers.portDcValue, 0xEB);

  // Plugged in again: picked up by the next poll.
  const int again = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 12, 0);
  ASSERT_GE(again, 0);
  // The poll's own update finds the new device. Its axes read centred and no buttons are held, so
  // the port returns to 0xFF.
  pollJoysticks(input);
  EXPECT_EQ(machine->controllers.portDcValue, 0xFF);
  EXPECT_TRUE(source.read(source.state, 0, reading));
  SDL_JoystickDetachVirtual(again);

  closeSdlJoysticks(source);
  // After closing, read is null, which marks the source as unusable.
  EXPECT_EQ(source.read, nullptr);
}

}  // namespace
