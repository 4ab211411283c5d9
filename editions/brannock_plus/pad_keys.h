#pragma once

struct BrannockSettings;
struct JoystickSource;
struct Machine;
struct MovieFile;

// The pads as Brannock+ binds them (key codes in Windows virtual-key numbering; 0 binds
// nothing). Held keys clear their control's bit, released keys set it again (the bytes are
// active low): player 1 drives port DC bits 0-5, player 2 port DC bits 6-7 and port DD bits
// 0-3, the Start key bit 7 of the Game Gear port 00 byte. Within a player the first binding
// that matches acts. The Pause key raises the console's NMI at once on a key-down while a
// game runs, on both machines.
// With a movie, the Pause key goes through it (recorded, or kept while one plays).
void padKeyDown(Machine& machine, const BrannockSettings& settings, int code,
                MovieFile* movie = nullptr);
void padKeyUp(Machine& machine, const BrannockSettings& settings, int code);

// One tick of the joystick poll: each player with a gamepad turns its stick (pushed at 15999
// or below, 48001 or above) and buttons into key-downs and key-ups of its own keys.
void pollPadJoysticks(Machine& machine, const BrannockSettings& settings,
                      const JoystickSource& source, MovieFile* movie = nullptr);
