#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

// RAM, the cartridge image and the Sega mapper. The CPU never reads ROM through a bank
// table: slotView holds exactly the bytes seen at 0000-BFFF and each bank switch copies
// the bank into it.
struct MemoryMap {
  std::array<uint8_t, 8193> systemRam{};  // index 8192 is never addressed, but is saved
  std::array<uint8_t, 49153> slotView{};  // index 49152 is never addressed
  std::vector<uint8_t> romImage = std::vector<uint8_t>(1, 0);  // file length + 1 bytes
  int32_t bankCount = 0;
  std::array<uint8_t, 16385> cartRam{};
  int32_t romInSlotTwo = -1;
  // What each slot holds, for the mapper and for snapshots, which cannot carry the slots
  // themselves. bankInSlot: the bank whose image bytes the slot holds unchanged (slot 0
  // from 0400h on), kCartRamInSlot while slot 2 holds exactly cartRam[0..3FFF], or
  // kSlotUnknown; a switch to the bank it names needs no copy. slotSource: what the slot
  // was last filled from, kept when the CPU writes into the slot (which only bankInSlot
  // forgets). Whatever else replaces slotView or romImage calls forgetMappedBanks.
  std::array<int32_t, 3> bankInSlot{-1, -1, -1};
  std::array<int32_t, 3> slotSource{-1, -1, -1};
};

constexpr int32_t kBankSize = 16384;
constexpr int32_t kSlotUnknown = -1;
constexpr int32_t kCartRamInSlot = -2;

// Copies bank `value mod bankCount` of the image into slot 0 (from 0400h on), 1 or 2.
void mapBank(MemoryMap& memory, int slot, int32_t value);
// Copies bank `bank` of the image (no wrapping: bytes past the image read as 0) into the
// slot, unless the slot holds it unchanged already.
void showBank(MemoryMap& memory, int slot, int32_t bank);
// Copies cartRam[0..3FFF] into slot 2.
void showCartRamInSlotTwo(MemoryMap& memory);
// The mapper registers FFFC-FFFF; the caller has already checked the address.
void writeMapperRegister(MemoryMap& memory, int32_t address, int32_t value);
// After slotView or romImage changed behind the mapper's back: every switch copies again.
inline void forgetMappedBanks(MemoryMap& memory) {
  memory.bankInSlot = {kSlotUnknown, kSlotUnknown, kSlotUnknown};
  memory.slotSource = {kSlotUnknown, kSlotUnknown, kSlotUnknown};
}

inline int32_t readMemory(const MemoryMap& memory, int32_t address) {
  if (address < 0xC000) return memory.slotView[static_cast<uint32_t>(address)];
  if (address <= 0xFFFF) return memory.systemRam[address & 0x1FFF];
  return 0;
}

inline void writeMemory(MemoryMap& memory, int32_t address, int32_t value) {
  if (address < 0x8000) return;
  if (address < 0xC000) {
    memory.slotView[address] = static_cast<uint8_t>(value);
    memory.bankInSlot[2] = kSlotUnknown;  // a switch back to the same bank restores the ROM bytes
  } else if (address < 0xFFFC) {
    memory.systemRam[address & 0x1FFF] = static_cast<uint8_t>(value);
  } else if (address <= 0xFFFF) {
    writeMapperRegister(memory, address, value);
  }
}
