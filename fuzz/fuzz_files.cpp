/*
 * Gives each fuzzing process one temporary folder, made on first use and removed at exit, and
 * writes input bytes into files there. It also drives a machine's frame loop for a counted number
 * of frames. During the run, the machine's host hooks are swapped for a frame counter whose
 * context wraps the caller's, and they are restored afterwards. fuzzRunContext unwraps that
 * context for other hooks.
 */
#include "fuzz_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/frame_loop.h"
#include "core/machine.h"

namespace {

void removeFuzzFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(fuzzFolder(), ignored);
}

}  // namespace

const std::string& fuzzFolder() {
  // Never freed: the removal at exit runs after static objects are gone.
  static const std::string* const folder = [] {
    auto* pattern =
        new std::string((std::filesystem::temp_directory_path() / "morvell-fuzz-XXXXXX").string());
    // mkdtemp fills in the XXXXXX inside the string's own buffer, so the string becomes the
    // created folder's name; a failure aborts.
    if (!mkdtemp(pattern->data())) std::abort();
    std::atexit(removeFuzzFolder);
    return pattern;
  }();
  return *folder;
}

std::string writeFuzzFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = fuzzFolder() + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  return path;
}

namespace {

struct FrameCount {
  void* context;
  FuzzFrameEnd atFrameEnd;
  int frames;
  int done = 0;
};

void countFrameEnd(void* context, Machine& machine) {
  FrameCount& count = *static_cast<FrameCount*>(context);
  if (count.atFrameEnd) count.atFrameEnd(count.context, machine, count.done);
  // Ends the loop when the count is reached or when the callback has cleared running. For example,
  // with frames 3 the loop stops at the third frame end.
  if (++count.done >= count.frames || !machine.running) machine.running = 0;
}

}  // namespace

void runFuzzFrames(Machine& machine, int frames, FuzzFrameEnd atFrameEnd, void* context) {
  if (frames <= 0) return;
  FrameCount count{context, atFrameEnd, frames};
  const HostHooks saved = machine.host;
  machine.host.processEvents = countFrameEnd;
  // The context points at this local, so fuzzRunContext is valid only while runFrameLoop below is
  // running.
  machine.host.context = &count;
  machine.noThrottle = -1;
  machine.running = -1;
  runFrameLoop(machine);
  // Restores the caller's hooks so later runs and loops see them again.
  machine.host = saved;
}

void* fuzzRunContext(void* hostContext) { return static_cast<FrameCount*>(hostContext)->context; }
