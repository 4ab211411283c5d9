/*
 * Tests for the bookmark helpers. Address answers become "$" and four upper-case hex digits or are
 * refused. An entry "address - text" splits back into its parts. The .obm file holds entries as
 * comma-separated fields on CRLF lines, with each comma in a text written as $COMMA$. Each file
 * test works in a scratch folder of its own, made fresh and removed again.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/bookmark_file.h"

namespace fs = std::filesystem;

namespace {

// The process id and the test name go into the folder's name, so two test runs at once never share
// a folder.
struct ScratchFolder {
  fs::path root;
  ScratchFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() /
           ("bookmarks-test-" + std::to_string(::getpid()) + "-" + info->name());
    // Leftovers of an earlier run that stopped early are removed before the folder is made again.
    fs::remove_all(root);
    fs::create_directories(root);
  }
  ~ScratchFolder() { fs::remove_all(root); }
  // The trailing "/" matters: bookmarkFilePath joins the game name straight onto it, as the check
  // of "Puzzle.obm" shows.
  std::string folder() const { return root.string() + "/"; }
};

std::string fileText(const std::string& path) {
  // Binary mode keeps each "\r" and the byte 0xE9 as written, so the file's bytes are compared
  // exactly.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An answer may have surrounding spaces, one leading "$" and leading zeros ("000c0a2"). Its value
// must fit in four hex digits, so "10000" is refused, and so is an empty, signed, split or non-hex
// text.
TEST(Bookmarks, AddressAnswersAreNormalisedOrRefused) {
  const struct {
    const char* answer;
    const char* expected;  // nullptr: refused
  } cases[] = {
      {"c0a2", "$C0A2"}, {"$a", "$000A"},     {"$C0A2", "$C0A2"},   {"0", "$0000"},
      {"ffff", "$FFFF"}, {" d000 ", "$D000"}, {"000c0a2", "$C0A2"}, {"", nullptr},
      {"$", nullptr},    {"   ", nullptr},    {"10000", nullptr},   {"c0g1", nullptr},
      {"-1", nullptr},   {"$$c0", nullptr},   {"c0 a2", nullptr},   {"lives", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> got = normaliseBookmarkAddress(c.answer);
    if (c.expected) {
      EXPECT_EQ(got, std::optional<std::string>(c.expected)) << '"' << c.answer << '"';
    } else {
      EXPECT_EQ(got, std::nullopt) << '"' << c.answer << '"';
    }
  }
}

TEST(Bookmarks, AnEntryGivesBackItsAddressTextAndNumber) {
  const std::string entry = bookmarkEntry("$C0A2", "lives");
  EXPECT_EQ(entry, "$C0A2 - lives");
  EXPECT_EQ(bookmarkEntryAddress(entry), "$C0A2");
  EXPECT_EQ(bookmarkEntryText(entry), "lives");
  EXPECT_EQ(bookmarkEntryNumber(entry), 0xC0A2);
  // Text after " - " may be empty; "$C0" has no separator at all and gives empty text and no
  // number.
  EXPECT_EQ(bookmarkEntryText("$C0A2 - "), "");
  EXPECT_EQ(bookmarkEntryText("$C0"), "");
  EXPECT_EQ(bookmarkEntryNumber("lives"), std::nullopt);
  EXPECT_EQ(bookmarkEntryNumber("$C0"), std::nullopt);
}

TEST(Bookmarks, CommasSurviveTheFileAsMarks) {
  ScratchFolder scratch;
  const std::string path = bookmarkFilePath(scratch.folder(), "Puzzle");
  EXPECT_EQ(path, scratch.folder() + "Puzzle.obm");
  const std::vector<std::string> entries = {bookmarkEntry("$C000", "hp, lives"),
                                            bookmarkEntry("$C0A2", "caf\xE9,,x")};
  ASSERT_TRUE(writeBookmarkFile(path, entries));
  // The byte 0xE9 passes through unchanged; only commas are replaced.
  EXPECT_EQ(fileText(path), "$C000 - hp$COMMA$ lives\r\n$C0A2 - caf\xE9$COMMA$$COMMA$x\r\n");
  EXPECT_EQ(readBookmarkFile(path), entries);
  // Written anew each time: a shorter list leaves nothing of the longer one.
  ASSERT_TRUE(writeBookmarkFile(path, {entries[1]}));
  EXPECT_EQ(readBookmarkFile(path), std::vector<std::string>{entries[1]});
}

TEST(Bookmarks, AnEmptyListDeletesTheFile) {
  ScratchFolder scratch;
  const std::string path = bookmarkFilePath(scratch.folder(), "Puzzle");
  ASSERT_TRUE(writeBookmarkFile(path, {"$C000 - hp"}));
  ASSERT_TRUE(fs::exists(path));
  EXPECT_TRUE(writeBookmarkFile(path, {}));
  EXPECT_FALSE(fs::exists(path));
  // Writing an empty list again, with the file already gone, still reports success.
  EXPECT_TRUE(writeBookmarkFile(path, {}));  // nothing left to delete is no failure
  EXPECT_TRUE(readBookmarkFile(path).empty());
  // A folder that is not there cannot take the file; the failure is only reported.
  EXPECT_FALSE(writeBookmarkFile(scratch.folder() + "none/Puzzle.obm", {"$C000 - hp"}));
}

// Commas split fields as much as line ends do. Empty lines and the empty field after a trailing
// comma give no entry, a bare "\n" ends a line like "\r\n", and the last line needs no line end.
TEST(Bookmarks, EveryFieldOfEveryLineIsAnEntry) {
  ScratchFolder scratch;
  const std::string path = scratch.folder() + "hand.obm";
  std::ofstream(path, std::ios::binary)
      << "$C000 - a,$C001 - b\r\n\r\n$C002 - c$COMMA$d\n$C003 - e,\n$C004 - f";
  EXPECT_EQ(readBookmarkFile(path),
            (std::vector<std::string>{"$C000 - a", "$C001 - b", "$C002 - c,d", "$C003 - e",
                                      "$C004 - f"}));
}

}  // namespace
