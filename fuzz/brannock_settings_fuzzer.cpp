// Brannock+'s settings file of any content: what is read is within each value's range, and
// once written it reads back as the same choices.
#include <QSettings>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "editions/brannock_plus/brannock_settings.h"
#include "fuzz_files.h"
#include "host/platform/settings_store.h"

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// std::tie returns references, so comparing two such tuples compares every listed field with ==,
// in order.
auto fieldsOf(const BrannockPlayerSettings& p) {
  return std::tie(p.upKey, p.downKey, p.leftKey, p.rightKey, p.button1Key, p.button2Key,
                  p.useGamepad, p.whichGamepad, p.j1Mask, p.j2Mask);
}

// Every field the file keeps; the Pause mask follows "jggstart" once written, so it is left out.
auto fieldsOf(const BrannockSettings& s) {
  return std::tuple_cat(std::tie(s.zoom, s.fullScreenWidth, s.fullScreenHeight, s.fullScreenOnRom,
                                 s.changeResolution, s.backgroundColour, s.gameGearBorder,
                                 s.limitSprites, s.ggStartKey, s.jggStartMask, s.pauseKey),
                        fieldsOf(s.players[0]), fieldsOf(s.players[1]));
}

// Key codes are accepted from 0 to 32767 inclusive.
bool isKeyCode(int32_t code) { return code >= 0 && code <= 32767; }

void checkRanges(const BrannockSettings& s) {
  if (s.zoom < 1 || s.zoom > 4) fail("zoom out of range");
  if (s.fullScreenWidth < 1 || s.fullScreenWidth > 32767 || s.fullScreenHeight < 1 ||
      s.fullScreenHeight > 32767)
    fail("full-screen size out of range");
  if (s.backgroundColour < 0 || s.backgroundColour > 15) fail("background colour out of range");
  if (!isKeyCode(s.ggStartKey) || !isKeyCode(s.pauseKey)) fail("key code out of range");
  // Masks are only required not to be negative; no upper bound is checked.
  if (s.jggStartMask < 0 || s.pauseMask < 0) fail("negative button mask");
  for (const BrannockPlayerSettings& p : s.players) {
    for (int32_t key : {p.upKey, p.downKey, p.leftKey, p.rightKey, p.button1Key, p.button2Key}) {
      if (!isKeyCode(key)) fail("key code out of range");
    }
    if (p.j1Mask < 0 || p.j2Mask < 0) fail("negative button mask");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The fuzzer's bytes become the settings file itself.
  const QString path = QString::fromStdString(writeFuzzFile("Halberd.ini", data, size));
  BrannockSettings first;
  {
    SettingsStore store = openSettingsStoreAt(path);
    first = readBrannockSettings(store);
    checkRanges(first);
    // What was read, already narrowed to its ranges, is written back so that the second read can
    // be compared with it.
    writeBrannockSettings(store, first);
  }
  SettingsStore store = openSettingsStoreAt(path);
  const BrannockSettings again = readBrannockSettings(store);
  // A round trip must keep every compared field; any difference means a value was read one way but
  // written another.
  if (fieldsOf(again) != fieldsOf(first)) fail("the settings read back differ from those written");
  // After the write, pauseMask must read back as the written jggStartMask: a "jggstart" of 5 must
  // give a Pause mask of 5.
  if (again.pauseMask != first.jggStartMask) fail("the Pause mask does not follow \"jggstart\"");
  return 0;
}
