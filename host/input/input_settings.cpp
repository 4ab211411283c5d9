/*
 * Defines the default key and joystick bindings of the two players and loads or saves them in the
 * sections "input0" and "input1" of a SettingsStore. Each read is given that player's default as
 * its fallback, and saving writes every field under the same name loading reads it from, so a
 * saved value is found again on the next load.
 */
#include "host/input/input.h"
#include "host/platform/settings_store.h"

namespace {

// Any player other than 0 maps to "input1".
QString sectionOf(int player) { return player == 0 ? "input0" : "input1"; }

}  // namespace

// Player 0 gets the arrow keys, 37 to 40 being the codes virtualKeyFromQtKey gives Left, Up, Right
// and Down; player 1 only gets joystick 1, every other field keeping the value PlayerBindings
// starts with.
PlayerBindings defaultBindings(int player) {
  PlayerBindings b;
  if (player == 0) {
    b.upKey = 38;
    b.downKey = 40;
    b.leftKey = 37;
    b.rightKey = 39;
    b.button1Key = 90;     // Z
    b.button2Key = 88;     // X
    b.rapidFire1Key = 65;  // A
    b.rapidFire2Key = 83;  // S
    b.pauseKey = 13;       // Enter
    b.joystickId = 0;
  } else {
    b.joystickId = 1;
  }
  return b;
}

// Player 0 first, matching the bindings[player] indexing used throughout.
InputBindings defaultInputBindings() { return {defaultBindings(0), defaultBindings(1)}; }

void loadInputSettings(SettingsStore& store, InputBindings& bindings) {
  for (int player = 0; player < 2; ++player) {
    const QString section = sectionOf(player);
    // Taken per player so each field falls back to that player's own default rather than player
    // 0's.
    const PlayerBindings d = defaultBindings(player);
    // Fields are overwritten in place, so bindings must already hold both players.
    PlayerBindings& b = bindings[player];
    b.upKey = readKeyCodeSetting(store, section, "up", d.upKey);
    b.downKey = readKeyCodeSetting(store, section, "down", d.downKey);
    b.leftKey = readKeyCodeSetting(store, section, "left", d.leftKey);
    b.rightKey = readKeyCodeSetting(store, section, "right", d.rightKey);
    b.button1Key = readKeyCodeSetting(store, section, "1", d.button1Key);
    b.button2Key = readKeyCodeSetting(store, section, "2", d.button2Key);
    b.rapidFire1Key = readKeyCodeSetting(store, section, "1rapidfire", d.rapidFire1Key);
    b.rapidFire2Key = readKeyCodeSetting(store, section, "2rapidfire", d.rapidFire2Key);
    b.pauseKey = readKeyCodeSetting(store, section, "pause", d.pauseKey);
    // Stored as a bool but held as -1 or 0, the same true/false convention as the held flags in
    // the key handlers; any nonzero default counts as enabled.
    b.joystickEnabled =
        readBoolSetting(store, section, "controllerenable", d.joystickEnabled != 0) ? -1 : 0;
    b.joystickId = readIntSetting(store, section, "controller", d.joystickId);
    // Any 16-bit type is kept: the key handlers ignore a player of an unknown type.
    b.controllerType =
        readIntSettingInRange(store, section, "type", d.controllerType, -32768, 32767);
    // The "c" keys are joystick button masks, tested against reading.buttons in pollJoysticks.
    b.button1Mask = readButtonMaskSetting(store, section, "c1", d.button1Mask);
    b.button2Mask = readButtonMaskSetting(store, section, "c2", d.button2Mask);
    b.rapidFire1Mask = readButtonMaskSetting(store, section, "c1rapidfire", d.rapidFire1Mask);
    b.rapidFire2Mask = readButtonMaskSetting(store, section, "c2rapidfire", d.rapidFire2Mask);
    b.pauseMask = readButtonMaskSetting(store, section, "cpause", d.pauseMask);
  }
}

// Writes each field unconditionally, including values the loader would reject.
void saveInputSettings(SettingsStore& store, const InputBindings& bindings) {
  for (int player = 0; player < 2; ++player) {
    const QString section = sectionOf(player);
    const PlayerBindings& b = bindings[player];
    writeIntSetting(store, section, "up", b.upKey);
    writeIntSetting(store, section, "down", b.downKey);
    writeIntSetting(store, section, "left", b.leftKey);
    writeIntSetting(store, section, "right", b.rightKey);
    writeIntSetting(store, section, "1", b.button1Key);
    writeIntSetting(store, section, "2", b.button2Key);
    writeIntSetting(store, section, "1rapidfire", b.rapidFire1Key);
    writeIntSetting(store, section, "2rapidfire", b.rapidFire2Key);
    writeIntSetting(store, section, "pause", b.pauseKey);
    // The type is written as held; on load it is kept only within -32768..32767.
    writeIntSetting(store, section, "type", b.controllerType);
    writeIntSetting(store, section, "controller", b.joystickId);
    // Written as a bool, so -1 and any other nonzero value both save as true.
    writeBoolSetting(store, section, "controllerenable", b.joystickEnabled != 0);
    writeIntSetting(store, section, "c1", b.button1Mask);
    writeIntSetting(store, section, "c2", b.button2Mask);
    writeIntSetting(store, section, "c1rapidfire", b.rapidFire1Mask);
    writeIntSetting(store, section, "c2rapidfire", b.rapidFire2Mask);
    writeIntSetting(store, section, "cpause", b.pauseMask);
  }
}
