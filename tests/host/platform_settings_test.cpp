/*
 * Tests the INI-backed settings store. Typed read and write helpers are keyed by section and name,
 * and values must come back unchanged after a sync and a reopen. The text conversion helpers fall
 * back to the default on anything they cannot convert. The per-user store must sit at a set
 * location. TempStore gives each test its own Morvell.ini in a temporary folder. Each round trip
 * writes, syncs, and then opens a fresh store on the same path to read back.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "host/platform/settings_store.h"

namespace {

struct TempStore {
  QTemporaryDir dir;
  QString path = dir.filePath("Morvell.ini");
  SettingsStore open() { return openSettingsStoreAt(path); }
  QString fileText() {
    QFile file(path);
    // A file that cannot be opened reads as empty text.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
};

TEST(SettingsStore, ValuesSurviveAReopenAsPlainText) {
  TempStore temp;
  {
    SettingsStore store = temp.open();
    writeIntSetting(store, "video", "zoomsize", 3);
    writeBoolSetting(store, "audio", "mute", true);
    writeBoolSetting(store, "video", "screenresolutionchange", false);
    writeDoubleSetting(store, "vm", "throttle", 8.33333333333333);
    writeIntSetting(store, "input0", "1", 90);
    writeIntSetting(store, "input1", "1", 0);
    // The sync happens while the store is still in scope, so the values are on disk before the
    // next store opens the file.
    syncSettings(store);
  }
  SettingsStore store = temp.open();
  EXPECT_EQ(readIntSetting(store, "video", "zoomsize", 0), 3);
  EXPECT_TRUE(readBoolSetting(store, "audio", "mute", false));
  EXPECT_FALSE(readBoolSetting(store, "video", "screenresolutionchange", true));
  EXPECT_EQ(readDoubleSetting(store, "vm", "throttle", 1), 8.33333333333333);
  EXPECT_EQ(readIntSetting(store, "input0", "1", -5), 90);
  EXPECT_EQ(readIntSetting(store, "input1", "1", -5), 0);
  // Booleans are stored as the words True and False; readSetting returns that raw text.
  EXPECT_EQ(readSetting(store, "audio", "mute", ""), "True");
  EXPECT_EQ(readSetting(store, "video", "screenresolutionchange", ""), "False");

  QString text = temp.fileText();
  EXPECT_TRUE(text.contains("[vm]")) << text.toStdString();
  // The double is written as its short text, with the line ending right after it.
  EXPECT_TRUE(text.contains("throttle=8.33333333333333\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("mute=True")) << text.toStdString();
}

TEST(SettingsStore, MissingValuesGiveTheDefault) {
  TempStore temp;
  SettingsStore store = temp.open();
  EXPECT_EQ(readSetting(store, "game", "recent0", ""), "");
  EXPECT_EQ(readSetting(store, "game", "recent0", "none"), "none");
  EXPECT_EQ(readIntSetting(store, "video", "bgcolor", 13), 13);
  EXPECT_EQ(readDoubleSetting(store, "vm", "throttle", 1), 1);
  EXPECT_TRUE(readBoolSetting(store, "video", "screenresolutionchange", true));
  // A value under another section is not a value here.
  writeSetting(store, "input0", "up", "38");
  // The same key under input0 does not leak into input1.
  EXPECT_EQ(readIntSetting(store, "input1", "up", 0), 0);
}

TEST(SettingsStore, PathsComeBackExactly) {
  TempStore temp;
  // These paths hold characters that INI syntax or QSettings would otherwise treat specially:
  // commas, semicolons, '=', quotes, brackets, '#', outer spaces, non-ASCII letters and the
  // "@Variant(" prefix. The empty path must come back as empty, not as the default "missing".
  const QStringList paths = {"/home/ann/roms/Puzzle & Co.sms",
                             "/roms/a,b;c=d.gg",
                             "  leading and trailing  ",
                             "@Variant(odd).zip",
                             "/roms/\"quoted\" [1] #2.sms",
                             "/roms/Ünïcødé.gg",
                             ""};
  {
    SettingsStore store = temp.open();
    for (int i = 0; i < paths.size(); ++i)
      writeSetting(store, "game", "recent" + QString::number(i), paths[i]);
    syncSettings(store);
  }
  SettingsStore store = temp.open();
  for (int i = 0; i < paths.size(); ++i)
    EXPECT_EQ(readSetting(store, "game", "recent" + QString::number(i), "missing"), paths[i]);
}

// The speed menu's factors are the doubles these texts give; each must be written back as
// the same text so a restart finds the same factor and its menu entry.
TEST(SettingsStore, SpeedFactorsKeepTheirTextAndValue) {
  const char* texts[] = {
      "1", "2", "4", "8.33333333333333", "16.6666666666667", "33.3333333333333", "0.5", "1.25"};
  TempStore temp;
  for (const char* text : texts) {
    double factor = QString(text).toDouble();
    // Each text is already the shortest form that reads back as its double, so writing must
    // reproduce it exactly.
    EXPECT_EQ(doubleSettingText(factor), text);
    // Every pass opens the same file, overwriting throttle, and reads it through a separate
    // reopened store.
    SettingsStore store = temp.open();
    writeDoubleSetting(store, "vm", "throttle", factor);
    syncSettings(store);
    SettingsStore reopened = temp.open();
    EXPECT_EQ(readDoubleSetting(reopened, "vm", "throttle", -1), factor) << text;
  }
}

TEST(SettingsStore, RealsFifteenDigitsCannotHoldStillReadBackExactly) {
  for (double value : {100.0 / 12, 0.1 + 0.2, 1.0 / 3, 1e-300, -2.5e17}) {
    QString text = doubleSettingText(value);
    EXPECT_EQ(text.toDouble(), value) << text.toStdString();
    // The decimal point is always '.', never a comma.
    EXPECT_FALSE(text.contains(',')) << text.toStdString();
  }
  // 100/12 does not read back exactly from 15 significant digits, so 17 are written.
  EXPECT_EQ(doubleSettingText(100.0 / 12), "8.3333333333333339");
}

TEST(SettingsStore, UnconvertibleTextsGiveTheDefault) {
  struct IntCase {
    const char* text;
    int expected;
  };
  // Surrounding spaces and a leading '+' are accepted. Decimals, hex, trailing letters and values
  // outside the 32-bit range give the default. INT32_MIN is still in range.
  const IntCase ints[] = {{"38", 38},
                          {" 512 ", 512},
                          {"-1", -1},
                          {"", 7},
                          {"abc", 7},
                          {"12abc", 7},
                          {"99999999999", 7},
                          {"3.5", 7},
                          {"0x10", 7},
                          {"+4", 4},
                          {"-2147483648", INT32_MIN}};
  for (const IntCase& c : ints) EXPECT_EQ(settingTextToInt(c.text, 7), c.expected) << c.text;

  struct DoubleCase {
    const char* text;
    double expected;
  };
  // NaN, infinity, overflow to infinity and a comma decimal all give the default.
  const DoubleCase doubles[] = {{"2", 2},   {"0.5", 0.5}, {"", 1},      {"fast", 1},
                                {"nan", 1}, {"inf", 1},   {"1e999", 1}, {"2,5", 1}};
  for (const DoubleCase& c : doubles)
    EXPECT_EQ(settingTextToDouble(c.text, 1), c.expected) << c.text;

  struct BoolCase {
    const char* text;
    bool defaultValue;
    bool expected;
  };
  // true and false match in any case after trimming. Any number that is not zero is true, 0.5
  // included. Empty text and other words give the default, so "yes" is true only because its
  // default is.
  const BoolCase bools[] = {{"True", false, true},    {"TRUE", false, true},  {"true", false, true},
                            {" False ", true, false}, {"false", true, false}, {"-1", false, true},
                            {"1", false, true},       {"2", false, true},     {"0", true, false},
                            {"", true, true},         {"", false, false},     {"yes", true, true},
                            {"maybe", false, false},  {"0.5", false, true}};
  for (const BoolCase& c : bools)
    EXPECT_EQ(settingTextToBool(c.text, c.defaultValue), c.expected) << c.text;

  TempStore temp;
  SettingsStore store = temp.open();
  writeSetting(store, "video", "zoomsize", "letters");
  // A stored value that is not a number reads back as the default.
  EXPECT_EQ(readIntSetting(store, "video", "zoomsize", 0), 0);
}

TEST(SettingsStore, PerUserStoreIsNamedAfterTheApplication) {
  QTemporaryDir config;
  // Per-user INI files are redirected into the temporary folder, so the test never writes to the
  // real configuration.
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
  for (const char* application : {"Morvell", "Halberd", "Fenwick"}) {
    SettingsStore store = openSettingsStore(application);
    writeSetting(store, "video", "zoomsize", "2");
    syncSettings(store);
    // The file sits at <config>/<application>/<application>.ini, and it exists once synced.
    QString expected = config.path() + "/" + application + "/" + application + ".ini";
    EXPECT_EQ(store.settings->fileName(), expected);
    EXPECT_TRUE(QFile::exists(expected)) << expected.toStdString();
  }
}

}  // namespace
