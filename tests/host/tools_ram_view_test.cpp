/*
 * Checks the helpers behind the memory editor and value search directly on a MemoryMap, without
 * any window. It covers the row text format, pokes into system RAM, parsing a search value and
 * running the search, and the view start chosen for a search result.
 */
#include <gtest/gtest.h>

#include "core/memory_map.h"
#include "tools/ram_view.h"

namespace {

TEST(RamView, RowTextShowsSixteenBytesInTwoGroups) {
  MemoryMap memory;
  // Sixteen arbitrary bytes fill the first row, so every digit position of both 8-byte groups is
  // checked.
  const uint8_t bytes[16] = {0x00, 0xFF, 0xA1, 0xDE, 0x47, 0x34, 0x42, 0xDE,
                             0xFE, 0xDE, 0x41, 0x0E, 0xE0, 0x41, 0xCC, 0xCE};
  std::copy(std::begin(bytes), std::end(bytes), memory.systemRam.begin());
  const QString row = memoryRowText(memory, 0);
  // The row has the "$C000 - " prefix, then two upper-case digits per byte separated by single
  // spaces, with four spaces between the two groups of eight.
  EXPECT_EQ(row, "$C000 - 00 FF A1 DE 47 34 42 DE    FE DE 41 0E E0 41 CC CE");
  EXPECT_EQ(row.size(), kRowTextLength);

  // $DFFF, the last byte of system RAM, ends the row that starts at $DFF0.
  memory.systemRam[0x1FFF] = 0x5A;
  EXPECT_EQ(memoryRowText(memory, 0x1FF0).left(8), "$DFF0 - ");
  EXPECT_TRUE(memoryRowText(memory, 0x1FF0).endsWith("5A"));
  // A dragged scroll box gives unaligned views; the address column follows them.
  EXPECT_EQ(memoryRowText(memory, 5).left(14), "$C005 - 34 42 ");
}

TEST(RamView, PokeWritesTheLowByteOfSystemRamOnly) {
  struct Case {
    const char* address;
    const char* value;
    bool written;
    int32_t offset;
    uint8_t byte;
  };
  // "C0$1$0" is taken as $C010 and "$7" as 07, so "$" signs inside the text are dropped. "C0 12"
  // is refused, and $BFFF and $E000, just outside $C000-$DFFF, write nothing.
  const Case cases[] = {
      {"$C010", "FF", true, 0x10, 0xFF},  {"c010", "ff", true, 0x10, 0xFF},
      {"C0$1$0", "$7", true, 0x10, 0x07}, {"$C011", "1A5", true, 0x11, 0xA5},
      {"$C000", "01", true, 0x00, 0x01},  {"$DFFF", "02", true, 0x1FFF, 0x02},
      {"$BFFF", "03", false, 0, 0},       {"$E000", "03", false, 0, 0},
      {"$10000", "03", false, 0, 0},      {"", "03", false, 0, 0},
      {"$C012", "", false, 0, 0},         {"$C012", "zz", false, 0, 0},
      {"C0 12", "01", false, 0, 0},
  };
  for (const Case& c : cases) {
    MemoryMap memory;
    // slotView is filled, so the check below would show any stray write into it.
    memory.slotView.fill(0xEE);
    const auto before = memory.systemRam;
    EXPECT_EQ(pokeRam(memory, c.address, c.value), c.written) << c.address << " " << c.value;
    auto expected = before;
    if (c.written) expected[c.offset] = c.byte;
    EXPECT_EQ(memory.systemRam, expected) << c.address << " " << c.value;
    EXPECT_EQ(memory.slotView[0], 0xEE);
  }
}

TEST(RamView, SearchReadsEitherBaseAndFindsBytesOnly) {
  MemoryMap memory;
  memory.systemRam[5] = 0x0A;
  memory.systemRam[0x1FFF] = 0x0A;
  memory.systemRam[0x123] = 0xFF;
  struct Case {
    const char* text;
    bool hexadecimal;
    bool valid;
    QStringList found;
  };
  // Hexadecimal accepts any number of leading zeros and surrounding spaces as long as the value
  // stays at most FFFF; "0010000" is refused. "1A" is refused as decimal. 300, -1 and FFFF parse
  // but match no byte.
  const Case cases[] = {
      {"0A", true, true, {"$C005", "$DFFF"}},
      {"0a", true, true, {"$C005", "$DFFF"}},
      {"10", false, true, {"$C005", "$DFFF"}},
      {"$FF", true, true, {"$C123"}},
      {"255", false, true, {"$C123"}},
      {"300", false, true, {}},
      {"-1", false, true, {}},
      {"FFFF", true, true, {}},
      {"10000", true, false, {}},
      {"0000A", true, true, {"$C005", "$DFFF"}},
      {"$000000000FF", true, true, {"$C123"}},
      {" 0000a ", true, true, {"$C005", "$DFFF"}},
      {"0010000", true, false, {}},
      {"40000", false, false, {}},
      {"zz", true, false, {}},
      {"1A", false, false, {}},
      {"", true, false, {}},
  };
  for (const Case& c : cases) {
    int32_t value = -1;
    const bool valid = readSearchValue(c.text, c.hexadecimal, value);
    EXPECT_EQ(valid, c.valid) << c.text;
    if (valid) {
      EXPECT_EQ(searchRam(memory, value), c.found) << c.text;
    }
  }
  // Three bytes were set to nonzero values, so searching for 0 finds every other byte.
  EXPECT_EQ(searchRam(memory, 0).size(), kRamBytes - 3);
}

TEST(RamView, ResultViewPutsTheByteInTheLastRow) {
  // Each pair is an offset and the view start that puts it on the last row: the row start less
  // 240, never below 0. For example, 0x10F (row 256) gives 16, 0x110 (row 272) gives 32, and 255
  // gives 0.
  const std::pair<int32_t, int32_t> cases[] = {{0x123, 48}, {0x1FFF, 7936}, {0x100, 16},
                                               {0, 0},      {255, 0},       {0x10F, 16},
                                               {0x110, 32}, {0x1F00, 7696}};
  for (const auto& [offset, start] : cases) {
    EXPECT_EQ(viewStartFor(offset), start) << offset;
    // The byte always falls within the 256 bytes shown from start.
    EXPECT_GE(start + 255, offset);
  }
}

}  // namespace
