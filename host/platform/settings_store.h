#pragma once
#include <QString>
#include <memory>

class QSettings;

// The per-user settings store: text values addressed by section and key, in an INI file.
// openSettingsStore("Morvell") uses ~/.config/Morvell/Morvell.ini (XDG_CONFIG_HOME honoured).
// Values are kept as text exactly as written; the typed helpers convert on the way in and
// out, so the file holds "True"/"False", decimal whole numbers and 15-digit reals.
struct SettingsStore {
  std::unique_ptr<QSettings> settings;  // null: reads give defaults, writes are dropped
};

SettingsStore openSettingsStore(const QString& application);
SettingsStore openSettingsStoreAt(const QString& iniPath);

// The stored text, or defaultText when nothing is stored under section/key.
QString readSetting(SettingsStore& store, const QString& section, const QString& key,
                    const QString& defaultText);
void writeSetting(SettingsStore& store, const QString& section, const QString& key,
                  const QString& text);

// Typed reads give defaultValue when the stored text is missing or does not convert
// (letters, empty text, a number outside int's range, a non-finite real).
int readIntSetting(SettingsStore& store, const QString& section, const QString& key,
                   int defaultValue);
double readDoubleSetting(SettingsStore& store, const QString& section, const QString& key,
                         double defaultValue);
// A whole number from lowest to highest, else defaultValue.
int readIntSettingInRange(SettingsStore& store, const QString& section, const QString& key,
                          int defaultValue, int lowest, int highest);
// Input bindings: key codes are 16-bit and no key reports a negative one; a negative
// joystick button mask would set the top bit and so match buttons nobody chose.
int readKeyCodeSetting(SettingsStore& store, const QString& section, const QString& key,
                       int defaultValue);
int readButtonMaskSetting(SettingsStore& store, const QString& section, const QString& key,
                          int defaultValue);
// "True"/"False" in any case, or a number: any non-zero number (-1 included) is true.
bool readBoolSetting(SettingsStore& store, const QString& section, const QString& key,
                     bool defaultValue);

void writeIntSetting(SettingsStore& store, const QString& section, const QString& key, int value);
// Writes "True" or "False".
void writeBoolSetting(SettingsStore& store, const QString& section, const QString& key, bool value);
// Writes 15 significant digits without trailing zeros ("8.33333333333333", "1"), the form the
// speed menu's factors come from; a value that 15 digits cannot carry exactly gets 17.
void writeDoubleSetting(SettingsStore& store, const QString& section, const QString& key,
                        double value);

// The text writeDoubleSetting stores, and the conversions the typed reads use (each gives
// defaultValue when the text does not convert).
QString doubleSettingText(double value);
int settingTextToInt(const QString& text, int defaultValue);
double settingTextToDouble(const QString& text, double defaultValue);
bool settingTextToBool(const QString& text, bool defaultValue);

// Flushes pending writes to the file.
void syncSettings(SettingsStore& store);
