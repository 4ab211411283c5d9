#pragma once
#include <QString>
#include <functional>
#include <vector>

struct DisplayMode {
  int width = 0;
  int height = 0;
  bool operator==(const DisplayMode&) const = default;
};

// The display-mode layer: the system's (RandR where the X server offers it, otherwise the
// current screen size as the only mode, with no changes) or a fake for tests.
struct DisplayModes {
  std::function<std::vector<DisplayMode>()> listModes;  // raw list, may repeat sizes
  std::function<DisplayMode()> currentMode;
  std::function<bool(DisplayMode)> changeMode;  // false: nothing changed
};

DisplayModes systemDisplayModes();

// Distinct sizes in first-occurrence order (modes differing only in depth or rate once).
std::vector<DisplayMode> distinctDisplayModes(const std::vector<DisplayMode>& modes);
// "640x480", and back (a text without a lower-case x, or with non-numbers, gives 0 x 0).
QString displayModeText(DisplayMode mode);
DisplayMode displayModeFromText(const QString& text);

// The desktop's size now: the layer's current mode, or the primary screen's size when the
// layer cannot tell.
DisplayMode desktopDisplayMode(const DisplayModes& layer);

// Changes the mode only when it differs from the current one. Returns true when the
// display now has the requested size.
bool setDisplayMode(DisplayModes& layer, DisplayMode mode);

// A fake display: a fixed mode list, a current mode, and a switch that refuses changes.
struct FakeDisplay {
  std::vector<DisplayMode> modes;
  DisplayMode current;
  bool refuseChanges = false;
  std::vector<DisplayMode> changeRequests;  // every change asked for, in order
};

// The returned layer refers to display, which must outlive it. A change succeeds when the
// size is in the list and changes are not refused.
DisplayModes fakeDisplayModes(FakeDisplay& display);
