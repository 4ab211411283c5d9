#include "fuzz_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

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
