/*
 * Turns virtual-key codes and joystick readings into the active-low controller port bytes of the
 * emulated machine. Key events enter through handleKeyDown and handleKeyUp and are routed by each
 * player's controller type to the pad or paddle handlers, which clear (press) or set (release)
 * bits in portDcValue and portDdValue, or update paddle and rapid-fire state. pollJoysticks feeds
 * axes and buttons through the same key path using the bound key codes. portAInputSteps and
 * portBInputSteps then advance the paddle toggle and the rapid-fire phases on each call. On a Game
 * Gear only player 1 is handled, and always as a pad.
 */
#include "core/frame_loop.h"
#include "core/machine.h"
#include "host/input/input.h"

namespace {

// The code virtualKeyFromQtKey gives Backspace.
constexpr int kBackspace = 8;

// Where each pad control of a player sits in the active-low port bytes.
struct PadBit {
  // A pointer to member choosing which of the two port bytes holds the control.
  int32_t ControllerState::*port;
  int32_t mask;
};

struct PadLayout {
  PadBit up, down, left, right, button1, button2;
};

// Player 1's six controls fill bits 0-5 of port DC; player 2's up and down take DC bits 6-7 and
// the other four DD bits 0-3.
constexpr PadLayout kPadLayout[2] = {
    {{&ControllerState::portDcValue, 0x01},
     {&ControllerState::portDcValue, 0x02},
     {&ControllerState::portDcValue, 0x04},
     {&ControllerState::portDcValue, 0x08},
     {&ControllerState::portDcValue, 0x10},
     {&ControllerState::portDcValue, 0x20}},
    {{&ControllerState::portDcValue, 0x40},
     {&ControllerState::portDcValue, 0x80},
     {&ControllerState::portDdValue, 0x01},
     {&ControllerState::portDdValue, 0x02},
     {&ControllerState::portDdValue, 0x04},
     {&ControllerState::portDdValue, 0x08}},
};

// Active low: a press clears the bit and a release sets it.
void press(ControllerState& state, PadBit bit) { state.*bit.port &= ~bit.mask; }
void release(ControllerState& state, PadBit bit) { state.*bit.port |= bit.mask; }

// The nine pad bindings in the order the key handlers compare them; the first match acts.
enum class PadControl { None, Up, Down, Left, Right, Button1, Button2, Rapid1, Rapid2, Pause };

// When one code is bound to several controls, only the first in this order acts: a key bound to
// both up and pause only moves up.
PadControl padControlFor(const PlayerBindings& b, int code) {
  if (code == b.upKey) return PadControl::Up;
  if (code == b.downKey) return PadControl::Down;
  if (code == b.leftKey) return PadControl::Left;
  if (code == b.rightKey) return PadControl::Right;
  if (code == b.button1Key) return PadControl::Button1;
  if (code == b.button2Key) return PadControl::Button2;
  if (code == b.rapidFire1Key) return PadControl::Rapid1;
  if (code == b.rapidFire2Key) return PadControl::Rapid2;
  if (code == b.pauseKey) return PadControl::Pause;
  return PadControl::None;
}

// The paddle knows four bindings, compared in this order.
PadControl paddleControlFor(const PlayerBindings& b, int code) {
  if (code == b.button1Key) return PadControl::Button1;
  if (code == b.rapidFire1Key) return PadControl::Rapid1;
  if (code == b.leftKey) return PadControl::Left;
  if (code == b.rightKey) return PadControl::Right;
  return PadControl::None;
}

// None, Rapid1, Rapid2 and Pause all fall to button2; the callers handle those cases first and
// pass only the six direct controls.
PadBit padBit(int player, PadControl control) {
  const PadLayout& layout = kPadLayout[player];
  switch (control) {
    case PadControl::Up: return layout.up;
    case PadControl::Down: return layout.down;
    case PadControl::Left: return layout.left;
    case PadControl::Right: return layout.right;
    case PadControl::Button1: return layout.button1;
    default: return layout.button2;
  }
}

void padKeyDown(InputContext& input, int player, int code) {
  Machine& machine = input.machine;
  ControllerState& state = machine.controllers;
  const PadControl control = padControlFor(input.bindings[player], code);
  switch (control) {
    case PadControl::None: return;
    // Rapid fire only marks the button as held; the rapid-fire steps toggle the port bit later.
    case PadControl::Rapid1: state.rapidFire1Held[player] = -1; return;
    case PadControl::Rapid2: state.rapidFire2Held[player] = -1; return;
    case PadControl::Pause:
      // On a Game Gear player 1's pause clears bit 7 of ggPort0Value until key-up; elsewhere the
      // host's pressPause callback, when set, is used instead of delivering the NMI directly.
      if (player == 0 && machine.isGameGear) {
        state.ggPort0Value &= ~0x80;
      } else if (input.pressPause) {
        input.pressPause(input.callbackContext);
      } else {
        deliverPauseNmi(machine);
      }
      return;
    default: press(state, padBit(player, control)); return;
  }
}

void padKeyUp(InputContext& input, int player, int code) {
  Machine& machine = input.machine;
  ControllerState& state = machine.controllers;
  const PadControl control = padControlFor(input.bindings[player], code);
  switch (control) {
    case PadControl::None: return;
    case PadControl::Rapid1:
      state.rapidFire1Held[player] = 0;
      // Forcing the bit up on release keeps a phase that left the button pressed from sticking.
      release(state, kPadLayout[player].button1);
      return;
    case PadControl::Rapid2:
      state.rapidFire2Held[player] = 0;
      release(state, kPadLayout[player].button2);
      return;
    case PadControl::Pause:
      // The Master System's pause acts on the press only.
      if (player == 0 && machine.isGameGear) state.ggPort0Value |= 0x80;
      return;
    default: release(state, padBit(player, control)); return;
  }
}

void paddleKeyDown(InputContext& input, int player, int code) {
  ControllerState& state = input.machine.controllers;
  switch (paddleControlFor(input.bindings[player], code)) {
    // Held as -1 or 0; paddlePortStep copies it into bit 4.
    case PadControl::Button1: state.paddleButtonHeld[player] = -1; break;
    case PadControl::Rapid1: state.rapidFire1Held[player] = -1; break;
    case PadControl::Left:
      // Each key-down moves the paddle by one step, clamped to 0..255: at 0, Left does nothing.
      if (state.paddlePosition[player] > 0) state.paddlePosition[player] -= 1;
      break;
    case PadControl::Right:
      if (state.paddlePosition[player] < 255) state.paddlePosition[player] += 1;
      break;
    default: break;
  }
}

void paddleKeyUp(InputContext& input, int player, int code) {
  ControllerState& state = input.machine.controllers;
  switch (paddleControlFor(input.bindings[player], code)) {
    case PadControl::Button1: state.paddleButtonHeld[player] = 0; break;
    case PadControl::Rapid1:
      state.rapidFire1Held[player] = 0;
      release(state, kPadLayout[player].button1);
      break;
    default: break;
  }
}

// A type other than 0 or 1 reaches neither handler, so that player ignores keys.
void playerKeyDown(InputContext& input, int player, int type, int code) {
  if (type == 0) padKeyDown(input, player, code);
  if (type == 1) paddleKeyDown(input, player, code);
}

void playerKeyUp(InputContext& input, int player, int type, int code) {
  if (type == 0) padKeyUp(input, player, code);
  if (type == 1) paddleKeyUp(input, player, code);
}

// The port hooks treat any type other than the paddle as a control pad; on a Game Gear
// player 1 is a control pad whatever is stored, as for the keys.
bool paddleOnPortA(const InputContext& input) { return effectiveType(input) == 1; }

// Each call flips the phase: a nonzero phase sets the bit (released) and becomes 0, a zero phase
// clears it (pressed) and becomes -1, so successive calls alternate press and release.
void rapidFireStep(int32_t& port, int32_t mask, int32_t& phase) {
  if (phase) {
    port |= mask;
  } else {
    port &= ~mask;
  }
  phase = phase ? 0 : -1;
}

}  // namespace

// On a Game Gear any nonzero type reads as 0, the pad; elsewhere the stored type is returned as
// is, e.g. 1 for the paddle.
int effectiveType(const InputContext& input) {
  const int type = input.bindings[0].controllerType;
  return input.machine.isGameGear && type != 0 ? 0 : type;
}

void handleKeyDown(InputContext& input, int code, int /*shift*/) {
  Machine& machine = input.machine;
  // Rewind ignores the shift state: Shift+Backspace rewinds here and resets on key-up.
  if (code == kBackspace && machine.rewindEnabled && machine.running && input.rewindOneStep) {
    input.rewindOneStep(input.callbackContext);
  }
  playerKeyDown(input, 0, effectiveType(input), code);
  // Player 2 uses its stored type with no Game Gear override.
  if (!machine.isGameGear) playerKeyDown(input, 1, input.bindings[1].controllerType, code);
}

void handlePadKeyUp(InputContext& input, int code, int /*shift*/) {
  playerKeyUp(input, 0, effectiveType(input), code);
  if (!input.machine.isGameGear) playerKeyUp(input, 1, input.bindings[1].controllerType, code);
}

void handleKeyUp(InputContext& input, int code, int shift) {
  // When the callback exists and returns false the key-up stops here and the pads never see it;
  // with no callback every key-up reaches them.
  if (input.runCommandKeyUp && !input.runCommandKeyUp(input.callbackContext, code, shift)) return;
  handlePadKeyUp(input, code, shift);
}

void pollJoysticks(InputContext& input) {
  const InputBindings& bindings = input.bindings;
  // Neither player uses a joystick, so the device update is skipped as well.
  if (!bindings[0].joystickEnabled && !bindings[1].joystickEnabled) return;
  JoystickSource& source = input.joysticks;
  if (source.update) source.update(source.state);
  for (int player = 0; player < 2; ++player) {
    // A copy: a command run by a key-up may change the bindings (a dialog saved meanwhile).
    const PlayerBindings b = bindings[player];
    if (!b.joystickEnabled) continue;
    JoystickReading reading;
    // No read callback or a failed read leaves this player's port state as it was for this poll.
    if (!source.read || !source.read(source.state, b.joystickId, reading)) continue;
    const uint32_t buttons = reading.buttons;
    // Every poll re-sends each control as a key-down or a key-up, so an idle stick keeps issuing
    // key-ups for its bound codes.
    const auto key = [&input](bool pushed, int code) {
      if (pushed) {
        handleKeyDown(input, code, 0);
      } else {
        handleKeyUp(input, code, 0);
      }
    };
    // Axes span 0..65535 with the centre near 32768; the stick counts as pushed within 16000 of
    // either end, e.g. x = 10000 presses left and releases right.
    key(reading.x <= 15999, b.leftKey);
    key(reading.x >= 48001, b.rightKey);
    key(reading.y <= 15999, b.upKey);
    key(reading.y >= 48001, b.downKey);
    key((buttons & static_cast<uint32_t>(b.button1Mask)) != 0, b.button1Key);
    key((buttons & static_cast<uint32_t>(b.button2Mask)) != 0, b.button2Key);
    ControllerState& state = input.machine.controllers;
    // The held flags are set straight from the masks rather than through the rapid-fire keys.
    state.rapidFire1Held[player] = (buttons & static_cast<uint32_t>(b.rapidFire1Mask)) ? -1 : 0;
    state.rapidFire2Held[player] = (buttons & static_cast<uint32_t>(b.rapidFire2Mask)) ? -1 : 0;
    key((buttons & static_cast<uint32_t>(b.pauseMask)) != 0, b.pauseKey);
  }
}

void paddlePortStep(InputContext& input) {
  if (!paddleOnPortA(input)) return;
  ControllerState& state = input.machine.controllers;
  // Low byte of the position; bits 5 and 4 are overwritten next.
  int32_t value = state.paddlePosition[0] & 0xFF;
  // Bit 5 alternates from read to read; bit 4 is the button, active low.
  value = state.paddleHalfToggle ? (value & ~0x20) : (value | 0x20);
  value = state.paddleButtonHeld[0] ? (value & ~0x10) : (value | 0x10);
  state.portDcValue = value;
  // Flipped after the value is built, so a call with the toggle at 0 sets bit 5 and the next one
  // clears it.
  state.paddleHalfToggle = state.paddleHalfToggle ? 0 : -1;
}

void rapidFireStepOne(InputContext& input) {
  ControllerState& state = input.machine.controllers;
  if (state.rapidFire1Held[0]) rapidFireStep(state.portDcValue, 0x10, state.rapidFire1Phase[0]);
  // With the paddle on port A there is no button 2 to fire.
  if (!paddleOnPortA(input) && state.rapidFire2Held[0]) {
    rapidFireStep(state.portDcValue, 0x20, state.rapidFire2Phase[0]);
  }
}

void rapidFireStepTwo(InputContext& input) {
  ControllerState& state = input.machine.controllers;
  if (state.rapidFire1Held[1]) rapidFireStep(state.portDdValue, 0x04, state.rapidFire1Phase[1]);
  // Player 2's stored type is tested directly, with no Game Gear override.
  if (input.bindings[1].controllerType != 1 && state.rapidFire2Held[1]) {
    rapidFireStep(state.portDdValue, 0x08, state.rapidFire2Phase[1]);
  }
}

// The paddle step rewrites the whole DC byte, so rapid fire must run after it for its bit 4 to
// count.
void portAInputSteps(InputContext& input) {
  paddlePortStep(input);
  rapidFireStepOne(input);
}

void portBInputSteps(InputContext& input) { rapidFireStepTwo(input); }

void selectControllerType(InputContext& input, int player, int type) {
  // Any player outside 0..1 is ignored.
  if (player < 0 || player > 1) return;
  input.bindings[player].controllerType = type;
  // Any nonzero type (the paddle included) stops here once stored.
  if (type != 0) return;  // the paddle leaves the byte as it is
  ControllerState& state = input.machine.controllers;
  if (player == 0) {
    // Choosing the pad resets its controls to released: 0xFF for all of DC, and 0x3F sets DD bits
    // 0-5 for player 2.
    state.portDcValue = 0xFF;
  } else {
    state.portDdValue = 0x3F;
  }
}
