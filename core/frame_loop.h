#pragma once
#include <cstdint>

struct Machine;

constexpr int32_t kCyclesPerLine = 228;
constexpr int32_t kLinesPerFrame = 313;
constexpr int32_t kCyclesPerFrame = kCyclesPerLine * kLinesPerFrame;  // 71,364
constexpr double kFramePeriodMs = 19.0;
// Machine::framesSinceMovieRecord stops here (about ten days of frames).
constexpr int32_t kMostFramesBetweenRecords = 0xFFFFFF;

// Runs the loaded game until `running` is cleared (by a host event at a frame end).
void runFrameLoop(Machine& machine);
void resetMachine(Machine& machine);
void resetCpu(Machine& machine);
void deliverPauseNmi(Machine& machine);
