// An archive of any content, extracted as a zipped game is: whatever it holds, nothing may
// be written outside the extraction folder.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "fuzz_files.h"
#include "host/platform/zip_extract.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string archive = writeFuzzFile("game.zip", data, size);
  const fs::path root = fuzzFolder();
  const fs::path folder = root / "temporary";
  fs::create_directories(folder);
  extractZipArchive(QString::fromStdString(archive), QString::fromStdString(folder.string()) + '/',
                    [](const QString&) { return QStringLiteral("password"); });
  // Only the archive itself and the extraction folder may be there afterwards.
  for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
    if (entry.path() != fs::path(archive) && entry.path() != folder) {
      std::fprintf(stderr, "written outside the extraction folder: %s\n", entry.path().c_str());
      std::abort();
    }
  }
  fs::remove_all(folder);
  return 0;
}
