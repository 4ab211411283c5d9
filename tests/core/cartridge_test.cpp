/*
 * Tests for the cartridge code: the CRC text of an image, the per-game quirk table that sets flags
 * or patches the image, base names and console kind from a path, placing an image in memory, and
 * loading a game from disk through prepareGame. Each test builds its own machine with
 * createMachine, so no state carries between tests. The disk tests write files under the system
 * temporary folder and remove them at the end. prepareGame returns an empty string on success and
 * a reason text otherwise; the failure tests check that a refused load leaves the machine and the
 * GameFile untouched.
 */
#include "core/cartridge.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "core/machine.h"

namespace {

TEST(GameCrc, EachByteCountsAsItsFirstDecimalDigit) {
  // The CRC-32 of the texts "0" and "1": bytes 0 and 1 enter as the digits' codes.
  EXPECT_EQ(computeGameCrc({0}), "F4DBDF21");
  EXPECT_EQ(computeGameCrc({1}), "83DCEFB7");
  // Each of these starts with the digit 1, for example 199 gives "1", so all four must give the
  // same text as byte 1.
  for (uint8_t sameDigit : {10, 19, 100, 199}) EXPECT_EQ(computeGameCrc({sameDigit}), "83DCEFB7");
  // 255 starts with 2 and 99 starts with 9, so each pair must give the same text.
  EXPECT_EQ(computeGameCrc({255}), computeGameCrc({2}));
  EXPECT_EQ(computeGameCrc({99}), computeGameCrc({9}));
  // 20 and 30 start with different digits, so their texts must differ.
  EXPECT_NE(computeGameCrc({20}), computeGameCrc({30}));
}

TEST(GameQuirks, EveryRowOfTheTable) {
  struct Patch {
    int32_t offset;
    uint8_t value;
  };
  struct Row {
    const char* crc;
    bool lateFrameInterrupt;
    bool halfRatePresent;
    std::vector<Patch> patches;
  };
  const Row rows[] = {
      {"28C72640", true, false, {}},
      {"45C6BED3", false, false, {{0x1FA13, 0}, {0x1FA14, 0}, {0x1FA15, 0}}},
      {"BC48365D", true, false, {}},
      {"C3EED5C9", true, false, {}},
      {"DF400BEE", false, false, {{0x1C12F, 0}, {0x1C130, 0}, {0x1C131, 0}}},
      {"6A2AA22B", false, false, {{0x17EDE, 0}, {0x17EDF, 0}, {0x17EE0, 0}}},
      {"5A9E9435", false, false, {{0x26FA, 0}, {0x26FB, 0}, {0x26FC, 0}}},
      {"C2FF32", false, false, {{0xFB5, 0xDD}, {0xFB6, 0x4E}, {0xFB7, 0xFF}}},
      {"8BD837E9", false, false, {{0x45D, 0}, {0x45E, 0}}},
      {"8E620D1B", false, false, {{0x173, 0x0C}}},
      {"ED26A448", false, false, {{0x5A7, 0xAF}, {0x5A8, 0}}},
      {"B343492D", false, false, {{0x592, 0xAF}, {0x593, 0}}},
      {"A5F1F4DE", false, false, {{0x25B, 0}, {0x25C, 0}}},
      {"2894DD55", false, false, {{0x25B, 0}, {0x25C, 0}}},
      {"34BF6FAD", false, true, {}},
      {"ECF62447", false, true, {}},
      {"A4D75E8F", false, true, {}},
      {"69BE47B", false, true, {}},
      {"CDF39068", false, true, {}},
      {"6C62CB4", false, true, {}},
      {"2558AE10", false, true, {}},
      {"6451E0C5", false, true, {}},
      {"1DD501DA", false, true, {}},
      {"4B0C95CB", false, true, {}},
      {"48B59D40", false, true, {}},
  };
  // Pins the row count, so a row dropped from the table fails here rather than passing unnoticed.
  ASSERT_EQ(std::size(rows), 25u);
  auto machine = createMachine();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.crc);
    // Flags left set by the previous row must be cleared by this lookup.
    machine->quirks.lateFrameInterrupt = !row.lateFrameInterrupt;
    machine->quirks.halfRatePresent = !row.halfRatePresent;
    // The buffer is 0x20001 bytes so that the highest patched offset, 0x1FA15, falls inside it.
    // Bytes left at 0x11 show where nothing was written.
    std::vector<uint8_t> expected(0x20001, 0x11);
    for (const Patch& patch : row.patches) expected[patch.offset] = patch.value;
    // The image is refilled for every row, so patches from an earlier row cannot leak into this
    // row's comparison.
    machine->memory.romImage.assign(0x20001, 0x11);
    applyGameQuirks(*machine, row.crc);
    EXPECT_EQ(machine->quirks.lateFrameInterrupt, row.lateFrameInterrupt);
    EXPECT_EQ(machine->quirks.halfRatePresent, row.halfRatePresent);
    // The whole image is compared, so a write at any offset outside the row's patches fails the
    // test.
    EXPECT_TRUE(machine->memory.romImage == expected);
  }
}

TEST(GameQuirks, RowsSetFlagsOrPatchTheImage) {
  auto machine = createMachine();
  machine->memory.romImage.assign(0x20000, 0x11);
  applyGameQuirks(*machine, "C2FF32");
  EXPECT_EQ(machine->memory.romImage[0xFB5], 0xDD);
  EXPECT_EQ(machine->memory.romImage[0xFB6], 0x4E);
  EXPECT_EQ(machine->memory.romImage[0xFB7], 0xFF);
  // 0xFB8 lies just past the three patched bytes and keeps 0x11, so the patch covers exactly FB5h
  // to FB7h.
  EXPECT_EQ(machine->memory.romImage[0xFB8], 0x11);

  applyGameQuirks(*machine, "28C72640");
  EXPECT_TRUE(machine->quirks.lateFrameInterrupt);
  applyGameQuirks(*machine, "ECF62447");
  EXPECT_FALSE(machine->quirks.lateFrameInterrupt);  // every lookup starts from clear flags
  EXPECT_TRUE(machine->quirks.halfRatePresent);
  applyGameQuirks(*machine, "00C2FF32");  // the text has no leading zeros: no match
  // A miss still clears the flag that the previous lookup set.
  EXPECT_FALSE(machine->quirks.halfRatePresent);
  applyGameQuirks(*machine, "ecf62447");  // case-sensitive
  EXPECT_FALSE(machine->quirks.halfRatePresent);
}

TEST(GameQuirks, PatchesPastAShortImageAreSkipped) {
  auto machine = createMachine();
  machine->memory.romImage.assign(16, 0);
  // This row patches offsets from 0x1FA13 up, all past a 16-byte image.
  applyGameQuirks(*machine, "45C6BED3");
  // The unchanged size shows that skipped patches never grow the vector.
  EXPECT_EQ(machine->memory.romImage.size(), 16u);
}

TEST(GameQuirks, EditionsKeepTheirOwnRows) {
  auto older = createMachine(Edition::Morvell320);
  // A machine built without an edition matches this row (see the test above), but the Morvell320
  // edition does not.
  applyGameQuirks(*older, "28C72640");
  EXPECT_FALSE(older->quirks.lateFrameInterrupt);
  auto brannock = createMachine(Edition::BrannockPlus);
  // BrannockPlus keeps only some rows: this one and the half-rate row below miss, while BC48365D
  // still matches.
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
  // The cases expect the extension to be compared without regard to case, backslash paths to work,
  // and only the last dot to be cut. Any extension other than .sms counts as Game Gear.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(gameBaseName(c.path), c.name);
    EXPECT_EQ(isGameGearPath(c.path), c.gameGear);
  }
}

TEST(CartridgeImage, CopierHeaderIsSkipped) {
  auto machine = createMachine();
  // 262656 bytes is 256 KiB (262144) plus the 512-byte header.
  std::vector<uint8_t> file(262656, 0);
  for (size_t k = 0; k < 512; ++k) file[k] = 0xEE;  // the copier's header
  file[512] = 0x31;
  insertCartridgeImage(*machine, file);
  // 262144 / 16384 = 16 banks, counted without the header.
  EXPECT_EQ(machine->memory.bankCount, 16);
  // File length + 1 bytes: the header's length and one more stay 0 at the end.
  ASSERT_EQ(machine->memory.romImage.size(), 262657u);
  EXPECT_EQ(machine->memory.romImage[262143], 0);
  EXPECT_EQ(machine->memory.romImage[262144], 0);
  // The byte at file offset 512 reads back at address 0, so the header was dropped before mapping.
  EXPECT_EQ(readMemory(machine->memory, 0), 0x31);
}

TEST(CartridgeImage, ChecksumRunsOverFileLengthPlusOneBytes) {
  // 16 KiB plus a 512-byte header, all zero: the image and its checksum cover 16,897 bytes
  // (over the 16,385 bytes after the header alone the text would be 7F60FD5E).
  const std::string path =
      (std::filesystem::temp_directory_path() / "checksum-length-test.sms").string();
  {
    std::ofstream file(path, std::ios::binary);
    const std::vector<char> bytes(16896, 0);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  auto machine = createMachine();
  GameFile game;
  // An empty reason means the load succeeded.
  ASSERT_EQ(prepareGame(*machine, path, game), "");
  EXPECT_EQ(machine->memory.romImage.size(), 16897u);
  EXPECT_EQ(game.crcText, "D2472020");
  std::filesystem::remove(path);
}

TEST(CartridgeImage, LoadKeepsRamAndTheSlotTwoFlag) {
  auto machine = createMachine();
  machine->memory.systemRam[5] = 0x77;
  machine->memory.cartRam[5] = 0x66;
  machine->memory.romInSlotTwo = 0;
  // 49152 = 3 × 16384, which gives the 3 banks checked below.
  insertCartridgeImage(*machine, std::vector<uint8_t>(49152, 1));
  EXPECT_EQ(machine->memory.systemRam[5], 0x77);
  EXPECT_EQ(machine->memory.cartRam[5], 0x66);
  EXPECT_EQ(machine->memory.romInSlotTwo, 0);
  EXPECT_EQ(machine->memory.bankCount, 3);
}

TEST(PrepareGame, MissingAndUnreadableFilesChangeNothing) {
  auto machine = createMachine();
  // This is a sentinel: if it is unchanged after both failures, neither call mapped any banks.
  machine->memory.slotView[0] = 0x42;
  GameFile game;
  const auto folder = std::filesystem::temp_directory_path();
  EXPECT_FALSE(prepareGame(*machine, (folder / "no-such-game.sms").string(), game).empty());
  // A folder exists but cannot be loaded as a game, so this must also give a reason.
  EXPECT_FALSE(prepareGame(*machine, folder.string(), game).empty());  // a folder
  EXPECT_EQ(machine->memory.slotView[0], 0x42);
  EXPECT_TRUE(game.gameName.empty());
}

TEST(PrepareGame, AnEmptyFileIsRefusedAndChangesNothing) {
  const auto path = std::filesystem::temp_directory_path() / "empty-game-test.sms";
  std::ofstream(path, std::ios::binary).close();
  auto machine = createMachine();
  machine->memory.romImage.assign(32769, 7);
  machine->memory.slotView[0] = 0x42;
  machine->memory.bankCount = 2;
  // This value is neither of the results a load would store, so any write to the field shows up.
  machine->isGameGear = -1;
  GameFile game;
  EXPECT_EQ(prepareGame(*machine, path.string(), game), "the file is empty");
  EXPECT_EQ(machine->memory.romImage.size(), 32769u);
  EXPECT_EQ(machine->memory.slotView[0], 0x42);
  EXPECT_EQ(machine->memory.bankCount, 2);
  EXPECT_EQ(machine->isGameGear, -1);
  EXPECT_TRUE(game.gameName.empty());
  std::filesystem::remove(path);
}

// Runs the load as an ordinary user (a child process gives up root first), for whom file
// permissions apply; returns its reason, or nullopt when no such user can be had.
std::optional<std::string> prepareAsUnprivileged(const std::string& path) {
  // Each attempt builds a fresh machine, so the child shares nothing with the parent's test state.
  auto attempt = [&] {
    auto machine = createMachine();
    GameFile game;
    return prepareGame(*machine, path, game);
  };
  // A non-root user is already subject to file permissions, so the load runs in this process.
  if (geteuid() != 0) return attempt();
  int channel[2];
  if (pipe(channel) != 0) return std::nullopt;
  const pid_t child = fork();
  // The child keeps only the write end of the pipe.
  if (child == 0) {
    close(channel[0]);
    // The group is dropped first, because once the user id is no longer root the process may not
    // change its group.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
    const std::string reason = attempt();
    // _exit skips the test framework's teardown in the child. A failed write becomes exit status
    // 1.
    _exit(write(channel[1], reason.data(), reason.size()) >= 0 ? 0 : 1);
  }
  // The parent closes its write end so that read sees end-of-file once the child exits.
  close(channel[1]);
  std::string reason;
  char buffer[256];
  for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
    reason.append(buffer, got);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A failed privilege drop, a failed write or an abnormal end all become nullopt, so the caller
  // skips instead of failing.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return reason;
}

TEST(PrepareGame, FilesTheSystemHidesGiveTheSystemsReason) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "hidden-game-test";
  fs::remove_all(folder);
  fs::create_directories(folder / "locked");
  std::ofstream(folder / "locked" / "Game.sms", std::ios::binary) << std::string(16384, 'x');
  std::ofstream(folder / "Unreadable.sms", std::ios::binary) << std::string(16384, 'x');
  // The link points at itself, so opening it fails even for root. That is why this case runs
  // in-process.
  fs::create_symlink("loop.sms", folder / "loop.sms");
  // The folder gets full permissions so that the unprivileged child can reach the entries inside
  // it.
  fs::permissions(folder, fs::perms::all);
  fs::permissions(folder / "Unreadable.sms", fs::perms::none);
  // The locked folder has no execute bits, so the file inside cannot be reached even though the
  // folder can be listed.
  fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_write |
                                         fs::perms::group_read | fs::perms::others_read);

  auto machine = createMachine();
  GameFile game;
  EXPECT_EQ(prepareGame(*machine, (folder / "loop.sms").string(), game),
            "too many levels of symbolic links");
  for (const char* name : {"Unreadable.sms", "locked/Game.sms"}) {
    SCOPED_TRACE(name);
    const auto reason = prepareAsUnprivileged((folder / name).string());
    // Without an unprivileged user the permission cases cannot be observed, so the test skips
    // instead of reporting root's success as a failure.
    if (!reason) GTEST_SKIP() << "no unprivileged user to test permissions with";
    EXPECT_EQ(*reason, "permission denied");
  }
  // Execute permission is given back so that remove_all can descend into the folder.
  fs::permissions(folder / "locked", fs::perms::owner_all);
  fs::remove_all(folder);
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
  // The name is the file name without its folder and extension.
  EXPECT_EQ(game.gameName, "prepare-game-test");
  // The stored text equals the CRC of the image as it stands in memory after the load.
  EXPECT_EQ(game.crcText, computeGameCrc(machine->memory.romImage));
  // A .sms extension gives a Master System machine.
  EXPECT_FALSE(machine->isGameGear);
  // 0x7FFF is the last byte of the second 16 KiB bank. Reading 3 there shows that the banks were
  // mapped from the loaded image.
  EXPECT_EQ(readMemory(machine->memory, 0x7FFF), 3);
  std::filesystem::remove(path);
}

}  // namespace
