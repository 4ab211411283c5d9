#include <gtest/gtest.h>

#include "core/cartridge.h"
#include "core/machine.h"

namespace {

// An image whose every byte names its bank, so a read tells which bank is mapped.
std::vector<uint8_t> bankedImage(int banks) {
  std::vector<uint8_t> image(static_cast<size_t>(banks) * kBankSize);
  for (size_t k = 0; k < image.size(); ++k) image[k] = static_cast<uint8_t>(k / kBankSize + 1);
  return image;
}

struct MapperFixture : ::testing::Test {
  std::unique_ptr<Machine> machine = createMachine();
  MemoryMap& memory = machine->memory;
  void load(int banks) { insertCartridgeImage(*machine, bankedImage(banks)); }
  int32_t read(int32_t address) { return readMemory(memory, address); }
  void write(int32_t address, int32_t value) { writeMemory(memory, address, value); }
};

TEST_F(MapperFixture, WritesBelow8000AreIgnoredAndSlotTwoWritesLastUntilRefilled) {
  load(4);
  write(0x1234, 0x99);
  write(0x5000, 0x99);
  EXPECT_EQ(read(0x1234), 1);
  EXPECT_EQ(read(0x5000), 2);
  write(0x9000, 0x42);
  EXPECT_EQ(read(0x9000), 0x42);
  EXPECT_EQ(memory.romImage[2 * kBankSize + 0x1000], 3);  // the image itself is untouched
  write(0xFFFF, 2);
  EXPECT_EQ(read(0x9000), 3);
}

TEST_F(MapperFixture, BankNumbersWrapByRemainderAndRegistersReadBackFromRam) {
  load(4);
  write(0xFFFF, 5);
  EXPECT_EQ(read(0x8000), 2);  // bank 5 mod 4 = 1
  EXPECT_EQ(read(0xFFFF), 5);
  load(3);  // a remainder, not a mask: bank 3 of 3 is bank 0
  write(0xFFFF, 3);
  EXPECT_EQ(read(0xA000), 1);
  write(0xFFFE, 2);
  EXPECT_EQ(read(0x4000), 3);
}

TEST_F(MapperFixture, SlotZeroKeepsItsFirstKilobyte) {
  load(4);
  write(0xFFFD, 3);
  EXPECT_EQ(read(0x0000), 1);
  EXPECT_EQ(read(0x03FF), 1);
  EXPECT_EQ(read(0x0400), 4);
  EXPECT_EQ(read(0x3FFF), 4);
}

TEST_F(MapperFixture, CartridgeRamMapsInAndOut) {
  load(4);
  write(0xFFFC, 0x08);
  write(0x8000, 0x42);
  write(0xFFFC, 0x08);  // already mapped: the slot must not be refilled
  EXPECT_EQ(read(0x8000), 0x42);
  write(0xFFFC, 0x00);
  EXPECT_EQ(memory.cartRam[0], 0x42);
  EXPECT_EQ(read(0x8000), 0x42);  // RAM stays visible until FFFF is written
  write(0xFFFF, 1);
  EXPECT_EQ(read(0x8000), 2);
  write(0xFFFC, 0x08);
  EXPECT_EQ(read(0x8000), 0x42);
}

TEST_F(MapperFixture, RamEnableWithBit2KeepsRomAndFreezesTheSlot) {
  load(4);
  write(0xFFFC, 0x0C);
  EXPECT_EQ(read(0x8000), 3);
  write(0xFFFF, 1);
  EXPECT_EQ(read(0x8000), 3);
  write(0x8001, 0x77);
  write(0xFFFC, 0x00);
  EXPECT_EQ(memory.cartRam[0], 3);
  EXPECT_EQ(memory.cartRam[1], 0x77);
}

TEST_F(MapperFixture, SystemRamIsMirroredAndAddressesPastFFFFReadZero) {
  load(4);
  write(0xC010, 0x11);
  EXPECT_EQ(read(0xE010), 0x11);
  write(0xE020, 0x22);
  EXPECT_EQ(read(0xC020), 0x22);
  EXPECT_EQ(read(0x10000), 0);
  EXPECT_EQ(read(0x1FFFF), 0);
  write(0x10000, 0x55);  // ignored, and no stray write anywhere
  EXPECT_EQ(read(0xC000), 0);
}

TEST_F(MapperFixture, ImagesOfAnySizeStayInBounds) {
  // After bank 255 is written to every register, what slot 2 shows at BFFF.
  struct Case {
    size_t size;
    int32_t bankCount;
    int32_t lastByteOfSlotTwo;
  };
  const Case cases[] = {
      {0, 0, 0},
      {1, 0, 0},
      {8192, 0, 0},
      {40960, 2, 0xAB},  // 8 KiB header skipped, bank 1 of 2
      {57344, 4, 0},
      {1048577, 64, 0xAB},  // bank 3 of 3.5 lies past the image
      {4194304, 256, 0xAB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    auto fresh = createMachine();
    std::vector<uint8_t> image(c.size, 0xAB);
    insertCartridgeImage(*fresh, image);
    EXPECT_EQ(fresh->memory.bankCount, c.bankCount);
    EXPECT_EQ(fresh->memory.romImage.size(), c.size + 1);  // file length + 1, header or not
    for (int32_t bank : {0, 1, 3, 64, 65, 200, 255}) {
      for (int32_t reg : {0xFFFD, 0xFFFE, 0xFFFF}) writeMemory(fresh->memory, reg, bank);
    }
    EXPECT_EQ(readMemory(fresh->memory, 0xBFFF), c.lastByteOfSlotTwo);
  }
}

TEST_F(MapperFixture, SmallImagesLeaveSlotsAloneOnBankWrites) {
  std::vector<uint8_t> image(8192, 0x5A);
  memory.slotView[0x4000] = 0x99;
  insertCartridgeImage(*machine, image);
  EXPECT_EQ(memory.bankCount, 0);
  writeMemory(memory, 0xFFFE, 1);
  EXPECT_EQ(read(0x4000), 0x99);
}

}  // namespace
