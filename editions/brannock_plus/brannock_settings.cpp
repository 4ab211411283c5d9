/*
 * Loads and saves BrannockSettings against a SettingsStore. The display choices go under "video";
 * each player's keys, gamepad switch, gamepad number and button masks go under "input1" or
 * "input2"; player 1's Game Gear Start and Pause bindings also go under "input1". Reading starts
 * from a default-constructed BrannockSettings and takes each fallback from it, so an empty store
 * gives exactly the struct's defaults. Writing stores the same keys as plain integers and
 * booleans, then calls syncSettings once at the end.
 */
#include "editions/brannock_plus/brannock_settings.h"

#include "host/platform/settings_store.h"

namespace {

const QString kVideo = QStringLiteral("video");
// Indexed by player number, 0 or 1, in step with BrannockSettings::players in both the read and
// the write loop.
const QString kPlayerSections[2] = {QStringLiteral("input1"), QStringLiteral("input2")};

}  // namespace

BrannockSettings readBrannockSettings(SettingsStore& store) {
  // Only a source of fallbacks: with "zoomsize" missing or set to 7, zoom comes back as d.zoom,
  // which is 1.
  const BrannockSettings d;
  BrannockSettings s;
  s.zoom = readIntSettingInRange(store, kVideo, "zoomsize", d.zoom, 1, 4);
  // A size the display could never take is as good as none.
  s.fullScreenWidth =
      readIntSettingInRange(store, kVideo, "fullscreenwidth", d.fullScreenWidth, 1, 32767);
  s.fullScreenHeight =
      readIntSettingInRange(store, kVideo, "fullscreenheight", d.fullScreenHeight, 1, 32767);
  s.fullScreenOnRom = readBoolSetting(store, kVideo, "fullscreenonrom", d.fullScreenOnRom);
  s.changeResolution = readBoolSetting(store, kVideo, "screenresolutionchange", d.changeResolution);
  // An index into the 16 colours the menu offers; the default is 13.
  s.backgroundColour = readIntSettingInRange(store, kVideo, "bgcolor", d.backgroundColour, 0, 15);
  s.gameGearBorder = readBoolSetting(store, kVideo, "gamegearborder", d.gameGearBorder);
  s.limitSprites = readBoolSetting(store, kVideo, "limitsprites", d.limitSprites);
  for (int player = 0; player < 2; ++player) {
    const QString& section = kPlayerSections[player];
    const BrannockPlayerSettings& dp = d.players[player];
    BrannockPlayerSettings& p = s.players[player];
    // Player 2's keys default to 0, which binds nothing.
    p.upKey = readKeyCodeSetting(store, section, "up", dp.upKey);
    p.downKey = readKeyCodeSetting(store, section, "down", dp.downKey);
    p.leftKey = readKeyCodeSetting(store, section, "left", dp.leftKey);
    p.rightKey = readKeyCodeSetting(store, section, "right", dp.rightKey);
    p.button1Key = readKeyCodeSetting(store, section, "1", dp.button1Key);
    p.button2Key = readKeyCodeSetting(store, section, "2", dp.button2Key);
    p.useGamepad = readBoolSetting(store, section, "usegamepad", dp.useGamepad);
    // Any number: a joystick that is not there simply reads nothing.
    p.whichGamepad = readIntSetting(store, section, "whichgamepad", dp.whichGamepad);
    // Button n is bit n-1, so the defaults 1 and 2 pick buttons 1 and 2, and a mask of 3 would
    // answer to either.
    p.j1Mask = readButtonMaskSetting(store, section, "j1", dp.j1Mask);
    p.j2Mask = readButtonMaskSetting(store, section, "j2", dp.j2Mask);
  }
  // Game Gear Start and Pause exist for player 1 only, so they live in "input1".
  const QString& first = kPlayerSections[0];
  s.ggStartKey = readKeyCodeSetting(store, first, "ggstart", d.ggStartKey);
  s.jggStartMask = readButtonMaskSetting(store, first, "jggstart", d.jggStartMask);
  s.pauseKey = readKeyCodeSetting(store, first, "pause", d.pauseKey);
  s.pauseMask = readButtonMaskSetting(store, first, "jggstart", d.pauseMask);
  return s;
}

// Values go out unchecked and readBrannockSettings range-checks them on the way back, so an
// out-of-range zoom written here reads back as the default.
void writeBrannockSettings(SettingsStore& store, const BrannockSettings& s) {
  writeIntSetting(store, kVideo, "zoomsize", s.zoom);
  writeIntSetting(store, kVideo, "fullscreenwidth", s.fullScreenWidth);
  writeIntSetting(store, kVideo, "fullscreenheight", s.fullScreenHeight);
  writeBoolSetting(store, kVideo, "fullscreenonrom", s.fullScreenOnRom);
  writeBoolSetting(store, kVideo, "screenresolutionchange", s.changeResolution);
  writeIntSetting(store, kVideo, "bgcolor", s.backgroundColour);
  writeBoolSetting(store, kVideo, "gamegearborder", s.gameGearBorder);
  writeBoolSetting(store, kVideo, "limitsprites", s.limitSprites);
  for (int player = 0; player < 2; ++player) {
    const QString& section = kPlayerSections[player];
    const BrannockPlayerSettings& p = s.players[player];
    writeIntSetting(store, section, "up", p.upKey);
    writeIntSetting(store, section, "down", p.downKey);
    writeIntSetting(store, section, "left", p.leftKey);
    writeIntSetting(store, section, "right", p.rightKey);
    writeIntSetting(store, section, "1", p.button1Key);
    writeIntSetting(store, section, "2", p.button2Key);
    writeBoolSetting(store, section, "usegamepad", p.useGamepad);
    // Any number is written, and readIntSetting takes any number back.
    writeIntSetting(store, section, "whichgamepad", p.whichGamepad);
    writeIntSetting(store, section, "j1", p.j1Mask);
    writeIntSetting(store, section, "j2", p.j2Mask);
  }
  writeIntSetting(store, kPlayerSections[0], "ggstart", s.ggStartKey);
  writeIntSetting(store, kPlayerSections[0], "jggstart", s.jggStartMask);
  // One sync after all the writes, not one per key.
  syncSettings(store);
}

// The input dialog passes its window's y as top and x as left.
void writeInputDialogPosition(SettingsStore& store, int top, int left) {
  writeIntSetting(store, "configkeys", "top", top);
  writeIntSetting(store, "configkeys", "left", left);
  syncSettings(store);
}
