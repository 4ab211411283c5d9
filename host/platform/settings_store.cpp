/*
 * Keeps the user's settings as text under section and key in an INI file through QSettings, with
 * typed helpers converting on the way in and out. Every read goes through readSetting, which gives
 * the default when the store is null or the key is absent; the typed reads then fall back to their
 * default when the text does not convert. Reals are written with the shortest of 15 or 17
 * significant digits that reads back to the same value. Writes stay pending in QSettings until
 * syncSettings.
 */
#include "host/platform/settings_store.h"

#include <QSettings>
#include <QStringList>
#include <charconv>
#include <climits>
#include <cmath>

namespace {

// QSettings treats '/' as its group separator, so the section becomes the INI group.
QString settingKey(const QString& section, const QString& key) { return section + '/' + key; }

// Text of value with the given number of significant digits, independent of the C locale
// (the application object switches it to the user's, which may use a decimal comma).
QString realText(double value, int digits) {
  char buffer[64];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  // to_chars writes no terminating zero, so the length comes from the end pointer it returns.
  return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

}  // namespace

SettingsStore openSettingsStore(const QString& application) {
  // The organization and the application name are the same, which gives the folder and file names
  // shown in the header.
  return {std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, application,
                                      application)};
}

SettingsStore openSettingsStoreAt(const QString& iniPath) {
  return {std::make_unique<QSettings>(iniPath, QSettings::IniFormat)};
}

QString readSetting(SettingsStore& store, const QString& section, const QString& key,
                    const QString& defaultText) {
  if (!store.settings) return defaultText;
  QVariant value = store.settings->value(settingKey(section, key));
  // An absent key gives an invalid variant.
  if (!value.isValid()) return defaultText;
  // An unquoted value holding commas, typed into the file by hand, reads back as a list.
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(',');
  return value.toString();
}

void writeSetting(SettingsStore& store, const QString& section, const QString& key,
                  const QString& text) {
  if (store.settings) store.settings->setValue(settingKey(section, key), text);
}

int settingTextToInt(const QString& text, int defaultValue) {
  bool ok = false;
  // Empty text, letters or a number beyond int's range all fail the conversion.
  int value = text.trimmed().toInt(&ok);
  return ok ? value : defaultValue;
}

double settingTextToDouble(const QString& text, double defaultValue) {
  bool ok = false;
  double value = text.trimmed().toDouble(&ok);
  // Rejects infinities and NaN even when the text parses.
  return ok && std::isfinite(value) ? value : defaultValue;
}

bool settingTextToBool(const QString& text, bool defaultValue) {
  QString trimmed = text.trimmed();
  if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
  if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  double number = trimmed.toDouble(&ok);
  // "yes" gives the default; "0.0" gives false and "-1" gives true.
  if (!ok || std::isnan(number)) return defaultValue;
  return number != 0;
}

int readIntSetting(SettingsStore& store, const QString& section, const QString& key,
                   int defaultValue) {
  return settingTextToInt(readSetting(store, section, key, QString()), defaultValue);
}

int readIntSettingInRange(SettingsStore& store, const QString& section, const QString& key,
                          int defaultValue, int lowest, int highest) {
  const int value = readIntSetting(store, section, key, defaultValue);
  // The bounds are inclusive, and the default itself is not checked against them: with 0..32767,
  // 40000 gives the default.
  return value < lowest || value > highest ? defaultValue : value;
}

int readKeyCodeSetting(SettingsStore& store, const QString& section, const QString& key,
                       int defaultValue) {
  return readIntSettingInRange(store, section, key, defaultValue, 0, 32767);
}

int readButtonMaskSetting(SettingsStore& store, const QString& section, const QString& key,
                          int defaultValue) {
  // The range leaves out negative masks only.
  return readIntSettingInRange(store, section, key, defaultValue, 0, INT_MAX);
}

double readDoubleSetting(SettingsStore& store, const QString& section, const QString& key,
                         double defaultValue) {
  return settingTextToDouble(readSetting(store, section, key, QString()), defaultValue);
}

bool readBoolSetting(SettingsStore& store, const QString& section, const QString& key,
                     bool defaultValue) {
  return settingTextToBool(readSetting(store, section, key, QString()), defaultValue);
}

void writeIntSetting(SettingsStore& store, const QString& section, const QString& key, int value) {
  writeSetting(store, section, key, QString::number(value));
}

void writeBoolSetting(SettingsStore& store, const QString& section, const QString& key,
                      bool value) {
  writeSetting(store, section, key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

QString doubleSettingText(double value) {
  // 0.1 gives "0.1", which reads back exactly; 1.0/3 gives "0.333333333333333", which does not, so
  // 17 digits give "0.33333333333333331".
  QString text = realText(value, 15);
  if (text.toDouble() == value) return text;
  return realText(value, 17);
}

void writeDoubleSetting(SettingsStore& store, const QString& section, const QString& key,
                        double value) {
  writeSetting(store, section, key, doubleSettingText(value));
}

void syncSettings(SettingsStore& store) {
  // A null store has nothing to flush.
  if (store.settings) store.settings->sync();
}
