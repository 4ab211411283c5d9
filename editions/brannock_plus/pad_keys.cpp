/*
 * Turns host key codes and joystick readings into the console's active-low controller bytes in
 * machine.controllers. controlOf finds which control a code is bound to for a player; press then
 * clears or sets that control's bit or, for Pause, sends the press on. pollPadJoysticks converts
 * each gamepad's state into its player's bound key codes and feeds them down the same path, so a
 * stick acts exactly as those keys do.
 */
#include "editions/brannock_plus/pad_keys.h"

#include "core/frame_loop.h"
#include "core/machine.h"
#include "editions/brannock_plus/brannock_settings.h"
#include "features/input_movie.h"
#include "host/input/input.h"

namespace {

// In the order of the port bits player 1 drives.
enum class Control { Up, Down, Left, Right, Button1, Button2, GgStart, Pause, None };

// Checks run in a fixed order, so when one code is bound twice the first wins: with up and button
// 1 both on 90, code 90 is Up only.
Control controlOf(const BrannockSettings& settings, int player, int code) {
  if (code <= 0) return Control::None;  // unknown keys report 0, which unbound controls hold
  const BrannockPlayerSettings& pad = settings.players[player];
  if (code == pad.upKey) return Control::Up;
  if (code == pad.downKey) return Control::Down;
  if (code == pad.leftKey) return Control::Left;
  if (code == pad.rightKey) return Control::Right;
  if (code == pad.button1Key) return Control::Button1;
  if (code == pad.button2Key) return Control::Button2;
  if (player == 0 && code == settings.ggStartKey) return Control::GgStart;
  if (player == 0 && code == settings.pauseKey) return Control::Pause;
  return Control::None;
}

// Pressed clears and released sets: 0xFF with bit 0x10 pressed becomes 0xEF.
void setBit(int32_t& byte, int32_t bit, bool pressed) { byte = pressed ? byte & ~bit : byte | bit; }

void press(Machine& machine, MovieFile* movie, int player, Control control, bool down) {
  ControllerState& pads = machine.controllers;
  // The enum position, from Up at 0 to Button2 at 5.
  const int index = static_cast<int>(control);
  switch (control) {
    case Control::None: return;
    case Control::GgStart: setBit(pads.ggPort0Value, 0x80, down); return;
    case Control::Pause:
      // Key-ups, and presses with no game running, do nothing.
      if (!down || !machine.running) return;
      // Through the movie, which records the press or, while one plays, keeps it.
      if (movie) {
        pressPauseButton(machine, *movie);
      } else {
        deliverPauseNmi(machine);
      }
      return;
    default: break;
  }
  if (player == 0) {
    setBit(pads.portDcValue, 1 << index, down);
  } else if (control == Control::Up || control == Control::Down) {
    // Player 2's Up (0) lands on bit 6, 0x40, and Down (1) on bit 7.
    setBit(pads.portDcValue, 1 << (index + 6), down);
  } else {
    // Left (2) lands on bit 0 of port DD, Right on bit 1, Button1 on bit 2 and Button2 on bit 3.
    setBit(pads.portDdValue, 1 << (index - 2), down);
  }
}

void key(Machine& machine, const BrannockSettings& settings, MovieFile* movie, int code,
         bool down) {
  // Both players are tried, so a code bound for both acts on both.
  for (int player = 0; player < 2; ++player) {
    press(machine, movie, player, controlOf(settings, player, code), down);
  }
}

}  // namespace

void padKeyDown(Machine& machine, const BrannockSettings& settings, int code, MovieFile* movie) {
  key(machine, settings, movie, code, true);
}

void padKeyUp(Machine& machine, const BrannockSettings& settings, int code) {
  key(machine, settings, nullptr, code, false);
}

void pollPadJoysticks(Machine& machine, const BrannockSettings& settings,
                      const JoystickSource& source, MovieFile* movie) {
  if (!settings.players[0].useGamepad && !settings.players[1].useGamepad) return;
  if (!source.read) return;
  if (source.update) source.update(source.state);
  for (int player = 0; player < 2; ++player) {
    const BrannockPlayerSettings& pad = settings.players[player];
    if (!pad.useGamepad) continue;
    JoystickReading reading;
    if (!source.read(source.state, pad.whichGamepad, reading)) continue;  // absent: skipped
    const auto held = [&reading](int32_t mask) { return (reading.buttons & uint32_t(mask)) != 0; };
    const bool first = player == 0;
    // The stick counts as pushed at 15999 or below and at 48001 or above, so a centred 32768
    // reports both directions up. Player 2's Start and Pause entries carry code 0, which controlOf
    // ignores.
    const struct {
      int32_t code;
      bool down;
    } controls[] = {{pad.leftKey, reading.x <= 15999},
                    {pad.rightKey, reading.x >= 48001},
                    {pad.upKey, reading.y <= 15999},
                    {pad.downKey, reading.y >= 48001},
                    {pad.button1Key, held(pad.j1Mask)},
                    {pad.button2Key, held(pad.j2Mask)},
                    {first ? settings.ggStartKey : 0, first && held(settings.jggStartMask)},
                    {first ? settings.pauseKey : 0, first && held(settings.pauseMask)}};
    // Every control is sent each tick, held or not, so letting go of the stick sets its bits again
    // on the next tick.
    for (const auto& control : controls) key(machine, settings, movie, control.code, control.down);
  }
}
