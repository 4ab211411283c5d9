/*
 * Moves the host settings, some Machine fields and the input bindings to and from a SettingsStore
 * under the video, audio, vm and game sections, and keeps the recent-games list as keys recent0
 * upward in the game section. Each read names a default and most name a range, so a damaged store
 * still yields usable values. saveSettings writes the same keys back and syncs once. Machine flags
 * are stored as booleans and become -1 or 0 again on load.
 */
#include "editions/morvell/host_settings.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

#include "core/machine.h"

namespace {

const QString kVideo = QStringLiteral("video");
const QString kAudio = QStringLiteral("audio");
const QString kVm = QStringLiteral("vm");
const QString kGame = QStringLiteral("game");

// Example: index 3 gives the key recent3.
QString recentKey(int index) { return QStringLiteral("recent%1").arg(index); }

}  // namespace

void loadSettings(SettingsStore& store, HostSettings& settings, Machine& machine,
                  InputBindings& bindings) {
  // Each read names its default and range: zoomsize has default 0 within 0 to 4.
  settings.zoomSetting = readIntSettingInRange(store, kVideo, "zoomsize", 0, 0, 4);
  // A size the display could never take is as good as none: keep the list's last mode.
  settings.fullScreenWidth =
      readIntSettingInRange(store, kVideo, "fullscreenwidth", settings.fullScreenWidth, 1, 32767);
  settings.fullScreenHeight =
      readIntSettingInRange(store, kVideo, "fullscreenheight", settings.fullScreenHeight, 1, 32767);
  settings.fullScreenOnLoad = readBoolSetting(store, kVideo, "fullscreenonrom", false);
  settings.screenResolutionChange = readBoolSetting(store, kVideo, "screenresolutionchange", true);
  // bgcolor has default 13 within 0 to 15, the same 16 indexes that backgroundColourCommand
  // accepts.
  machine.layers.backgroundColourIndex = readIntSettingInRange(store, kVideo, "bgcolor", 13, 0, 15);
  machine.soundMuted = readBoolSetting(store, kAudio, "mute", false) ? -1 : 0;
  machine.region = readIntSettingInRange(store, kVm, "region", 1, 0, 1);
  // The throttle sleeps speedFactor x 19 ms with the window unresponsive, so a factor
  // beyond any the menu offers, or not a positive number, is taken as garbage.
  const double speed = readDoubleSetting(store, kVm, "throttle", 1.0);
  // Example: a stored 250 or NaN becomes 1.0, while 0.5 is kept as it is.
  machine.speedFactor = std::isfinite(speed) && speed > 0.0 && speed <= 100.0 ? speed : 1.0;
  machine.rewindEnabled = readBoolSetting(store, kVm, "rewinding", false) ? -1 : 0;
  loadInputSettings(store, bindings);
}

void saveSettings(SettingsStore& store, const HostSettings& settings, const Machine& machine,
                  const InputBindings& bindings) {
  writeIntSetting(store, kVideo, "zoomsize", settings.zoomSetting);
  writeIntSetting(store, kVideo, "fullscreenwidth", settings.fullScreenWidth);
  writeIntSetting(store, kVideo, "fullscreenheight", settings.fullScreenHeight);
  writeBoolSetting(store, kVideo, "fullscreenonrom", settings.fullScreenOnLoad);
  writeBoolSetting(store, kVideo, "screenresolutionchange", settings.screenResolutionChange);
  writeIntSetting(store, kVideo, "bgcolor", machine.layers.backgroundColourIndex);
  writeBoolSetting(store, kAudio, "mute", machine.soundMuted != 0);
  writeIntSetting(store, kVm, "region", machine.region);
  writeDoubleSetting(store, kVm, "throttle", machine.speedFactor);
  writeBoolSetting(store, kVm, "rewinding", machine.rewindEnabled != 0);
  saveInputSettings(store, bindings);
  // One sync after all the writes flushes the store in a single step.
  syncSettings(store);
}

// An absent key reads as an empty string, so unused slots come back empty.
std::array<QString, kRecentGameCount> readRecentGames(SettingsStore& store) {
  std::array<QString, kRecentGameCount> entries;
  for (int i = 0; i < kRecentGameCount; ++i)
    entries[i] = readSetting(store, kGame, recentKey(i), {});
  return entries;
}

// Slots fill from recent0 upward, and a path already listed stays where it is. When every slot is
// full, each entry moves down one, dropping recent0, and the new path goes into the last slot, so
// the newest entry is always last.
void addRecentGame(SettingsStore& store, const QString& path) {
  if (path.isEmpty()) return;
  for (int i = 0; i < kRecentGameCount; ++i) {
    const QString entry = readSetting(store, kGame, recentKey(i), {});
    if (entry == path) return;
    if (entry.isEmpty()) {
      writeSetting(store, kGame, recentKey(i), path);
      syncSettings(store);
      return;
    }
  }
  for (int j = 1; j < kRecentGameCount; ++j) {
    writeSetting(store, kGame, recentKey(j - 1), readSetting(store, kGame, recentKey(j), {}));
  }
  writeSetting(store, kGame, recentKey(kRecentGameCount - 1), path);
  syncSettings(store);
}

// Doubles each & so a menu shows it literally instead of taking it as an access key; "a & b"
// becomes "a && b".
QString recentGameCaption(const QString& path) {
  QString caption = path;
  return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Only the newest filled entry, found by searching from the end, is used; if its folder is gone,
// an empty string is returned and older entries are not tried.
QString loadDialogFolder(SettingsStore& store) {
  const auto entries = readRecentGames(store);
  for (int i = kRecentGameCount - 1; i >= 0; --i) {
    if (entries[i].isEmpty()) continue;
    const QFileInfo game(entries[i]);
    return game.absoluteDir().exists() ? game.absolutePath() : QString();
  }
  return {};
}
