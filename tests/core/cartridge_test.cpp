#include "core/cartridge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/machine.h"

namespace {

TEST(GameCrc, EachByteCountsAsItsFirstDecimalDigit) {
  // The CRC-32 of the texts "0" and "1": bytes 0 and 1 enter as the digits' codes.
  EXPECT_EQ(computeGameCrc({0}), "F4DBDF21");
  EXPECT_EQ(computeGameCrc({1}), "83DCEFB7");
  for (uint8_t sameDigit : {10, 19, 100, 199}) EXPECT_EQ(computeGameCrc({sameDigit}), "83DCEFB7");
  EXPECT_EQ(computeGameCrc({255}), computeGameCrc({2}));
  EXPECT_EQ(computeGameCrc({99}), computeGameCrc({9}));
  EXPECT_NE(computeGameCrc({20}), computeGameCrc({30}));
}

TEST(GameQuirks, RowsSetFlagsOrPatchTheImage) {
  auto machine = createMachine();
  machine->memory.romImage.assign(0x20000, 0x11);
  applyGameQuirks(*machine, "C2FF32");
  EXPECT_EQ(machine->memory.romImage[0xFB5], 0xDD);
  EXPECT_EQ(machine->memory.romImage[0xFB6], 0x4E);
  EXPECT_EQ(machine->memory.romImage[0xFB7], 0xFF);
  EXPECT_EQ(machine->memory.romImage[0xFB8], 0x11);

  applyGameQuirks(*machine, "28C72640");
  EXPECT_TRUE(machine->quirks.lateFrameInterrupt);
  applyGameQuirks(*machine, "ECF62447");
  EXPECT_FALSE(machine->quirks.lateFrameInterrupt);  // every lookup starts from clear flags
  EXPECT_TRUE(machine->quirks.halfRatePresent);
  applyGameQuirks(*machine, "00C2FF32");  // the text has no leading zeros: no match
  EXPECT_FALSE(machine->quirks.halfRatePresent);
  applyGameQuirks(*machine, "ecf62447");  // case-sensitive
  EXPECT_FALSE(machine->quirks.halfRatePresent);
}

TEST(GameQuirks, PatchesPastAShortImageAreSkipped) {
  auto machine = createMachine();
  machine->memory.romImage.assign(16, 0);
  applyGameQuirks(*machine, "45C6BED3");
  EXPECT_EQ(machine->memory.romImage.size(), 16u);
}

TEST(GameQuirks, EditionsKeepTheirOwnRows) {
  auto older = createMachine(Edition::Morvell320);
  applyGameQuirks(*older, "28C72640");
  EXPECT_FALSE(older->quirks.lateFrameInterrupt);
  auto brannock = createMachine(Edition::BrannockPlus);
  applyGameQuirks(*brannock, "C3EED5C9");
  EXPECT_FALSE(brannock->quirks.lateFrameInterrupt);
  applyGameQuirks(*brannock, "BC48365D");
  EXPECT_TRUE(brannock->quirks.lateFrameInterrupt);
  applyGameQuirks(*brannock, "34BF6FAD");
  EXPECT_FALSE(brannock->quirks.halfRatePresent);
}

TEST(GameNames, BaseNameAndConsoleKindFollowTheExtension) {
  struct Case {
    const char* path;
    const char* name;
    bool gameGear;
  };
  const Case cases[] = {
      {"/roms/Puzzle.SMS", "Puzzle", false}, {"C:\\roms\\Puzzle.sms", "Puzzle", false},
      {"/roms/Racer.gg", "Racer", true},     {"/roms/Racer.GG", "Racer", true},
      {"/roms/Disk.bin", "Disk", true},      {"/roms/Pack.zip", "Pack", true},
      {"Odd.name.sms", "Odd.name", false},   {"x", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(gameBaseName(c.path), c.name);
    EXPECT_EQ(isGameGearPath(c.path), c.gameGear);
  }
}

TEST(CartridgeImage, CopierHeaderIsSkipped) {
  auto machine = createMachine();
  std::vector<uint8_t> file(262656, 0);
  for (size_t k = 0; k < 512; ++k) file[k] = 0xEE;  // the copier's header
  file[512] = 0x31;
  insertCartridgeImage(*machine, file);
  EXPECT_EQ(machine->memory.bankCount, 16);
  EXPECT_EQ(machine->memory.romImage.size(), 262145u);
  EXPECT_EQ(readMemory(machine->memory, 0), 0x31);
}

TEST(CartridgeImage, LoadKeepsRamAndTheSlotTwoFlag) {
  auto machine = createMachine();
  machine->memory.systemRam[5] = 0x77;
  machine->memory.cartRam[5] = 0x66;
  machine->memory.romInSlotTwo = 0;
  insertCartridgeImage(*machine, std::vector<uint8_t>(49152, 1));
  EXPECT_EQ(machine->memory.systemRam[5], 0x77);
  EXPECT_EQ(machine->memory.cartRam[5], 0x66);
  EXPECT_EQ(machine->memory.romInSlotTwo, 0);
  EXPECT_EQ(machine->memory.bankCount, 3);
}

TEST(PrepareGame, MissingAndUnreadableFilesChangeNothing) {
  auto machine = createMachine();
  machine->memory.slotView[0] = 0x42;
  GameFile game;
  const auto folder = std::filesystem::temp_directory_path();
  EXPECT_FALSE(prepareGame(*machine, (folder / "no-such-game.sms").string(), game).empty());
  EXPECT_FALSE(prepareGame(*machine, folder.string(), game).empty());  // a folder
  EXPECT_EQ(machine->memory.slotView[0], 0x42);
  EXPECT_TRUE(game.gameName.empty());
}

TEST(PrepareGame, PatchesAreInPlaceBeforeTheBanksAreMapped) {
  auto machine = createMachine();
  const auto path = std::filesystem::temp_directory_path() / "prepare-game-test.sms";
  {
    std::ofstream file(path, std::ios::binary);
    const std::vector<char> bytes(32768, 3);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  GameFile game;
  ASSERT_EQ(prepareGame(*machine, path.string(), game), "");
  EXPECT_EQ(game.gameName, "prepare-game-test");
  EXPECT_EQ(game.crcText, computeGameCrc(machine->memory.romImage));
  EXPECT_FALSE(machine->isGameGear);
  EXPECT_EQ(readMemory(machine->memory, 0x7FFF), 3);
  std::filesystem::remove(path);
}

}  // namespace
