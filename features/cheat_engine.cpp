/*
 * Keeps the cheat list and the active codes. Each entry is a text line "description - code", read
 * from and written to one file per game. A code becomes active only when enableCheats parses it
 * into one of kCheatSlotCount address and value slots. applyCheats writes every filled slot into
 * system RAM, so calling it at each frame end holds those bytes at their values. A slot with both
 * fields zero counts as free, and cheatsActive gates all writing.
 */
#include "features/cheat_engine.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/memory_map.h"

namespace {

// System RAM runs from 0xC000 to 0xDFFF. Codes give absolute addresses, while slots hold offsets
// from 0xC000.
constexpr int32_t kRamStart = 0xC000;
constexpr int32_t kRamSize = 0x2000;
constexpr size_t kCodeLength = 9;  // six address digits, a separator, two value digits

// Empty text gives 0 and true. Example: "C0D9" builds 12, then 192, then 3085, then 49369, which
// is 0xC0D9.
bool readHexDigits(std::string_view text, int32_t& value) {
  value = 0;
  for (const char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return false;
    }
    value = value * 16 + digit;
  }
  return true;
}

bool slotFree(const CheatState& state, int slot) {
  // A slot whose address and value are both zero is free.
  return state.cheatAddress[slot] == 0 && state.cheatValue[slot] == 0;
}

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// A pasted text may hold line breaks, which would split its entry in two in the file. A
// code loses them (it is read from its last nine characters); in a description each one
// (CR LF counting as one) between words becomes a space.
std::string codeOnOneLine(std::string_view code) {
  std::string line;
  for (const char c : code) {
    if (!isLineBreak(c)) line += c;
  }
  return line;
}

std::string descriptionOnOneLine(std::string_view description) {
  std::string line;
  bool breakPending = false;
  for (size_t k = 0; k < description.size(); ++k) {
    const char c = description[k];
    if (isLineBreak(c)) {
      // A CR LF pair is consumed as one break. A break before any text is dropped, and several
      // breaks in a row give one space. Example: "\nInfinite\r\n\nlives\n" becomes "Infinite
      // lives".
      if (c == '\r' && k + 1 < description.size() && description[k + 1] == '\n') ++k;
      breakPending = !line.empty();
      continue;
    }
    if (breakPending) line += ' ';
    breakPending = false;
    line += c;
  }
  return line;
}

void sortUnique(std::vector<int>& positions) {
  std::sort(positions.begin(), positions.end());
  // Sorting and then removing adjacent duplicates means a position given twice is handled once.
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
}

}  // namespace

CheatCodeForm readCheatCode(std::string_view entry, CheatCode& code) {
  // The code is read from the last nine characters, whatever comes before them. Example: "Lives -
  // 00C0D9-05" gives address 0xC0D9, offset 0xD9 (217) and value 5. "00E000-01" is OutsideRam
  // because 0xE000 equals the end of RAM.
  if (entry.size() < kCodeLength) return CheatCodeForm::Malformed;
  const std::string_view last = entry.substr(entry.size() - kCodeLength);
  int32_t address = 0;
  int32_t value = 0;
  if (!readHexDigits(last.substr(0, 6), address) || !readHexDigits(last.substr(7, 2), value)) {
    return CheatCodeForm::Malformed;
  }
  if (address < kRamStart || address >= kRamStart + kRamSize) return CheatCodeForm::OutsideRam;
  code.offset = address - kRamStart;
  code.value = value;
  return CheatCodeForm::Valid;
}

bool addCheatEntry(CheatState& state, std::string_view typedDescription,
                   std::string_view typedCode) {
  const std::string description = descriptionOnOneLine(typedDescription);
  const std::string code = codeOnOneLine(typedCode);
  // If either part is empty after joining lines, the entry is refused and the list is unchanged.
  if (description.empty() || code.empty()) return false;
  std::string entry;
  entry.reserve(description.size() + 3 + code.size());
  // Example: "Lives" and "00C0D9-05" give "Lives - 00C0D9-05", whose last nine characters
  // readCheatCode parses.
  entry.append(description).append(" - ").append(code);
  state.list.push_back(std::move(entry));
  return true;
}

void removeCheatEntries(CheatState& state, std::vector<int> positions) {
  sortUnique(positions);
  // Erasing from the highest position down keeps the lower positions valid. Positions outside the
  // list are skipped.
  for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
    if (*it >= 0 && *it < static_cast<int>(state.list.size())) {
      state.list.erase(state.list.begin() + *it);
    }
  }
}

std::vector<int> enableCheats(CheatState& state, std::vector<int> positions) {
  sortUnique(positions);
  std::vector<int> rejected;
  bool anySelected = false;
  for (const int position : positions) {
    // Positions outside the list are skipped and do not count as selected.
    if (position < 0 || position >= static_cast<int>(state.list.size())) continue;
    anySelected = true;
    CheatCode code;
    if (readCheatCode(state.list[position], code) != CheatCodeForm::Valid) {
      rejected.push_back(position);
      continue;
    }
    // The code goes into the first free slot. If every slot is filled, the code is not stored and
    // is not listed in the result. Enabling the same entry twice fills two slots.
    for (int slot = 0; slot < kCheatSlotCount; ++slot) {
      if (!slotFree(state, slot)) continue;
      state.cheatAddress[slot] = code.offset;
      state.cheatValue[slot] = code.value;
      break;
    }
  }
  // Set when any given position existed, even if all of them were rejected.
  if (anySelected) state.cheatsActive = true;
  return rejected;
}

void clearCheatSlots(CheatState& state) {
  // Zeroing both fields marks every slot free again.
  state.cheatAddress.fill(0);
  state.cheatValue.fill(0);
  state.cheatsActive = false;
}

void applyCheats(const CheatState& state, MemoryMap& memory) {
  if (!state.cheatsActive) return;
  for (int slot = 0; slot < kCheatSlotCount; ++slot) {
    const int32_t offset = state.cheatAddress[slot];
    const int32_t value = state.cheatValue[slot];
    // Slots with either field zero are skipped.
    if (offset == 0 || value == 0) continue;
    if (offset < 0 || offset >= kRamSize) continue;  // never written outside system RAM
    // Only the low byte of the value is written.
    memory.systemRam[offset] = static_cast<uint8_t>(value & 0xFF);
  }
}

std::filesystem::path cheatFilePath(const std::filesystem::path& folder,
                                    std::string_view gameName) {
  // Example: game "Quest" in folder F gives F/Quest.par.
  return folder / (std::string(gameName) + ".par");
}

void loadCheatList(CheatState& state, const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return;
  // The file is read whole, in binary, and split into lines here. Each LF ends an entry and a CR
  // just before it is dropped. A final line without LF still counts, while a trailing LF adds no
  // empty entry. Entries are appended to the list, not put in place of it.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    if (end > start && text[end - 1] == '\r') --end;
    state.list.push_back(text.substr(start, end - start));
    start = next;
  }
}

bool saveCheatList(const CheatState& state, const std::filesystem::path& folder,
                   std::string_view gameName) {
  // Without a game name nothing is written and success is reported.
  if (gameName.empty()) return true;
  const std::filesystem::path file = cheatFilePath(folder, gameName);
  std::error_code error;
  if (state.list.empty()) {
    std::filesystem::remove(file, error);  // no file is no error
    return !error;
  }
  // Written beside the file and then moved over it, so a failed write leaves the old list.
  std::filesystem::path partial = file;
  partial += ".new";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    // Each entry ends with CR LF, which loadCheatList strips again.
    for (const std::string& entry : state.list) out << entry << "\r\n";
    out.flush();
    if (!out) {
      out.close();
      std::filesystem::remove(partial, error);
      return false;
    }
  }
  // The rename replaces any existing file at the target. On failure the partial file is removed
  // and false is returned.
  std::filesystem::rename(partial, file, error);
  if (error) {
    std::filesystem::remove(partial, error);
    return false;
  }
  return true;
}

void clearCheatList(CheatState& state) { state.list.clear(); }
