#pragma once
#include <cstdint>

// The few places where the programs' consoles differ, as data. The 3.2.1 and 3.2.0
// builds share one console; the smaller editions differ in port decoding, the VDP's
// control and colour writes, the renderer's passes, the sprite rules, the frame loop's
// pause and event pump, and what a reset does to the controller bytes.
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
  // Frame loop: true stops the CPU between two instructions while paused, wherever the
  // frame is; false waits at the frame end.
  bool pauseWithinFrame = false;
  // Frame loop: true runs window events at a frame end only when the host reports input
  // waiting.
  bool eventsOnlyWhenInputPending = false;
  // resetCpu sets the pad bytes and the I/O control latch unless this is true.
  bool resetKeepsControllerBytes = false;
  int32_t startButtonAtPowerOn = 0x00;  // ggPort0Value when the program starts
};

const ConsoleRules& consoleRulesFor(Edition edition);
