// A bookmark file of any content: read as the memory editor reads it, written back and read
// again, which must give the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "tools/bookmark_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> entries = readBookmarkFile(writeFuzzFile("game.obm", data, size));
  for (const std::string& entry : entries) {
    // What the list shows and sorts by.
    bookmarkEntryNumber(entry);
    bookmarkEntry(bookmarkEntryAddress(entry), bookmarkEntryText(entry));
  }
  const std::string path = fuzzFolder() + "/again.obm";
  if (!writeBookmarkFile(path, entries)) {
    std::fprintf(stderr, "the bookmarks could not be written back\n");
    std::abort();
  }
  const std::vector<std::string> again = readBookmarkFile(path);
  if (again != entries) {
    std::fprintf(stderr, "%zu entries read, %zu after writing them back\n", entries.size(),
                 again.size());
    for (size_t k = 0; k < entries.size() && k < again.size(); ++k) {
      if (entries[k] != again[k]) {
        std::fprintf(stderr, "entry %zu differs\n", k);
        break;
      }
    }
    std::abort();
  }
  return 0;
}
