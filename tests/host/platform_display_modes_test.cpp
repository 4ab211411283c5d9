/*
 * Tests display-mode handling. distinctDisplayModes drops repeated sizes. displayModeText and
 * displayModeFromText convert between a mode and "WIDTHxHEIGHT" text. setDisplayMode is driven
 * through a FakeDisplay wrapped by fakeDisplayModes, and once through the system layer with no X
 * display.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <string>

#include "host/platform/display_modes.h"

namespace {

TEST(DisplayModes, SizesRepeatedAtOtherDepthsOrRatesAppearOnce) {
  std::vector<DisplayMode> raw = {{640, 480},  {640, 480}, {800, 600}, {640, 480},
                                  {1024, 768}, {800, 600}, {480, 640}};
  std::vector<DisplayMode> expected = {{640, 480}, {800, 600}, {1024, 768}, {480, 640}};
  // First-seen order is kept, and 480x640 stays separate from 640x480 since width and height are
  // compared in place; an empty list gives an empty list.
  EXPECT_EQ(distinctDisplayModes(raw), expected);
  EXPECT_TRUE(distinctDisplayModes({}).empty());
}

TEST(DisplayModes, ModeTexts) {
  EXPECT_EQ(displayModeText({1024, 768}), "1024x768");
  struct Case {
    const char* text;
    DisplayMode mode;
  };
  // Only a lower-case x between two digit runs parses; any other text, including a third part,
  // gives {0, 0}.
  const Case cases[] = {{"640x480", {640, 480}},
                        {"1280x1024", {1280, 1024}},
                        {"640X480", {0, 0}},
                        {"640x", {0, 0}},
                        {"x480", {0, 0}},
                        {"axb", {0, 0}},
                        {"", {0, 0}},
                        {"640x480x32", {0, 0}}};
  for (const Case& c : cases) EXPECT_EQ(displayModeFromText(c.text), c.mode) << c.text;
}

TEST(DisplayModes, ChangesOnlyWhenTheSizeDiffers) {
  FakeDisplay display{{{640, 480}, {1024, 768}, {1280, 1024}}, {1280, 1024}, false, {}};
  DisplayModes layer = fakeDisplayModes(display);

  // Asking for the current size succeeds without sending any change request.
  EXPECT_TRUE(setDisplayMode(layer, {1280, 1024}));
  EXPECT_TRUE(display.changeRequests.empty());

  EXPECT_TRUE(setDisplayMode(layer, {1024, 768}));
  EXPECT_EQ(display.current, (DisplayMode{1024, 768}));
  EXPECT_TRUE(setDisplayMode(layer, {1280, 1024}));
  // Only the two real changes were requested, the one to 1024x768 and the one back.
  EXPECT_EQ(display.changeRequests.size(), 2u);
}

TEST(DisplayModes, AFailedChangeLeavesTheDisplayAsItWas) {
  FakeDisplay display{{{640, 480}, {1024, 768}}, {1024, 768}, false, {}};
  DisplayModes layer = fakeDisplayModes(display);
  // A size the display does not offer fails and the current mode stays as it was.
  EXPECT_FALSE(setDisplayMode(layer, {800, 600}));  // not offered
  EXPECT_EQ(display.current, (DisplayMode{1024, 768}));
  display.refuseChanges = true;
  EXPECT_FALSE(setDisplayMode(layer, {640, 480}));
  EXPECT_EQ(display.current, (DisplayMode{1024, 768}));
}

// Without an X server the screen's own size is the one mode, and nothing is changed.
TEST(DisplayModes, WithoutRandrTheScreenSizeIsTheOnlyMode) {
  const char* display = std::getenv("DISPLAY");
  std::string saved = display ? display : "";
  // DISPLAY is removed before the system layer is made, so it cannot reach an X server; it is put
  // back before any assertion, so a failing ASSERT cannot leave it unset.
  unsetenv("DISPLAY");
  // The logical screen size times the pixel ratio gives the physical pixel size the single mode
  // must report.
  QSize screen = QGuiApplication::primaryScreen()->size() *
                 QGuiApplication::primaryScreen()->devicePixelRatio();
  DisplayModes layer = systemDisplayModes();
  std::vector<DisplayMode> modes = layer.listModes();
  DisplayMode current = layer.currentMode();
  // Sixteen pixels larger than the current size is not offered, so the change must fail.
  bool changed = setDisplayMode(layer, {current.width + 16, current.height + 16});
  DisplayMode after = layer.currentMode();
  if (display) setenv("DISPLAY", saved.c_str(), 1);

  ASSERT_EQ(modes.size(), 1u);
  EXPECT_EQ(modes[0], (DisplayMode{screen.width(), screen.height()}));
  EXPECT_EQ(current, modes[0]);
  EXPECT_FALSE(changed);
  EXPECT_EQ(after, current);
}

}  // namespace
