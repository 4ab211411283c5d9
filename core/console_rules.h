#pragma once
#include <cstdint>

// The few places where the programs' consoles differ, as data. The 3.2.1 and 3.2.0
// builds share one console; the smaller editions differ in port decoding, the VDP's
// control and colour writes, the renderer's passes and the sprite rules.
enum class Edition : uint8_t { Morvell321, Morvell320, BrannockPlus, Halberd };
enum class PortDecoding : uint8_t { Full, BrannockPlus, Halberd };

struct ConsoleRules {
  Edition edition;
  PortDecoding ports;
  bool hasPsg;
  bool firstControlByteSetsAddress;  // false: the address changes only on the second byte
  bool gameGearColours;              // false: Game Gear CRAM is written as Master System CRAM
  bool gameGearRenderPath;           // false: one Master System background pass for both
  bool displayNeedsRegister2Bit0;    // Master System games only
  bool blankLeftColumnsOnGameGear;
  bool blankLeftColumnsNeedsBackgroundLayer;
  bool spriteCollision;  // false: later sprites overwrite, no collision flag
  bool hasQuirkTable;
};

const ConsoleRules& consoleRulesFor(Edition edition);
