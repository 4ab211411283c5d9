#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct Machine;

// A folder of this fuzzing process's own under the system's temporary folder, removed with
// everything in it when the process ends.
const std::string& fuzzFolder();
// Writes the bytes to a file in fuzzFolder() and returns its path.
std::string writeFuzzFile(const std::string& name, const uint8_t* data, size_t size);

// Runs the machine's frame loop for `frames` frame ends with no throttle. `atFrameEnd`, when
// given, runs first at each frame end (movie hooks, pad changes), with the frames done so far,
// and may end the run early by clearing `running`. Meanwhile the machine's host context is
// the run's own: other hooks get the caller's `context` back from fuzzRunContext.
using FuzzFrameEnd = void (*)(void* context, Machine& machine, int framesDone);
void runFuzzFrames(Machine& machine, int frames, FuzzFrameEnd atFrameEnd = nullptr,
                   void* context = nullptr);
void* fuzzRunContext(void* hostContext);
