/*
 * Checks loading and saving of both players' bindings through a SettingsStore backed by an ini
 * file in a temporary directory. loadInputSettings fills every field, taking the default for any
 * key that is absent or whose text does not parse into the field's range. saveInputSettings writes
 * keys and masks as decimal text and joystickEnabled as True or False. syncSettings is called
 * before reading back, and sections input0 and input1 hold players 1 and 2.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "host/input/input.h"
#include "host/platform/settings_store.h"

namespace {

// Compares field by field. joystickEnabled is compared as zero against nonzero, so -1 and other
// nonzero values count as equal.
bool sameBindings(const PlayerBindings& a, const PlayerBindings& b) {
  return a.controllerType == b.controllerType && a.upKey == b.upKey && a.downKey == b.downKey &&
         a.leftKey == b.leftKey && a.rightKey == b.rightKey && a.button1Key == b.button1Key &&
         a.button2Key == b.button2Key && a.rapidFire1Key == b.rapidFire1Key &&
         a.rapidFire2Key == b.rapidFire2Key && a.pauseKey == b.pauseKey &&
         (a.joystickEnabled != 0) == (b.joystickEnabled != 0) && a.joystickId == b.joystickId &&
         a.button1Mask == b.button1Mask && a.button2Mask == b.button2Mask &&
         a.rapidFire1Mask == b.rapidFire1Mask && a.rapidFire2Mask == b.rapidFire2Mask &&
         a.pauseMask == b.pauseMask;
}

// Each test gets its own empty directory and store, so stored values never carry over between
// tests.
class InputSettings : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // Declared after dir, since members are built in declaration order and the path must exist
  // first.
  SettingsStore store = openSettingsStoreAt(dir.filePath("Morvell.ini"));
};

// The fields are set to non-defaults first, to show that loading overwrites them. Player 1 gets
// keys 38, 40, 37, 39, 90, 88, 65, 83, 13 and masks 4, 2, 8, 1, 512. Player 2 has every key 0 and
// differs in joystickId, which is 1.
TEST_F(InputSettings, EmptyStoreGivesTheDefaults) {
  InputBindings bindings;
  bindings[0].upKey = 1;
  bindings[1].pauseMask = 3;
  loadInputSettings(store, bindings);
  const PlayerBindings one = bindings[0];
  const PlayerBindings two = bindings[1];
  EXPECT_EQ((std::array{one.upKey, one.downKey, one.leftKey, one.rightKey, one.button1Key,
                        one.button2Key, one.rapidFire1Key, one.rapidFire2Key, one.pauseKey}),
            (std::array{38, 40, 37, 39, 90, 88, 65, 83, 13}));
  EXPECT_EQ((std::array{one.controllerType, one.joystickEnabled, one.joystickId, one.button1Mask,
                        one.button2Mask, one.rapidFire1Mask, one.rapidFire2Mask, one.pauseMask}),
            (std::array{0, 0, 0, 4, 2, 8, 1, 512}));
  EXPECT_EQ((std::array{two.upKey, two.downKey, two.leftKey, two.rightKey, two.button1Key,
                        two.button2Key, two.rapidFire1Key, two.rapidFire2Key, two.pauseKey}),
            (std::array{0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ((std::array{two.controllerType, two.joystickEnabled, two.joystickId, two.button1Mask,
                        two.button2Mask, two.rapidFire1Mask, two.rapidFire2Mask, two.pauseMask}),
            (std::array{0, 0, 1, 4, 2, 8, 1, 512}));
}

// joystickEnabled -1 is written as "True" and 0 as "False". Keys and masks are written in decimal,
// so 0xBC appears as "188". Fields left at their defaults, such as 1rapidfire, are written too.
TEST_F(InputSettings, SavedBindingsReadBackAndUseTheStoreEncodings) {
  InputBindings saved = defaultInputBindings();
  saved[0].upKey = 87;
  saved[0].controllerType = 1;
  saved[0].joystickEnabled = -1;
  saved[0].joystickId = 1;
  saved[0].pauseMask = 2048;
  saved[1].leftKey = 0xBC;
  saved[1].joystickEnabled = 0;
  saved[1].joystickId = 0;
  saved[1].button2Mask = 16;
  saveInputSettings(store, saved);
  syncSettings(store);

  InputBindings loaded;
  loadInputSettings(store, loaded);
  EXPECT_TRUE(sameBindings(loaded[0], saved[0]));
  EXPECT_TRUE(sameBindings(loaded[1], saved[1]));

  EXPECT_EQ(readSetting(store, "input0", "controllerenable", ""), "True");
  EXPECT_EQ(readSetting(store, "input1", "controllerenable", ""), "False");
  EXPECT_EQ(readSetting(store, "input0", "up", ""), "87");
  EXPECT_EQ(readSetting(store, "input1", "left", ""), "188");
  EXPECT_EQ(readSetting(store, "input0", "cpause", ""), "2048");
  EXPECT_EQ(readSetting(store, "input0", "1rapidfire", ""), "65");
  EXPECT_EQ(readSetting(store, "input0", "type", ""), "1");
}

struct StoredCase {
  const char* section;
  const char* key;
  const char* text;
  int32_t PlayerBindings::*field;
  int32_t expected;
};

// Key codes reject text, empty text, -5, 39.5 and 70000. Masks reject negatives and numbers past
// 32 bits but take 0. Type takes 7 but not 40000 or text. A controller value that fails falls back
// to that player's own joystickId default, 0 or 1. controllerenable takes "true" and "-1" as on
// and "maybe" as off.
TEST_F(InputSettings, ValuesThatDoNotFitTakeTheKeysDefault) {
  const StoredCase cases[] = {
      {"input0", "up", "abc", &PlayerBindings::upKey, 38},
      {"input0", "up", "", &PlayerBindings::upKey, 38},
      {"input0", "down", "-5", &PlayerBindings::downKey, 40},
      {"input0", "left", "70000", &PlayerBindings::leftKey, 37},
      {"input0", "right", "39.5", &PlayerBindings::rightKey, 39},
      {"input0", "1", "87", &PlayerBindings::button1Key, 87},
      {"input1", "pause", "zz", &PlayerBindings::pauseKey, 0},
      {"input0", "c1", "-4", &PlayerBindings::button1Mask, 4},
      {"input1", "c2", "two", &PlayerBindings::button2Mask, 2},
      {"input0", "cpause", "-2147483648", &PlayerBindings::pauseMask, 512},
      {"input0", "c1rapidfire", "99999999999", &PlayerBindings::rapidFire1Mask, 8},
      {"input0", "c2rapidfire", "0", &PlayerBindings::rapidFire2Mask, 0},
      {"input0", "type", "7", &PlayerBindings::controllerType, 7},
      {"input0", "type", "paddle", &PlayerBindings::controllerType, 0},
      {"input1", "type", "40000", &PlayerBindings::controllerType, 0},
      {"input0", "controller", "x1", &PlayerBindings::joystickId, 0},
      {"input1", "controller", "abc", &PlayerBindings::joystickId, 1},
      {"input1", "controller", "5", &PlayerBindings::joystickId, 5},
      {"input0", "controllerenable", "maybe", &PlayerBindings::joystickEnabled, 0},
      {"input0", "controllerenable", "true", &PlayerBindings::joystickEnabled, -1},
      {"input1", "controllerenable", "-1", &PlayerBindings::joystickEnabled, -1},
      {"input1", "controllerenable", "0", &PlayerBindings::joystickEnabled, 0},
  };
  for (const StoredCase& c : cases) {
    // A fresh directory per row keeps one row's written value out of the next row.
    QTemporaryDir caseDir;
    SettingsStore caseStore = openSettingsStoreAt(caseDir.filePath("Morvell.ini"));
    writeSetting(caseStore, c.section, c.key, c.text);
    InputBindings bindings;
    loadInputSettings(caseStore, bindings);
    // Player index taken from the section, so the check reads the entry the row wrote.
    const int player = QString(c.section) == "input0" ? 0 : 1;
    EXPECT_EQ(bindings[player].*c.field, c.expected)
        << c.section << "/" << c.key << " = \"" << c.text << "\"";
    // The other player keeps its own defaults.
    EXPECT_TRUE(sameBindings(bindings[1 - player], defaultBindings(1 - player))) << c.key;
  }
}

}  // namespace
