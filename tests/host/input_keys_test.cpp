/*
 * Drives the keyboard side of the input code through InputRig, which holds an input state and a
 * machine, and checks how key-downs and key-ups turn into pad bits on ports 0xDC and 0xDD,
 * rapid-fire flags, pause interrupts and host callbacks. With nothing held, portDcValue sits at
 * 0xFF and portDdValue at 0x3F. A held control clears its bit and its release sets the bit again.
 * Player 1 has the six low bits of 0xDC, player 2's Up and Down take the top two bits of 0xDC, and
 * the rest of player 2 is in the low four bits of 0xDD. Each case builds a fresh rig so no key
 * state carries over between rows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "input_test_support.h"

namespace {

// Windows virtual-key codes, used below as command keys bound to pad controls.
constexpr int kF1 = 112;
constexpr int kF5 = 116;
constexpr int kBackspace = 8;

struct PadBitCase {
  int player;
  // Member pointer to the binding that gets the key, so one loop covers every control of both
  // players.
  int32_t PlayerBindings::*binding;
  int code;
  // True when the bit is on 0xDD rather than 0xDC.
  bool portDd;
  int mask;
};

// Each pad control of either player drives its own bit: press clears, release sets.
TEST(InputKeys, EachPadControlDrivesItsBit) {
  const PadBitCase cases[] = {
      {0, &PlayerBindings::upKey, 38, false, 0x01},
      {0, &PlayerBindings::downKey, 40, false, 0x02},
      {0, &PlayerBindings::leftKey, 37, false, 0x04},
      {0, &PlayerBindings::rightKey, 39, false, 0x08},
      {0, &PlayerBindings::button1Key, 'Z', false, 0x10},
      {0, &PlayerBindings::button2Key, 'X', false, 0x20},
      {1, &PlayerBindings::upKey, 'I', false, 0x40},
      {1, &PlayerBindings::downKey, 'K', false, 0x80},
      {1, &PlayerBindings::leftKey, 'J', true, 0x01},
      {1, &PlayerBindings::rightKey, 'L', true, 0x02},
      {1, &PlayerBindings::button1Key, 'N', true, 0x04},
      {1, &PlayerBindings::button2Key, 'M', true, 0x08},
  };
  for (const PadBitCase& c : cases) {
    InputRig rig;
    rig.input.bindings[c.player].*c.binding = c.code;
    rig.down(c.code);
    const int32_t pressedDc = rig.pads().portDcValue;
    const int32_t pressedDd = rig.pads().portDdValue;
    // For player 2's Up at mask 0x40, the press gives 0xFF & ~0x40 = 0xBF on 0xDC, and the other
    // port must stay idle.
    EXPECT_EQ(c.portDd ? pressedDd : pressedDc, (c.portDd ? 0x3F : 0xFF) & ~c.mask)
        << "player " << c.player << " key " << c.code;
    EXPECT_EQ(c.portDd ? pressedDc : pressedDd, c.portDd ? 0xFF : 0x3F);
    rig.up(c.code);
    EXPECT_EQ(rig.pads().portDcValue, 0xFF);
    EXPECT_EQ(rig.pads().portDdValue, 0x3F);
  }
}

struct DuplicateCase {
  const char* what;
  int32_t PlayerBindings::*first;
  int32_t PlayerBindings::*second;
  int32_t expectedDc;  // after the key-down
  // True only where the winning binding is rapid fire 1, which marks the button held without
  // touching the byte.
  bool rapidFire1Held;
};

// Within one player only the first binding in the comparison order acts.
TEST(InputKeys, FirstOfTwoBindingsOfOneKeyWins) {
  // Key 0xDE is bound twice for player 1, and the first binding wins each time. Button 1 beats
  // rapid fire 1 (0xFF & ~0x10 = 0xEF), up beats down (0xFE), right beats button 2 (0xF7), and
  // rapid fire 1 beats pause, so no interrupt fires.
  const DuplicateCase cases[] = {
      {"button 1 and rapid fire 1", &PlayerBindings::button1Key, &PlayerBindings::rapidFire1Key,
       0xEF, false},
      {"up and down", &PlayerBindings::upKey, &PlayerBindings::downKey, 0xFE, false},
      {"right and button 2", &PlayerBindings::rightKey, &PlayerBindings::button2Key, 0xF7, false},
      {"rapid fire 1 and pause", &PlayerBindings::rapidFire1Key, &PlayerBindings::pauseKey, 0xFF,
       true},
  };
  for (const DuplicateCase& c : cases) {
    InputRig rig;
    rig.input.bindings[0].*c.first = 0xDE;
    rig.input.bindings[0].*c.second = 0xDE;
    rig.down(0xDE);
    EXPECT_EQ(rig.pads().portDcValue, c.expectedDc) << c.what;
    EXPECT_EQ(rig.pads().rapidFire1Held[0] != 0, c.rapidFire1Held) << c.what;
    EXPECT_EQ(rig.pauseInterrupts(), 0) << c.what;
    // A held rapid fire 1 toggles a bit on each read, so the steady-read check only applies to the
    // other rows.
    if (c.rapidFire1Held) continue;
    // No rapid fire started behind the winner: port reads keep the byte as the key left it.
    EXPECT_EQ(readPort(*rig.machine, 0xDC), c.expectedDc) << c.what;
    EXPECT_EQ(readPort(*rig.machine, 0xDC), c.expectedDc) << c.what;
  }
}

// Without isGameGear, a key bound to player 2's Up acts (0xFF & ~0x40 = 0xBE) even though player
// 1's default Up is the same key. With isGameGear set, player 2's Up, Left and pause keys all do
// nothing.
TEST(InputKeys, OneKeyActsForBothPlayersOnlyOnMasterSystem) {
  InputRig master;
  master.input.bindings[1].upKey = 38;
  master.down(38);
  EXPECT_EQ(master.pads().portDcValue, 0xBE);
  master.up(38);
  EXPECT_EQ(master.pads().portDcValue, 0xFF);

  InputRig gameGear;
  // These machine flags use -1 for true, as rewindEnabled and running do below.
  gameGear.machine->isGameGear = -1;
  gameGear.input.bindings[1].upKey = 38;
  gameGear.input.bindings[1].leftKey = 'J';
  gameGear.input.bindings[1].pauseKey = 'P';
  gameGear.down(38);
  gameGear.down('J');
  gameGear.down('P');
  EXPECT_EQ(gameGear.pads().portDcValue, 0xFE);
  EXPECT_EQ(gameGear.pads().portDdValue, 0x3F);
  EXPECT_EQ(gameGear.pauseInterrupts(), 0);
}

// Key 13 is player 1's default pause key. Without isGameGear, each key-down, auto-repeats
// included, raises one pause interrupt and leaves the CPU's pc at 0x66; key-ups raise none, and
// ggPort0Value stays 0. With isGameGear, Start is bit 7 of port 0x00, read as 0x00 while held and
// 0x80 once released, and no interrupt is raised.
TEST(InputKeys, PauseKeyInterruptsMasterSystemAndHoldsGameGearStart) {
  InputRig master;
  master.input.bindings[1].pauseKey = 'P';
  for (int repeat = 0; repeat < 3; ++repeat) master.down(13);  // auto-repeat included
  EXPECT_EQ(master.pauseInterrupts(), 3);
  EXPECT_EQ(master.machine->cpu.pc, 0x66);
  master.up(13);
  EXPECT_EQ(master.pauseInterrupts(), 3);
  master.down('P');
  EXPECT_EQ(master.pauseInterrupts(), 4);
  EXPECT_EQ(master.pads().ggPort0Value, 0);

  InputRig gameGear;
  gameGear.machine->isGameGear = -1;
  EXPECT_EQ(readPort(*gameGear.machine, 0x00), 0x00);  // Start reads held until released once
  gameGear.up(13);
  EXPECT_EQ(readPort(*gameGear.machine, 0x00), 0x80);
  gameGear.down(13);
  EXPECT_EQ(readPort(*gameGear.machine, 0x00), 0x00);
  gameGear.up(13);
  EXPECT_EQ(readPort(*gameGear.machine, 0x00), 0x80);
  EXPECT_EQ(gameGear.pauseInterrupts(), 0);
}

// With the movies' hook in place the press goes through it (which records it and then
// interrupts); Game Gear Start stays a port bit.
TEST(InputKeys, PauseKeyGoesThroughTheProgramsHookWhenItHasOne) {
  for (const bool gameGear : {false, true}) {
    InputRig rig;
    rig.machine->isGameGear = gameGear ? -1 : 0;
    int presses = 0;
    rig.input.callbackContext = &presses;
    rig.input.pressPause = [](void* context) { ++*static_cast<int*>(context); };
    rig.down(13);
    rig.down(13);
    // Two key-downs give two calls to pressPause, and no interrupt is counted because this hook
    // only counts calls.
    EXPECT_EQ(presses, gameGear ? 0 : 2);
    EXPECT_EQ(rig.pauseInterrupts(), 0);
  }
}

// Player 1's default rapid-fire keys are 65 and 83. A key-down only sets rapidFire1Held or
// rapidFire2Held and leaves both bytes idle. A key-up clears the flag and sets the button bit.
// From bytes forced to 0, the releases give 0x30 on 0xDC (bits 4 and 5) and 0x0C on 0xDD (bits 2
// and 3).
TEST(InputKeys, RapidFireKeysOnlyMarkHeldAndReleaseTheButton) {
  InputRig rig;
  rig.input.bindings[1].rapidFire1Key = 'U';
  rig.input.bindings[1].rapidFire2Key = 'O';
  for (int code : {65, 83, int('U'), int('O')}) rig.down(code);
  EXPECT_EQ(rig.pads().portDcValue, 0xFF);
  EXPECT_EQ(rig.pads().portDdValue, 0x3F);
  EXPECT_TRUE(rig.pads().rapidFire1Held[0] && rig.pads().rapidFire2Held[0]);
  EXPECT_TRUE(rig.pads().rapidFire1Held[1] && rig.pads().rapidFire2Held[1]);

  // Zeroing both bytes makes the bits set by the key-ups visible.
  rig.pads().portDcValue = 0x00;
  rig.pads().portDdValue = 0x00;
  for (int code : {65, 83, int('U'), int('O')}) rig.up(code);
  EXPECT_EQ(rig.pads().portDcValue, 0x30);
  EXPECT_EQ(rig.pads().portDdValue, 0x0C);
  EXPECT_FALSE(rig.pads().rapidFire1Held[0] || rig.pads().rapidFire2Held[0]);
  EXPECT_FALSE(rig.pads().rapidFire1Held[1] || rig.pads().rapidFire2Held[1]);
}

// In isGameGear mode effectiveType reports a stored type 1 as 0. Key 37 then acts as Left,
// clearing bit 2 (0xFB), and paddlePosition stays at 37.
TEST(InputKeys, GameGearTreatsStoredPaddleAsControlPad) {
  InputRig rig;
  rig.machine->isGameGear = -1;
  rig.input.bindings[0].controllerType = 1;
  rig.pads().paddlePosition[0] = 37;
  EXPECT_EQ(effectiveType(rig.input), 0);
  rig.down(37);
  EXPECT_EQ(rig.pads().paddlePosition[0], 37);
  EXPECT_EQ(rig.pads().portDcValue, 0xFB);
  // Nor does a port read replace the pad bits with the paddle byte.
  EXPECT_EQ(readPort(*rig.machine, 0xDC), 0xFB);
}

// Types 7 and -3 make each of that player's keys do nothing: no pad bit, no rapid-fire flag and no
// pause.
TEST(InputKeys, UnknownControllerTypeIgnoresThatPlayersKeys) {
  InputRig rig;
  rig.input.bindings[0].controllerType = 7;
  rig.input.bindings[1].controllerType = -3;
  rig.input.bindings[1].downKey = 'K';
  for (int code : {38, 37, 90, 65, 13, int('K')}) rig.down(code);
  EXPECT_EQ(rig.pads().portDcValue, 0xFF);
  EXPECT_EQ(rig.pads().rapidFire1Held[0], 0);
  EXPECT_EQ(rig.pauseInterrupts(), 0);
  // The port steps treat it as a control pad: the byte is not replaced by a paddle byte.
  EXPECT_EQ(readPort(*rig.machine, 0xDC), 0xFF);
}

struct RewindCase {
  int code;
  // Shift state passed with the key-down.
  int shift;
  bool rewindEnabled;
  bool running;
  int rewinds;
};

// rewindOneStep is called once per Backspace key-down only when both rewindEnabled and running are
// set. Any shift state (0, 1 or 3) still rewinds, and another key such as 'B' never does.
TEST(InputKeys, BackspaceRewindsOnKeyDownWhateverTheShiftState) {
  const RewindCase cases[] = {
      {kBackspace, 0, true, true, 1},  {kBackspace, 1, true, true, 1},
      {kBackspace, 3, true, true, 1},  {kBackspace, 1, false, true, 0},
      {kBackspace, 0, true, false, 0}, {'B', 0, true, true, 0},
  };
  for (const RewindCase& c : cases) {
    InputRig rig;
    int rewinds = 0;
    rig.input.callbackContext = &rewinds;
    rig.input.rewindOneStep = [](void* context) { ++*static_cast<int*>(context); };
    rig.machine->rewindEnabled = c.rewindEnabled ? -1 : 0;
    rig.machine->running = c.running ? -1 : 0;
    rig.down(c.code, c.shift);
    EXPECT_EQ(rewinds, c.rewinds) << "code " << c.code << " shift " << c.shift;
  }
  InputRig withoutRewind;  // before the rewind feature is wired in
  withoutRewind.machine->rewindEnabled = -1;
  withoutRewind.down(kBackspace, 1);
  // With no rewindOneStep set, the Backspace key-down does nothing: the byte stays idle.
  EXPECT_EQ(withoutRewind.pads().portDcValue, 0xFF);
}

// Records the command part of each key-up and answers whether the key-up goes on.
struct CommandLog {
  std::vector<int> codes;
  std::vector<int> shifts;
  // Code whose command part ends the key-up; -1 lets every key-up go on.
  int stopAt = -1;
};

// Matches runCommandKeyUp: context is callbackContext, and a false return stops the pad part of
// that key-up.
bool logCommand(void* context, int code, int shift) {
  auto& log = *static_cast<CommandLog*>(context);
  log.codes.push_back(code);
  log.shifts.push_back(shift);
  return code != log.stopAt;
}

// F5 is bound to button 1 and F1 to Up. A key-down reaches the pad only, so F5 clears bit 4 (0xEF)
// and logs nothing. The key-up first passes its code and shift state to runCommandKeyUp, and
// releases the bit only when that call returns true.
TEST(InputKeys, CommandKeyBoundToPadControlRunsBothParts) {
  InputRig rig;
  CommandLog log;
  log.stopAt = kF1;
  rig.input.callbackContext = &log;
  rig.input.runCommandKeyUp = logCommand;
  rig.input.bindings[0].button1Key = kF5;
  rig.input.bindings[0].upKey = kF1;

  rig.down(kF5);
  EXPECT_EQ(rig.pads().portDcValue, 0xEF);
  EXPECT_TRUE(log.codes.empty());
  rig.up(kF5, 1);
  EXPECT_EQ(rig.pads().portDcValue, 0xFF);
  EXPECT_EQ(log.codes, std::vector<int>{kF5});
  EXPECT_EQ(log.shifts, std::vector<int>{1});

  // A command part that ends the key-up (F1 loading a game) leaves the pad as it was.
  rig.down(kF1);
  rig.up(kF1);
  EXPECT_EQ(rig.pads().portDcValue, 0xFE);
  EXPECT_EQ(log.codes, (std::vector<int>{kF5, kF1}));
  // Calling handlePadKeyUp directly releases the Up bit that the stopped key-up left cleared.
  handlePadKeyUp(rig.input, kF1, 0);
  EXPECT_EQ(rig.pads().portDcValue, 0xFF);
}

// selectControllerType(input, player, type) stores the type. Choosing the paddle leaves the bytes
// alone. Choosing the control pad sets the player's bits back to idle: all of 0xDC for player 1,
// including player 2's Up and Down bits, and 0xDD for player 2. A player index of 2 changes
// neither player.
TEST(InputKeys, ChoosingControlPadReleasesThePlayersByte) {
  InputRig rig;
  rig.pads().portDcValue = 0x3E;
  rig.pads().portDdValue = 0x30;
  selectControllerType(rig.input, 0, 1);
  EXPECT_EQ(rig.input.bindings[0].controllerType, 1);
  EXPECT_EQ(rig.pads().portDcValue, 0x3E);
  selectControllerType(rig.input, 0, 0);
  EXPECT_EQ(rig.pads().portDcValue, 0xFF);  // player 2's Up and Down too
  EXPECT_EQ(rig.pads().portDdValue, 0x30);
  selectControllerType(rig.input, 1, 0);
  EXPECT_EQ(rig.pads().portDdValue, 0x3F);
  selectControllerType(rig.input, 2, 1);  // no such player
  EXPECT_EQ(rig.input.bindings[1].controllerType, 0);
}

}  // namespace
