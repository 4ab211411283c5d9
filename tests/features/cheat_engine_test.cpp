/*
 * Checks the cheat feature end to end. readCheatCode parses the last nine characters of a list
 * entry into a RAM offset and a byte. addCheatEntry and removeCheatEntries edit the text list in
 * CheatState, and enableCheats copies chosen entries into numbered slots. applyCheats writes those
 * slots into MemoryMap system RAM until clearCheatSlots empties them. The list and the slots are
 * separate state, so removing entries leaves the slots as they were; saveCheatList and
 * loadCheatList keep the list in a file for each game.
 */
#include "features/cheat_engine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "core/memory_map.h"

namespace fs = std::filesystem;

namespace {

// One parse case: the entry text, the form readCheatCode should report, and the offset and value,
// which are checked only for Valid cases.
struct CodeCase {
  const char* entry;
  CheatCodeForm form;
  int32_t offset;
  int32_t value;
};

TEST(CheatCode, ReadFromTheLastNineCharacters) {
  // The code is the last nine characters: six hex address digits, one separator (a colon works as
  // well as a dash), then two hex value digits in either case. Only 00C000 to 00DFFF parse as
  // Valid; 00DFFF gives offset 0xDFFF - 0xC000 = 0x1FFF. Text before the code is ignored, even
  // another " - ".
  const CodeCase cases[] = {
      {"Lives - 00C0D9-05", CheatCodeForm::Valid, 0xD9, 0x05},
      {"lower - 00c0d9-0a", CheatCodeForm::Valid, 0xD9, 0x0A},
      {"any separator - 00C0D9:05", CheatCodeForm::Valid, 0xD9, 0x05},
      {"A - B - 00C0D9-05", CheatCodeForm::Valid, 0xD9, 0x05},  // " - " in the description
      {"first byte - 00C000-05", CheatCodeForm::Valid, 0x0000, 0x05},
      {"last byte - 00DFFF-FF", CheatCodeForm::Valid, 0x1FFF, 0xFF},
      {"zero value - 00C123-00", CheatCodeForm::Valid, 0x123, 0x00},
      {"four digits - C0D9-05", CheatCodeForm::Malformed, 0, 0},  // reads "- C0D9" as address
      {"short value - 00C0D9-5", CheatCodeForm::Malformed, 0, 0},
      {"not hex - 00C0G9-05", CheatCodeForm::Malformed, 0, 0},
      {"value not hex - 00C0D9-0Z", CheatCodeForm::Malformed, 0, 0},
      {"a - b", CheatCodeForm::Malformed, 0, 0},
      {"", CheatCodeForm::Malformed, 0, 0},
      {"mirror - 00E000-05", CheatCodeForm::OutsideRam, 0, 0},
      {"cartridge - 00BFFF-05", CheatCodeForm::OutsideRam, 0, 0},
      {"six digits - 01C000-05", CheatCodeForm::OutsideRam, 0, 0},
  };
  for (const CodeCase& c : cases) {
    CheatCode code;
    EXPECT_EQ(readCheatCode(c.entry, code), c.form) << c.entry;
    // Malformed and OutsideRam results give no offset or value to compare.
    if (c.form != CheatCodeForm::Valid) continue;
    EXPECT_EQ(code.offset, c.offset) << c.entry;
    EXPECT_EQ(code.value, c.value) << c.entry;
  }
}

// An entry is stored as "description - code" and is refused when either text is empty.
TEST(CheatList, EntriesNeedBothTextsAndRemovalLeavesSlots) {
  CheatState state;
  EXPECT_FALSE(addCheatEntry(state, "", "00C0D9-05"));
  EXPECT_FALSE(addCheatEntry(state, "Lives", ""));
  ASSERT_TRUE(addCheatEntry(state, "Lives", "00C0D9-05"));
  ASSERT_TRUE(addCheatEntry(state, "Time", "00C0E0-63"));
  ASSERT_TRUE(addCheatEntry(state, "Keys", "00C0E1-09"));
  EXPECT_EQ(state.list, (std::vector<std::string>{"Lives - 00C0D9-05", "Time - 00C0E0-63",
                                                  "Keys - 00C0E1-09"}));
  enableCheats(state, {0});
  // Positions arrive unsorted and with a repeat; removing 2 and 0 leaves only the middle entry,
  // and the repeated 2 removes nothing more.
  removeCheatEntries(state, {2, 0, 2});
  EXPECT_EQ(state.list, std::vector<std::string>{"Time - 00C0E0-63"});
  EXPECT_EQ(state.cheatAddress[0], 0xD9);  // still active until "Disable all"
  EXPECT_TRUE(state.cheatsActive);
}

// Texts pasted with line breaks still make one entry, one line of the cheat file.
TEST(CheatList, PastedLineBreaksStayOutOfTheEntry) {
  // Runs of line breaks in a description become one space, and those at either end are dropped.
  // Codes lose their line breaks entirely, so "\n00C0D9\r-05" becomes 00C0D9-05. A text left empty
  // adds nothing.
  const struct {
    const char* description;
    const char* code;
    const char* entry;  // null: nothing added
  } cases[] = {
      {"Lives\r\nof player 1", "00C0D9-05\r\n", "Lives of player 1 - 00C0D9-05"},
      {"\nLives\n\nleft\r", "\n00C0D9\r-05", "Lives left - 00C0D9-05"},
      {"Lives", "00C0D9-\n05", "Lives - 00C0D9-05"},
      {"\r\n", "00C0D9-05", nullptr},
      {"Lives", "\n", nullptr},
  };
  for (const auto& c : cases) {
    CheatState state;
    EXPECT_EQ(addCheatEntry(state, c.description, c.code), c.entry != nullptr) << c.description;
    if (!c.entry) continue;
    ASSERT_EQ(state.list, std::vector<std::string>{c.entry});
    CheatCode code;
    // The joined entry must still parse, so no space was left inside the code.
    EXPECT_EQ(readCheatCode(state.list[0], code), CheatCodeForm::Valid);
  }
}

// An enabled slot is written again on each applyCheats call, whatever the game stored there since.
TEST(CheatSlots, EnabledCodeHoldsItsByteEveryFrame) {
  CheatState state;
  MemoryMap memory;
  addCheatEntry(state, "Lives", "00C0D9-05");
  EXPECT_TRUE(enableCheats(state, {0}).empty());
  for (int frame = 0; frame < 3; ++frame) {
    writeMemory(memory, 0xC0D9, 0x01);  // the game loses a life
    applyCheats(state, memory);
    EXPECT_EQ(memory.systemRam[0xD9], 0x05);
  }
  // Emptying the slots stops the rewriting, so the game's 0x01 stays.
  clearCheatSlots(state);
  writeMemory(memory, 0xC0D9, 0x01);
  applyCheats(state, memory);
  EXPECT_EQ(memory.systemRam[0xD9], 0x01);
}

TEST(CheatSlots, ZeroValueOrAddressC000TakesASlotButNeverWrites) {
  CheatState state;
  MemoryMap memory;
  memory.systemRam[0x123] = 0x77;
  memory.systemRam[0x000] = 0x66;
  addCheatEntry(state, "zero", "00C123-00");
  addCheatEntry(state, "first", "00C000-05");
  addCheatEntry(state, "real", "00C010-42");
  // The zero-value code and the C000 code (offset 0) take slots 0 and 1 but write nothing. The
  // preset bytes 0x77 and 0x66 show this below.
  enableCheats(state, {0, 1, 2});
  EXPECT_EQ(state.cheatAddress[0], 0x123);
  EXPECT_EQ(state.cheatValue[1], 0x05);
  EXPECT_EQ(state.cheatAddress[2], 0x10);  // the two codes above hold their slots
  applyCheats(state, memory);
  EXPECT_EQ(memory.systemRam[0x123], 0x77);
  EXPECT_EQ(memory.systemRam[0x000], 0x66);
  EXPECT_EQ(memory.systemRam[0x010], 0x42);
}

TEST(CheatSlots, FiftySlotsThenSkippedAndDisableAllFreesThem) {
  CheatState state;
  MemoryMap memory;
  for (int i = 0; i < 51; ++i) {
    char code[16];
    // Entry i holds address 0xC200 + i; for example, entry 50 is 00C232-01, offset 0x232.
    std::snprintf(code, sizeof code, "00C%03X-01", 0x200 + i);
    addCheatEntry(state, "code", code);
  }
  std::vector<int> first50(50);
  for (int i = 0; i < 50; ++i) first50[i] = i;
  EXPECT_TRUE(enableCheats(state, first50).empty());
  EXPECT_TRUE(enableCheats(state, {50}).empty());  // no free slot: skipped silently
  applyCheats(state, memory);
  // The fiftieth slot, offset 0x231, was written, but the skipped 51st code's offset 0x232 was
  // not.
  EXPECT_EQ(memory.systemRam[0x200 + 49], 0x01);
  EXPECT_EQ(memory.systemRam[0x200 + 50], 0x00);

  clearCheatSlots(state);
  EXPECT_FALSE(state.cheatsActive);
  for (int slot = 0; slot < kCheatSlotCount; ++slot) {
    EXPECT_EQ(state.cheatAddress[slot], 0);
    EXPECT_EQ(state.cheatValue[slot], 0);
  }
  // After the clear every slot is free again, so the 51st code now takes slot 0.
  enableCheats(state, {50});
  EXPECT_EQ(state.cheatAddress[0], 0x200 + 50);
}

TEST(CheatSlots, LaterSlotWinsAndRepeatsTakeFurtherSlots) {
  CheatState state;
  MemoryMap memory;
  addCheatEntry(state, "low", "00C010-11");
  addCheatEntry(state, "high", "00C010-22");
  enableCheats(state, {1, 0});  // taken from the top of the list down, whatever the order
  EXPECT_EQ(state.cheatValue[0], 0x11);
  EXPECT_EQ(state.cheatValue[1], 0x22);
  applyCheats(state, memory);
  // Slots are applied in slot order, so slot 1's 0x22 overwrites slot 0's 0x11 at the same offset.
  EXPECT_EQ(memory.systemRam[0x10], 0x22);

  enableCheats(state, {0});  // already active: stored again, in slot 2, and now wins
  EXPECT_EQ(state.cheatValue[2], 0x11);
  applyCheats(state, memory);
  EXPECT_EQ(memory.systemRam[0x10], 0x11);
}

TEST(CheatSlots, BadCodesAreNamedAndNeverStored) {
  CheatState state;
  MemoryMap memory;
  addCheatEntry(state, "four digits", "C0D9-05");
  addCheatEntry(state, "mirror", "00E010-05");
  addCheatEntry(state, "good", "00C010-05");
  addCheatEntry(state, "garbage", "zz!");
  // enableCheats returns, in list order, the positions that are malformed or outside RAM. The one
  // good code takes slot 0, and slot 1 stays empty.
  EXPECT_EQ(enableCheats(state, {0, 1, 2, 3}), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(state.cheatAddress[0], 0x10);
  EXPECT_EQ(state.cheatAddress[1], 0);
  EXPECT_TRUE(state.cheatsActive);
  // A copy of all RAM, so the loop below can prove that only offset 0x10 changed.
  const auto before = memory.systemRam;
  applyCheats(state, memory);
  for (size_t i = 0; i < before.size(); ++i) {
    if (i != 0x10) {
      EXPECT_EQ(memory.systemRam[i], before[i]) << i;
    }
  }
}

TEST(CheatSlots, NothingSelectedChangesNothing) {
  CheatState state;
  addCheatEntry(state, "Lives", "00C0D9-05");
  EXPECT_TRUE(enableCheats(state, {}).empty());
  EXPECT_TRUE(enableCheats(state, {7}).empty());  // not a list position
  EXPECT_FALSE(state.cheatsActive);
  EXPECT_EQ(state.cheatAddress[0], 0);
}

// Gives each file test a fresh folder under the system temporary directory, with helpers that read
// or write a file's raw bytes.
class CheatFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // The random number keeps separate fixtures from sharing one folder.
    folder = fs::temp_directory_path() / ("morvell-cheats-" + std::to_string(random()));
    fs::create_directories(folder);
  }
  // Removes the folder with anything a test left in it.
  void TearDown() override { fs::remove_all(folder); }

  std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }

  fs::path folder;
};

// Entries are saved byte for byte: high bytes, tabs, quotes and outer spaces all survive. Each
// entry ends with CRLF, including an empty last one.
TEST_F(CheatFile, RoundTripKeepsEveryByte) {
  CheatState state;
  state.list = {"Lives - 00C0D9-05",
                "caf\xE9 \xA3 5 - \xFF\x80 - tabs\there $ and \"quotes\" - 00C0E0-63",
                "  spaces kept   - 00c0e1-0a  ", ""};
  ASSERT_TRUE(saveCheatList(state, folder, "Puzzle"));
  const fs::path file = folder / "Puzzle.par";
  EXPECT_EQ(cheatFilePath(folder, "Puzzle"), file);
  EXPECT_EQ(fileBytes(file),
            state.list[0] + "\r\n" + state.list[1] + "\r\n" + state.list[2] + "\r\n" + "\r\n");
  // A successful save leaves no .par.new file beside the list.
  EXPECT_FALSE(fs::exists(folder / "Puzzle.par.new"));

  CheatState read;
  read.list = {"already there"};
  loadCheatList(read, file);
  ASSERT_EQ(read.list.size(), 5u);  // appended, not replaced
  EXPECT_EQ(std::vector<std::string>(read.list.begin() + 1, read.list.end()), state.list);
}

TEST_F(CheatFile, AnEntryTypedWithALineBreakReloadsAsOne) {
  CheatState state;
  ASSERT_TRUE(addCheatEntry(state, "Lives\nleft", "00C0D9-05\n"));
  ASSERT_TRUE(saveCheatList(state, folder, "Puzzle"));
  CheatState read;
  loadCheatList(read, folder / "Puzzle.par");
  EXPECT_EQ(read.list, state.list);
}

// A line may end in LF, in CRLF or at the end of the file, and the CR is not kept in the entry.
TEST_F(CheatFile, ReadsLinesEndedByLineFeedsOrNothing) {
  writeBytes(folder / "Hand.par", "a - 00C001-01\nb - 00C002-02\r\nc - 00C003-03");
  CheatState state;
  loadCheatList(state, folder / "Hand.par");
  EXPECT_EQ(state.list,
            (std::vector<std::string>{"a - 00C001-01", "b - 00C002-02", "c - 00C003-03"}));

  // A missing file and an empty file both add nothing to the list.
  CheatState none;
  loadCheatList(none, folder / "Missing.par");
  writeBytes(folder / "Empty.par", "");
  loadCheatList(none, folder / "Empty.par");
  EXPECT_TRUE(none.list.empty());
}

// Saving an empty list deletes the existing file and still succeeds. Saving with an empty game
// name writes no file and also returns true.
TEST_F(CheatFile, EmptyListDeletesTheFileAndNoGameNameWritesNothing) {
  CheatState state;
  addCheatEntry(state, "Lives", "00C0D9-05");
  ASSERT_TRUE(saveCheatList(state, folder, "Puzzle"));
  ASSERT_TRUE(fs::exists(folder / "Puzzle.par"));
  removeCheatEntries(state, {0});
  EXPECT_TRUE(saveCheatList(state, folder, "Puzzle"));
  EXPECT_FALSE(fs::exists(folder / "Puzzle.par"));
  EXPECT_TRUE(saveCheatList(state, folder, "Puzzle"));  // no file, empty list: nothing

  addCheatEntry(state, "Lives", "00C0D9-05");
  EXPECT_TRUE(saveCheatList(state, folder, ""));
  EXPECT_TRUE(fs::is_empty(folder));
  clearCheatList(state);
  EXPECT_TRUE(state.list.empty());
}

// A folder at Puzzle.par.new blocks the new contents, so saveCheatList returns false and the old
// Puzzle.par keeps its bytes.
TEST_F(CheatFile, FailedWriteKeepsTheSavedList) {
  writeBytes(folder / "Puzzle.par", "old - 00C0D9-05\r\n");
  fs::create_directory(folder / "Puzzle.par.new");  // the new contents cannot be written
  CheatState state;
  addCheatEntry(state, "new", "00C0D9-06");
  EXPECT_FALSE(saveCheatList(state, folder, "Puzzle"));
  EXPECT_EQ(fileBytes(folder / "Puzzle.par"), "old - 00C0D9-05\r\n");
  // A folder that does not exist also makes the save return false.
  EXPECT_FALSE(saveCheatList(state, folder / "missing folder", "Puzzle"));
}

}  // namespace
