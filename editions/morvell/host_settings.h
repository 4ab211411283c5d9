#pragma once
#include <QString>
#include <array>
#include <cstdint>

#include "host/input/input.h"
#include "host/platform/settings_store.h"

struct Machine;

// The persisted choices the console does not hold itself. Region, speed, sound, rewinding and
// the background colour live in the Machine; the key bindings in the input layer.
struct HostSettings {
  int32_t zoomSetting = 0;  // 0 automatic, 1..4 single to quadruple size
  int32_t fullScreenWidth = 0;
  int32_t fullScreenHeight = 0;
  bool fullScreenOnLoad = false;
  bool screenResolutionChange = true;  // only read and written back
};

// The speed menu's factors, 100% down to 3%, as the menu sets them.
inline constexpr std::array<double, 6> kSpeedFactors = {
    1.0, 2.0, 4.0, 8.33333333333333, 16.6666666666667, 33.3333333333333};

// Values that are missing or make no sense for their field take the key's default; the
// full-screen size defaults to what `settings` already holds.
void loadSettings(SettingsStore& store, HostSettings& settings, Machine& machine,
                  InputBindings& bindings);
void saveSettings(SettingsStore& store, const HostSettings& settings, const Machine& machine,
                  const InputBindings& bindings);

// The recent-games list lives only in the store: "game", "recent0" (oldest) to "recent9".
constexpr int kRecentGameCount = 10;
std::array<QString, kRecentGameCount> readRecentGames(SettingsStore& store);
// Appends a path not yet listed (exact comparison); a full list drops its oldest entry.
// An empty path (a cancelled dialog) changes nothing.
void addRecentGame(SettingsStore& store, const QString& path);
// Menu captions show a path's "&" as itself.
QString recentGameCaption(const QString& path);
// The folder of the newest recent game, where the open dialog starts; empty when there is
// none or it no longer exists.
QString loadDialogFolder(SettingsStore& store);
