// A cartridge file of any content: loaded as the programs load it (header skip, bank count,
// checksum, quirk table, game kind) and run for a few frames with the pads pressed.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "fuzz_files.h"
#include "host/headless/headless_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the console (by extension) and the region; all of it is the file.
  const bool masterSystem = size > 0 && (data[0] & 1);
  RunnerOptions options;
  options.gamePath = writeFuzzFile(masterSystem ? "game.sms" : "game.gg", data, size);
  options.region = size > 0 && (data[0] & 2) ? 0 : 1;
  options.frames = 3;
  // Every button, Start/Pause included, held through the second frame.
  options.holds.push_back({2, 2, 0x7F});
  std::ostringstream out;
  std::ostringstream err;
  runHeadless(options, out, err);
  return 0;
}
