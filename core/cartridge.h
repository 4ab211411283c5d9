#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Machine;

// The loaded game as the host's commands see it.
struct GameFile {
  std::string path;
  std::string gameName;
  std::string crcText;
};

// Places a cartridge file into the memory map: a copier header of (length mod 16384)
// bytes is skipped, the bank count is length / 16384 rounded half to even, and the first
// 48 KiB are mapped. RAM, cartridge RAM and the slot-2 flag are kept.
void insertCartridgeImage(Machine& machine, const std::vector<uint8_t>& fileBytes);
// Halberd reads the whole file as the image, with no header skipped.
void insertWholeCartridgeImage(Machine& machine, const std::vector<uint8_t>& fileBytes);
int32_t bankCountForLength(int64_t length);

// The checksum text that keys the quirk table (a CRC-32 over each byte's first decimal digit).
std::string computeGameCrc(const std::vector<uint8_t>& romImage);
// Clears both quirk flags, then applies the first matching row (patches go into romImage).
void applyGameQuirks(Machine& machine, const std::string& crcText);
// File name without folder and extension (".gg" or any 3-letter extension).
std::string gameBaseName(const std::string& path);
// Only ".sms" (any case) runs as a Master System game.
bool isGameGearPath(const std::string& path);

// Reads a game file into memory; returns an empty string on success, else why it failed.
std::string readGameFile(const std::string& path, std::vector<uint8_t>& bytes);
// All of loading that involves no window: read, insert, checksum, quirks, name, kind.
// On failure nothing of the machine is changed and the reason is returned.
std::string prepareGame(Machine& machine, const std::string& path, GameFile& game);
