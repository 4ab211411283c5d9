/*
 * Tests the hexadecimal text helpers. The padding routines left-fill with zeros but never cut
 * longer text. byteText and addressText format numbers. readHexText parses typed hex while
 * ignoring dollar signs and surrounding spaces.
 */
#include <gtest/gtest.h>

#include "host/platform/number_text.h"

namespace {

TEST(NumberText, PaddingRoutines) {
  const std::pair<const char*, const char*> two[] = {
      {"7", "07"}, {"", ""}, {"AB", "AB"}, {"ABC", "ABC"}};
  for (const auto& [in, out] : two) EXPECT_EQ(twoDigitText(in), out) << in;
  const std::pair<const char*, const char*> four[] = {{"1", "0001"},      {"1F", "001F"},
                                                      {"ABC", "0ABC"},    {"C0D9", "C0D9"},
                                                      {"12345", "12345"}, {"", ""}};
  for (const auto& [in, out] : four) EXPECT_EQ(fourDigitText(in), out) << in;
  EXPECT_EQ(byteText(0x0A), "0A");
  // Only the low byte is shown, so 0x1A5 gives "A5".
  EXPECT_EQ(byteText(0x1A5), "A5");
  EXPECT_EQ(addressText(0xC005), "$C005");
  EXPECT_EQ(addressText(0x0009), "$0009");
}

TEST(NumberText, TypedHexadecimal) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  };
  // '$' is dropped wherever it appears and case does not matter. Spaces are trimmed only at the
  // ends, so inner spaces fail. Eight digits is the most accepted, so nine digits fail. A 0x
  // prefix fails because x is not a hex digit.
  const Case cases[] = {
      {"$C010", true, 0xC010}, {"c010", true, 0xC010},  {"C0$1$0", true, 0xC010},
      {" 1a5 ", true, 0x1A5},  {"$$ff", true, 0xFF},    {"FFFFFFFF", true, 0xFFFFFFFFu},
      {"", false, 0},          {"$", false, 0},         {"  ", false, 0},
      {"G1", false, 0},        {"1 2", false, 0},       {"-5", false, 0},
      {"0x10", false, 0},      {"123456789", false, 0},
  };
  for (const Case& c : cases) {
    // The value is compared only for accepted texts; after a rejection its content is not checked.
    uint32_t value = 0;
    EXPECT_EQ(readHexText(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

}  // namespace
