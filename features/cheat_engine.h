#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct MemoryMap;

constexpr int kCheatSlotCount = 50;

// Pro Action Replay codes: the current game's saved list and the fifty active slots that
// force bytes of system RAM between frames. Plain state, one per program.
struct CheatState {
  // RAM offset (address - C000h) and value of each slot; a slot is free when both are 0.
  std::array<int32_t, kCheatSlotCount> cheatAddress{};
  std::array<int32_t, kCheatSlotCount> cheatValue{};
  bool cheatsActive = false;
  bool cheatDialogLoaded = false;  // the dialog has been opened once in this run
  // The dialog's list: description + " - " + code per entry, as the cheat file's bytes
  // (one character per byte, Latin-1), in list order.
  std::vector<std::string> list;
};

// A code read from the last nine characters of a list entry.
struct CheatCode {
  int32_t offset = 0;  // into systemRam, 0..1FFFh
  int32_t value = 0;   // 00h..FFh
};

enum class CheatCodeForm {
  Valid,
  Malformed,   // not six hex digits, a separator and two hex digits at the end
  OutsideRam,  // the address is not in C000h-DFFFh
};

CheatCodeForm readCheatCode(std::string_view entry, CheatCode& code);

// Appends description + " - " + code when neither is empty; false (nothing added) otherwise.
// An entry is one line: line breaks are dropped from the code, and those inside the
// description become spaces.
bool addCheatEntry(CheatState& state, std::string_view description, std::string_view code);
// Removes the entries at these list positions; the active slots are left as they are.
void removeCheatEntries(CheatState& state, std::vector<int> positions);

// Puts each selected entry (list positions, taken from the top down) into the lowest free
// slot; entries find no slot once all fifty are taken. Entries that are not a code of
// system RAM are never stored; their positions are returned so the caller can name them.
// With at least one entry selected the slots become active.
std::vector<int> enableCheats(CheatState& state, std::vector<int> positions);
// Frees every slot and stops applying them.
void clearCheatSlots(CheatState& state);
// Writes each active code's value into system RAM, slot 0 first, so the highest slot naming
// an address wins. Slots holding a zero offset or value write nothing.
void applyCheats(const CheatState& state, MemoryMap& memory);

// "<folder>/<gameName>.par".
std::filesystem::path cheatFilePath(const std::filesystem::path& folder, std::string_view gameName);
// Appends every line of the file to the list (CR LF or LF ends a line); a missing file adds
// nothing.
void loadCheatList(CheatState& state, const std::filesystem::path& file);
// With a game name: writes the list to the game's file, one CR LF line per entry, or
// deletes the file when the list is empty. The file is replaced only once the new contents
// are complete. Returns false when the file could not be written or deleted; without a game
// name nothing is done and the result is true.
bool saveCheatList(const CheatState& state, const std::filesystem::path& folder,
                   std::string_view gameName);
// Empties the list; the file stays as it is.
void clearCheatList(CheatState& state);
