#pragma once
#include <QString>
#include <array>
#include <cstdint>

struct SettingsStore;

// Brannock+'s persisted choices, in the store of application "Halberd": sections "video",
// "input1" (player 1) and "input2" (player 2). Key codes are Windows virtual-key codes;
// joystick button n is bit n-1 of a mask.
inline const QString kBrannockSettingsApplication = QStringLiteral("Halberd");
// The input dialog's last position goes to a store of its own that nothing reads.
inline const QString kInputDialogPositionApplication = QStringLiteral("Fenwick");

struct BrannockPlayerSettings {
  int32_t upKey = 0;
  int32_t downKey = 0;
  int32_t leftKey = 0;
  int32_t rightKey = 0;
  int32_t button1Key = 0;
  int32_t button2Key = 0;
  bool useGamepad = false;   // also read a joystick
  int32_t whichGamepad = 0;  // host joystick number
  int32_t j1Mask = 1;        // joystick buttons for button 1
  int32_t j2Mask = 2;        // and for button 2
};

struct BrannockSettings {
  int zoom = 1;  // 1 to 4
  int fullScreenWidth = 320;
  int fullScreenHeight = 240;
  bool fullScreenOnRom = false;  // toggle full screen once a game is loaded
  bool changeResolution = true;  // full screen switches the display mode
  int backgroundColour = 13;     // colour index 0 to 15
  bool gameGearBorder = true;
  bool limitSprites = false;
  // Player 1 on the arrows, Z and X; player 2 unbound, on the second joystick.
  std::array<BrannockPlayerSettings, 2> players = {
      BrannockPlayerSettings{38, 40, 37, 39, 90, 88, false, 0, 1, 2},
      BrannockPlayerSettings{0, 0, 0, 0, 0, 0, false, 1, 1, 2}};
  // Player 1 only.
  int32_t ggStartKey = 67;   // C: the Game Gear's Start button
  int32_t jggStartMask = 4;  // joystick buttons for Start
  // Read but never written: only an edited store changes them.
  int32_t pauseKey = 13;  // Enter
  // Read from the same key as jggStartMask ("input1" "jggstart") with its own default, so
  // once the settings have been saved it equals jggStartMask.
  int32_t pauseMask = 8;
};

// Missing values and values that do not fit their field (letters, a zoom of 7, a negative
// key code or mask) take the key's default.
BrannockSettings readBrannockSettings(SettingsStore& store);
// Writes every key except "input1" "pause"; the Pause mask has no key of its own.
void writeBrannockSettings(SettingsStore& store, const BrannockSettings& settings);

// Section "configkeys", keys "top" and "left", in the "Fenwick" store.
void writeInputDialogPosition(SettingsStore& store, int top, int left);
