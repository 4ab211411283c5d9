/*
 * Tests for reading and writing BrannockSettings in an ini file inside a temporary folder. They
 * check the defaults an empty store gives and a round trip through the file, including which
 * section and key each value lands in. They also check that a value outside its field's range
 * keeps the default, and where the input dialog's position is stored. Each store is opened anew on
 * the same path, so a value read back comes from the file and not from memory.
 */
#include "editions/brannock_plus/brannock_settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "host/platform/settings_store.h"

namespace {

struct TempStore {
  // The temporary folder and the ini file in it go away when the struct does.
  QTemporaryDir dir;
  QString path = dir.filePath("Halberd.ini");
  SettingsStore open() { return openSettingsStoreAt(path); }
  QString fileText() {
    QFile file(path);
    // Empty text when the file cannot be opened, for example when nothing has been written yet.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
};

TEST(BrannockSettings, AnEmptyStoreGivesTheDefaults) {
  TempStore temp;
  SettingsStore store = temp.open();
  const BrannockSettings s = readBrannockSettings(store);
  EXPECT_EQ(s.zoom, 1);
  EXPECT_EQ(s.fullScreenWidth, 320);
  EXPECT_EQ(s.fullScreenHeight, 240);
  EXPECT_FALSE(s.fullScreenOnRom);
  EXPECT_TRUE(s.changeResolution);
  EXPECT_EQ(s.backgroundColour, 13);
  EXPECT_TRUE(s.gameGearBorder);
  EXPECT_FALSE(s.limitSprites);
  const BrannockPlayerSettings& p1 = s.players[0];
  EXPECT_EQ(
      (std::array{p1.upKey, p1.downKey, p1.leftKey, p1.rightKey, p1.button1Key, p1.button2Key}),
      (std::array{38, 40, 37, 39, 90, 88}));
  EXPECT_EQ(p1.whichGamepad, 0);
  const BrannockPlayerSettings& p2 = s.players[1];
  // Player 2 has no keys bound by default and uses gamepad 1, where player 1 uses gamepad 0.
  EXPECT_EQ(
      (std::array{p2.upKey, p2.downKey, p2.leftKey, p2.rightKey, p2.button1Key, p2.button2Key}),
      (std::array{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(p2.whichGamepad, 1);
  for (const BrannockPlayerSettings& p : s.players) {
    EXPECT_FALSE(p.useGamepad);
    // Both players start with mask 1 for button 1 and mask 2 for button 2.
    EXPECT_EQ(p.j1Mask, 1);
    EXPECT_EQ(p.j2Mask, 2);
  }
  EXPECT_EQ(s.ggStartKey, 67);
  EXPECT_EQ(s.jggStartMask, 4);
  EXPECT_EQ(s.pauseKey, 13);
  EXPECT_EQ(s.pauseMask, 8);
}

TEST(BrannockSettings, WrittenSettingsReadBackAndThePauseBindingsAreNeverWritten) {
  TempStore temp;
  BrannockSettings s;
  s.zoom = 3;
  s.fullScreenWidth = 640;
  s.fullScreenHeight = 480;
  s.fullScreenOnRom = true;
  s.changeResolution = false;
  s.backgroundColour = 0;
  s.gameGearBorder = false;
  s.limitSprites = true;
  // The fields in order: up, down, left, right, button 1, button 2 keys, useGamepad, whichGamepad,
  // then the j1 and j2 masks, as the reads and the "j2=32" line below confirm.
  s.players[1] = {87, 83, 65, 68, 71, 72, true, 0, 16, 32};
  s.players[0].useGamepad = true;
  s.ggStartKey = 86;
  s.jggStartMask = 64;
  s.pauseKey = 80;  // not stored: the file keeps no "pause"
  {
    // The store is written in a block of its own, so it is gone before the file is read as text.
    SettingsStore store = temp.open();
    writeBrannockSettings(store, s);
  }
  const QString text = temp.fileText();
  // Booleans are written as "True" and "False". Video values go under [video], and each player's
  // under [input1] or [input2], with the Start mask kept with player 1.
  for (const char* line : {"[video]", "zoomsize=3", "screenresolutionchange=False",
                           "limitsprites=True", "gamegearborder=False", "[input1]",
                           "usegamepad=True", "jggstart=64", "[input2]", "j2=32"}) {
    EXPECT_TRUE(text.contains(line)) << line << "\n" << text.toStdString();
  }
  EXPECT_FALSE(text.contains("pause")) << text.toStdString();

  SettingsStore store = temp.open();
  const BrannockSettings back = readBrannockSettings(store);
  EXPECT_EQ(back.zoom, 3);
  EXPECT_EQ(back.fullScreenWidth, 640);
  EXPECT_EQ(back.fullScreenHeight, 480);
  EXPECT_TRUE(back.fullScreenOnRom);
  EXPECT_FALSE(back.changeResolution);
  EXPECT_EQ(back.backgroundColour, 0);
  EXPECT_FALSE(back.gameGearBorder);
  EXPECT_TRUE(back.limitSprites);
  EXPECT_EQ(back.players[1].upKey, 87);
  EXPECT_EQ(back.players[1].button2Key, 72);
  EXPECT_TRUE(back.players[1].useGamepad);
  EXPECT_EQ(back.players[1].whichGamepad, 0);
  EXPECT_EQ(back.players[1].j1Mask, 16);
  EXPECT_TRUE(back.players[0].useGamepad);
  EXPECT_EQ(back.ggStartKey, 86);
  EXPECT_EQ(back.jggStartMask, 64);
  // The pause key was not written, so it reads back as its default 13.
  EXPECT_EQ(back.pauseKey, 13);
  // Once "jggstart" exists, the Pause mask reads it too.
  EXPECT_EQ(back.pauseMask, 64);
}

TEST(BrannockSettings, AValueThatDoesNotFitItsFieldKeepsTheDefault) {
  const struct {
    const char* section;
    const char* key;
    const char* text;
    // A pointer to a member lets one loop check a different field for each case.
    int BrannockSettings::*field;
    int expected;
  } cases[] = {
      {"video", "zoomsize", "0", &BrannockSettings::zoom, 1},
      {"video", "zoomsize", "5", &BrannockSettings::zoom, 1},
      {"video", "zoomsize", "4", &BrannockSettings::zoom, 4},
      {"video", "zoomsize", "two", &BrannockSettings::zoom, 1},
      {"video", "fullscreenwidth", "-640", &BrannockSettings::fullScreenWidth, 320},
      {"video", "fullscreenheight", "", &BrannockSettings::fullScreenHeight, 240},
      {"video", "fullscreenheight", "99999999999", &BrannockSettings::fullScreenHeight, 240},
      {"video", "bgcolor", "16", &BrannockSettings::backgroundColour, 13},
      {"video", "bgcolor", " 7 ", &BrannockSettings::backgroundColour, 7},
      {"input1", "ggstart", "-1", &BrannockSettings::ggStartKey, 67},
      {"input1", "pause", "70000", &BrannockSettings::pauseKey, 13},
      {"input1", "pause", "32", &BrannockSettings::pauseKey, 32},
      {"input1", "jggstart", "-8", &BrannockSettings::jggStartMask, 4},
      {"input1", "jggstart", "-8", &BrannockSettings::pauseMask, 8},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh store, so one case's key never reaches another case's read.
    TempStore temp;
    SettingsStore store = temp.open();
    writeSetting(store, c.section, c.key, c.text);
    EXPECT_EQ(readBrannockSettings(store).*c.field, c.expected) << c.key << "=" << c.text;
  }

  TempStore temp;
  SettingsStore store = temp.open();
  writeSetting(store, "input2", "up", "-38");
  writeSetting(store, "input2", "j1", "x");
  writeSetting(store, "input2", "usegamepad", "perhaps");
  // "-1" reads as true, "perhaps" as false, and lower-case "true" is accepted as well.
  writeSetting(store, "input1", "usegamepad", "-1");
  writeSetting(store, "video", "limitsprites", "true");
  const BrannockSettings s = readBrannockSettings(store);
  EXPECT_EQ(s.players[1].upKey, 0);
  EXPECT_EQ(s.players[1].j1Mask, 1);
  EXPECT_FALSE(s.players[1].useGamepad);
  EXPECT_TRUE(s.players[0].useGamepad);
  EXPECT_TRUE(s.limitSprites);
}

TEST(BrannockSettings, TheInputDialogPositionGoesUnderConfigKeys) {
  TempStore temp;
  {
    SettingsStore store = temp.open();
    // The first number is stored as "top" and the second as "left"; a negative position is kept as
    // written.
    writeInputDialogPosition(store, 120, -4);
  }
  SettingsStore store = temp.open();
  EXPECT_EQ(readSetting(store, "configkeys", "top", ""), "120");
  EXPECT_EQ(readSetting(store, "configkeys", "left", ""), "-4");
}

}  // namespace
