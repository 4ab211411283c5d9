// Halberd's sms.pal of any content, read as at start-up (a refused file must say why and
// change nothing), then the demo cartridge run for a few frames under Halberd's rules: every pixel
// drawn must be one of the file's colours (or the black of a colour cell the game never wrote).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/machine.h"
#include "fuzz_files.h"
#include "host/palette/palette_file.h"

namespace {

void holdPads(void*, Machine& machine, int framesDone) {
  // Every pad button and Halberd's Start through the second frame, as in play.
  const bool held = framesDone == 1;
  machine.controllers.portDcValue = held ? 0xC0 : 0xFF;
  machine.controllers.ggPort0Value =
      held ? (machine.controllers.ggPort0Value & 0x7F) : (machine.controllers.ggPort0Value | 0x80);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A new console each time, so that no colour of an earlier file lingers in colour RAM.
  const std::unique_ptr<Machine> machine = createMachine(Edition::Halberd);
  const std::array<uint32_t, 64> before = machine->smsColourTable;
  std::string why;
  switch (readPaletteFile(writeFuzzFile("sms.pal", data, size), machine->smsColourTable, why)) {
    case PaletteStatus::Read: break;
    case PaletteStatus::Missing: std::abort();  // it was just written
    case PaletteStatus::Unreadable:
      // A refused file says why and leaves the colours alone; Halberd then ends.
      if (why.empty() || machine->smsColourTable != before) {
        std::fprintf(stderr, "a refused palette file changed the colours or gave no reason\n");
        std::abort();
      }
      return 0;
  }
  GameFile game;
  if (!prepareGame(*machine, MORVELL_FUZZ_CARTRIDGES "/demo.sms", game).empty()) std::abort();
  resetMachine(*machine);
  runFuzzFrames(*machine, 3, holdPads);
  // Colour RAM starts as zeros at reset, so a cell the game never wrote shows 000000.
  const std::array<uint32_t, 64>& colours = machine->smsColourTable;
  for (int k = 0; k < kScreenWidth * kScreenHeight; ++k) {
    const uint32_t pixel = machine->frame.pixels[k];
    if (pixel != 0 && std::find(colours.begin(), colours.end(), pixel) == colours.end()) {
      std::fprintf(stderr, "pixel %d is %06X, a colour the palette file does not hold\n", k, pixel);
      std::abort();
    }
  }
  return 0;
}
