// An archive of any content, opened as a zipped game is: extracted, the game named like the
// archive chosen from what came out, then loaded and run for a few frames. Whatever it holds,
// nothing may be written outside the extraction folder.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/machine.h"
#include "fuzz_files.h"
#include "host/desktop/archive_game.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string archive = writeFuzzFile("game.zip", data, size);
  const fs::path root = fuzzFolder();
  const fs::path folder = root / "temporary";
  fs::create_directories(folder);
  const ArchiveGame chosen =
      extractArchiveGame(QString::fromStdString(archive), QString::fromStdString(folder.string()),
                         [](const QString&) { return QStringLiteral("password"); });
  // Only the archive itself and the extraction folder may be there afterwards.
  for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
    if (entry.path() != fs::path(archive) && entry.path() != folder) {
      std::fprintf(stderr, "written outside the extraction folder: %s\n", entry.path().c_str());
      std::abort();
    }
  }
  if (chosen.ok != chosen.message.isEmpty() || (chosen.ok && chosen.path.isEmpty())) {
    std::fprintf(stderr, "an archive opened with a message, or failed without one\n");
    std::abort();
  }
  if (chosen.ok) {
    static const std::unique_ptr<Machine> machine = createMachine();
    GameFile game;
    if (prepareGame(*machine, chosen.path.toStdString(), game).empty()) {
      resetMachine(*machine);
      runFuzzFrames(*machine, 2);
    }
  }
  fs::remove_all(folder);
  return 0;
}
