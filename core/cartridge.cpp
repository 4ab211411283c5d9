#include "core/cartridge.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/crc32_table.h"
#include "core/machine.h"

namespace {

// Games larger than this are no cartridge of these consoles; refusing them keeps a stray
// multi-gigabyte file from exhausting memory.
constexpr int64_t kLargestGameFile = 64LL * 1024 * 1024;

// The image is always file length + 1 bytes: with a header skipped its last
// (header + 1) bytes stay 0, and the checksum runs over them too.
void placeImage(Machine& machine, const uint8_t* data, int64_t length, int64_t fileLength) {
  MemoryMap& memory = machine.memory;
  memory.bankCount = bankCountForLength(fileLength);
  memory.romImage.assign(static_cast<size_t>(fileLength) + 1, 0);
  if (length > 0) std::memcpy(memory.romImage.data(), data, static_cast<size_t>(length));
  forgetMappedBanks(memory);
}

// The image holds file length + 1 bytes, so it always covers what is mapped here. A slot
// the file fills completely holds its bank; one it does not keeps part of what was there.
void mapFirstBanks(Machine& machine, int64_t fileLength) {
  MemoryMap& memory = machine.memory;
  const size_t count = static_cast<size_t>(std::min<int64_t>(fileLength, 49152));
  if (count > 0) std::memcpy(memory.slotView.data(), memory.romImage.data(), count);
  forgetMappedBanks(memory);
  for (int slot = 0; slot < 3; ++slot) {
    if (count >= static_cast<size_t>(slot + 1) * kBankSize) {
      memory.bankInSlot[slot] = memory.slotSource[slot] = slot;
    }
  }
}

// The character code of the first digit of a byte's decimal text.
constexpr uint8_t firstDigitCode(int b) {
  while (b >= 10) b /= 10;
  return static_cast<uint8_t>('0' + b);
}

struct QuirkRow {
  const char* crc;
  bool lateFrameInterrupt;
  bool halfRatePresent;
  int patchCount;
  std::array<std::pair<int32_t, uint8_t>, 3> patches;
};

constexpr QuirkRow kQuirks[] = {
    {"28C72640", true, false, 0, {}},
    {"45C6BED3", false, false, 3, {{{0x1FA13, 0}, {0x1FA14, 0}, {0x1FA15, 0}}}},
    {"BC48365D", true, false, 0, {}},
    {"C3EED5C9", true, false, 0, {}},
    {"DF400BEE", false, false, 3, {{{0x1C12F, 0}, {0x1C130, 0}, {0x1C131, 0}}}},
    {"6A2AA22B", false, false, 3, {{{0x17EDE, 0}, {0x17EDF, 0}, {0x17EE0, 0}}}},
    {"5A9E9435", false, false, 3, {{{0x26FA, 0}, {0x26FB, 0}, {0x26FC, 0}}}},
    {"C2FF32", false, false, 3, {{{0xFB5, 0xDD}, {0xFB6, 0x4E}, {0xFB7, 0xFF}}}},
    {"8BD837E9", false, false, 2, {{{0x45D, 0}, {0x45E, 0}}}},
    {"8E620D1B", false, false, 1, {{{0x173, 0x0C}}}},
    {"ED26A448", false, false, 2, {{{0x5A7, 0xAF}, {0x5A8, 0}}}},
    {"B343492D", false, false, 2, {{{0x592, 0xAF}, {0x593, 0}}}},
    {"A5F1F4DE", false, false, 2, {{{0x25B, 0}, {0x25C, 0}}}},
    {"2894DD55", false, false, 2, {{{0x25B, 0}, {0x25C, 0}}}},
    {"34BF6FAD", false, true, 0, {}},
    {"ECF62447", false, true, 0, {}},
    {"A4D75E8F", false, true, 0, {}},
    {"69BE47B", false, true, 0, {}},
    {"CDF39068", false, true, 0, {}},
    {"6C62CB4", false, true, 0, {}},
    {"2558AE10", false, true, 0, {}},
    {"6451E0C5", false, true, 0, {}},
    {"1DD501DA", false, true, 0, {}},
    {"4B0C95CB", false, true, 0, {}},
    {"48B59D40", false, true, 0, {}},
};

// Which rows an edition's table holds: 3.2.0 lacks the first row; the smaller editions
// keep only one late-interrupt row and the patches.
bool editionHasRow(Edition edition, const QuirkRow& row) {
  const std::string crc = row.crc;
  switch (edition) {
    case Edition::Morvell321: return true;
    case Edition::Morvell320: return crc != "28C72640";
    case Edition::BrannockPlus:
      if (row.halfRatePresent) return false;
      if (row.lateFrameInterrupt) return crc == "BC48365D";
      return crc != "45C6BED3";
    case Edition::Halberd: return false;
  }
  return false;
}

bool endsWithNoCase(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  for (size_t k = 0; k < suffix.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + k])) !=
        suffix[k])
      return false;
  }
  return true;
}

// The system's own words for why a file cannot be had, to follow "could not be loaded:".
std::string systemReason(int error) {
  std::string text = std::generic_category().message(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

int32_t bankCountForLength(int64_t length) {
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(length) / kBankSize));
}

void insertCartridgeImage(Machine& machine, const std::vector<uint8_t>& fileBytes) {
  const int64_t length = static_cast<int64_t>(fileBytes.size());
  const int64_t header = length % kBankSize;  // a copier's header sits in front of the banks
  placeImage(machine, fileBytes.data() + header, length - header, length);
  mapFirstBanks(machine, length);
}

void insertWholeCartridgeImage(Machine& machine, const std::vector<uint8_t>& fileBytes) {
  const int64_t length = static_cast<int64_t>(fileBytes.size());
  placeImage(machine, fileBytes.data(), length, length);
  mapFirstBanks(machine, length);
}

std::string computeGameCrc(const std::vector<uint8_t>& romImage) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : romImage) crc = (crc >> 8) ^ kCrc32Table[(crc ^ firstDigitCode(b)) & 0xFF];
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(~crc));
  return text;
}

void applyGameQuirks(Machine& machine, const std::string& crcText) {
  machine.quirks = GameQuirks{};
  for (const QuirkRow& row : kQuirks) {
    if (crcText != row.crc || !editionHasRow(machine.rules->edition, row)) continue;
    machine.quirks.lateFrameInterrupt = row.lateFrameInterrupt;
    machine.quirks.halfRatePresent = row.halfRatePresent;
    std::vector<uint8_t>& image = machine.memory.romImage;
    for (int k = 0; k < row.patchCount; ++k) {
      const auto [offset, value] = row.patches[k];
      if (static_cast<size_t>(offset) < image.size()) image[offset] = value;
    }
    return;
  }
}

std::string gameBaseName(const std::string& path) {
  // Both separators count, so names typed the Windows way still lose their folder.
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t drop = endsWithNoCase(name, ".gg") ? 3 : 4;
  return name.size() >= drop ? name.substr(0, name.size() - drop) : std::string();
}

bool isGameGearPath(const std::string& path) { return !endsWithNoCase(path, "sms"); }

std::string readGameFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return "the file does not exist";
  // A folder on the way without search permission hides the file: say so, not "missing".
  if (error) return systemReason(error.value());
  if (!std::filesystem::is_regular_file(status)) return "it is not a regular file";
  errno = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return errno ? systemReason(errno) : "the file cannot be opened";
  std::fseek(file.get(), 0, SEEK_END);
  const long size = std::ftell(file.get());
  if (size < 0) return systemReason(errno);
  if (size == 0) return "the file is empty";
  if (size > kLargestGameFile) return "the file is too large to be a game (over 64 MiB)";
  bytes.resize(static_cast<size_t>(size));
  std::rewind(file.get());
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    return std::ferror(file.get()) && errno ? systemReason(errno) : "the file cannot be read";
  }
  return {};
}

std::string prepareGame(Machine& machine, const std::string& path, GameFile& game) {
  std::vector<uint8_t> bytes;
  if (std::string error = readGameFile(path, bytes); !error.empty()) return error;
  if (machine.rules->edition == Edition::Halberd) {
    insertWholeCartridgeImage(machine, bytes);
  } else {
    const int64_t length = static_cast<int64_t>(bytes.size());
    const int64_t header = length % kBankSize;
    placeImage(machine, bytes.data() + header, length - header, length);
    game.crcText = computeGameCrc(machine.memory.romImage);
    applyGameQuirks(machine, game.crcText);  // patches land before the banks are mapped
    mapFirstBanks(machine, length);
  }
  machine.loop = LoopPosition{};  // a new game's first line period starts afresh
  game.path = path;
  game.gameName = gameBaseName(path);
  machine.isGameGear = machine.rules->edition == Edition::Halberd ? 0 : truth(isGameGearPath(path));
  return {};
}
