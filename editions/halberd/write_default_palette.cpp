// Build step: writes the default sms.pal to the path given.
#include <cstdio>
#include <fstream>

#include "host/palette/palette_file.h"

int main(int argc, char** argv) {
  // Exactly one argument, the output path, is taken; anything else prints the usage and exits with
  // 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_default_palette FILE\n");
    return 2;
  }
  const std::vector<uint8_t> bytes = defaultPaletteBytes();
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // The stream state covers a failed open as well as a failed write, so this one check reports
  // both, with exit code 1.
  if (!file) {
    std::fprintf(stderr, "write_default_palette: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
