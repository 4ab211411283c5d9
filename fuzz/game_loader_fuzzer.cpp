// A cartridge file of any content, loaded under one edition's rules (header skip or Halberd's
// whole file, bank count, checksum, that edition's quirk table, game kind) and run for a few
// frames with the pads pressed.
//
// The first byte chooses: bit 0 the console (by extension), bit 1 the region, bits 2-3 the
// edition, bit 4 that the file is made to match a row of the quirk table (the second byte
// picks which) by rewriting its last twelve bytes, since a mutation alone would never meet a
// checksum, bit 5 Brannock+'s eight-sprite limit. Both bytes stay part of the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/cartridge.h"
#include "fuzz_files.h"
#include "host/headless/headless_runner.h"

namespace {

// The checksum texts of every edition's quirk rows; an edition lacking a row treats it as
// any other game.
constexpr const char* kQuirkChecksums[] = {
    "28C72640", "45C6BED3", "BC48365D", "C3EED5C9", "DF400BEE", "6A2AA22B", "5A9E9435",
    "C2FF32",   "8BD837E9", "8E620D1B", "ED26A448", "B343492D", "A5F1F4DE", "2894DD55",
    "34BF6FAD", "ECF62447", "A4D75E8F", "69BE47B",  "CDF39068", "6C62CB4",  "2558AE10",
    "6451E0C5", "1DD501DA", "4B0C95CB", "48B59D40"};
constexpr Edition kEditions[] = {Edition::Morvell321, Edition::Morvell320, Edition::BrannockPlus,
                                 Edition::Halberd};
// Bytes of value 0-7 have the digit codes 30h-37h: three free bits each.
constexpr size_t kFreeBytes = 12;

struct Crc {
  uint32_t table[256];
  Crc() {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
  }
  uint32_t step(uint32_t crc, uint8_t code) const {
    return (crc >> 8) ^ table[(crc ^ code) & 0xFF];
  }
};

uint8_t firstDigitCode(int b) {
  while (b >= 10) b /= 10;
  return static_cast<uint8_t>('0' + b);
}

// Rewrites the last kFreeBytes bytes of the file so that the checksum of the image the
// loader makes (the file after its header, then header + 1 zero bytes) is `wanted`. The
// checksum is affine in the digit codes, so the free bits' effects are solved for over
// GF(2). False when the file has too few image bytes or the bits cannot reach the value.
bool aimChecksum(std::vector<uint8_t>& file, uint32_t wanted) {
  static const Crc crc;
  const size_t header = file.size() % 16384;
  if (file.size() - header < kFreeBytes) return false;
  const size_t imageEnd = file.size() - header;  // image bytes taken from the file
  const size_t imageSize = file.size() + 1;
  const size_t first = imageEnd - kFreeBytes;
  for (size_t k = 0; k < kFreeBytes; ++k) file[header + first + k] = 0;
  auto imageByte = [&](size_t i) { return i < imageEnd ? file[header + i] : uint8_t{0}; };
  uint32_t value = 0xFFFFFFFFu;
  for (size_t i = 0; i < imageSize; ++i) value = crc.step(value, firstDigitCode(imageByte(i)));
  const uint32_t needed = ~value ^ wanted;
  // The effect of each free bit on the final value: its code change carried to the end.
  std::vector<uint32_t> effects;
  for (size_t k = 0; k < kFreeBytes; ++k) {
    for (int bit = 0; bit < 3; ++bit) {
      uint32_t effect = crc.step(0, static_cast<uint8_t>(1 << bit));
      for (size_t i = first + k + 1; i < imageSize; ++i) effect = crc.step(effect, 0);
      effects.push_back(effect);
    }
  }
  // Gaussian elimination, tracking which free bits make each row.
  const size_t count = effects.size();
  std::vector<uint64_t> uses(count);
  for (size_t k = 0; k < count; ++k) uses[k] = uint64_t{1} << k;
  uint64_t chosen = 0;
  uint32_t rest = needed;
  size_t row = 0;
  for (int bit = 31; bit >= 0; --bit) {
    size_t pivot = row;
    while (pivot < count && !(effects[pivot] >> bit & 1)) ++pivot;
    if (pivot == count) continue;
    std::swap(effects[pivot], effects[row]);
    std::swap(uses[pivot], uses[row]);
    for (size_t k = 0; k < count; ++k) {
      if (k != row && (effects[k] >> bit & 1)) {
        effects[k] ^= effects[row];
        uses[k] ^= uses[row];
      }
    }
    if (rest >> bit & 1) {
      rest ^= effects[row];
      chosen ^= uses[row];
    }
    ++row;
  }
  if (rest != 0) return false;
  for (size_t k = 0; k < kFreeBytes; ++k)
    file[header + first + k] = static_cast<uint8_t>(chosen >> (3 * k) & 7);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t choice = size > 0 ? data[0] : 0;
  std::vector<uint8_t> file(data, data + size);
  RunnerOptions options;
  options.edition = kEditions[choice >> 2 & 3];
  if ((choice & 16) && size > 1) {
    const char* wanted = kQuirkChecksums[data[1] % std::size(kQuirkChecksums)];
    if (aimChecksum(file, static_cast<uint32_t>(std::strtoul(wanted, nullptr, 16)))) {
      const size_t header = file.size() % 16384;
      std::vector<uint8_t> image(file.begin() + static_cast<std::ptrdiff_t>(header), file.end());
      image.resize(file.size() + 1);
      if (computeGameCrc(image) != wanted) std::abort();  // the aim itself went wrong
    }
  }
  const bool masterSystem = choice & 1;
  options.gamePath = writeFuzzFile(masterSystem ? "game.sms" : "game.gg", file.data(), file.size());
  options.region = choice & 2 ? 0 : 1;
  options.limitSprites = options.edition == Edition::BrannockPlus && (choice & 32);
  options.frames = 3;
  // Every button, Start/Pause included, held through the second frame.
  options.holds.push_back({2, 2, 0x7F});
  std::ostringstream out;
  std::ostringstream err;
  runHeadless(options, out, err);
  return 0;
}
