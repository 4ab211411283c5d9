#pragma once
#include <cstdint>

struct Machine;

// The I/O control latch (port 3F and its mirrors).
struct IoBus {
  int32_t ioControl = 0xFF;
};

// Controller bytes, active low (0 = pressed).
struct ControllerState {
  int32_t portDcValue = 0xFF;  // pad 1 up/down/left/right/1/2, pad 2 up/down
  int32_t portDdValue = 0x3F;  // pad 2 left/right/1/2, reset, 1, TH A, TH B
  int32_t ggPort0Value = 0;    // Game Gear Start in bit 7; 0 at program start, kept by reset

  // The input layer's state beside the port bytes; none of it is reset with the machine.
  int32_t paddlePosition[2] = {0, 0};  // 0..255 per player
  int32_t paddleButtonHeld[2] = {0, 0};
  int32_t paddleHalfToggle = 0;
  int32_t rapidFire1Held[2] = {0, 0};
  int32_t rapidFire2Held[2] = {0, 0};
  int32_t rapidFire1Phase[2] = {0, 0};
  int32_t rapidFire2Phase[2] = {0, 0};
};

int32_t readPort(Machine& machine, int32_t port);
// Whether reading the port may call a host hook (controller input, movies); on every
// edition ports 40-BF reach only the VDP.
inline bool portReadCallsHost(int32_t port) { return port < 0x40 || port > 0xBF; }
void writePort(Machine& machine, int32_t port, int32_t value);
