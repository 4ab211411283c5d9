/*
 * Tests how the desktop host reads and writes its settings file. It checks the defaults from an
 * empty store, and that closeRequest writes every field as text that a restarted program parses
 * back to the same values. It also checks that text which cannot be parsed, or lies out of range,
 * falls back to the defaults, and how truth values and full-screen sizes are read. Tests that
 * preset values build the rig with create set to false, write the file through presetSetting and
 * only then call start, so the values are in the file before the app is created.
 */
#include "desktop_test_support.h"

namespace {

// With an empty store and a current display mode of 1280x1024, the checks expect region 1, speed
// factor 1, sound on, rewind off, background colour index 13, a full-screen size taken from the
// current mode, and player one's keys set while player two's up key is 0.
TEST(DesktopSettings, EmptyStoreGivesTheDefaults) {
  DesktopRig rig(Edition::Morvell321, false);
  rig.display.current = {1280, 1024};
  rig.start();
  const Machine& m = *rig.machine;
  EXPECT_EQ(m.region, 1);
  EXPECT_EQ(m.speedFactor, 1.0);
  EXPECT_FALSE(m.soundMuted);
  EXPECT_FALSE(m.rewindEnabled);
  EXPECT_EQ(m.layers.backgroundColourIndex, 13);
  EXPECT_FALSE(morvell(*rig.app).settings.fullScreenOnLoad);
  EXPECT_TRUE(morvell(*rig.app).settings.screenResolutionChange);
  EXPECT_EQ(morvell(*rig.app).settings.fullScreenWidth, 1280);
  EXPECT_EQ(morvell(*rig.app).settings.fullScreenHeight, 1024);
  // Automatic size on a 1024-line desktop: 192 * 4 + 144 fits.
  EXPECT_EQ(morvell(*rig.app).settings.zoomSetting, 4);
  const PlayerBindings& one = morvell(*rig.app).input.bindings[0];
  EXPECT_EQ(one.upKey, 38);
  EXPECT_EQ(one.button1Key, 90);
  EXPECT_EQ(one.pauseKey, 13);
  EXPECT_EQ(morvell(*rig.app).input.bindings[1].upKey, 0);
}

// Each field is changed through its own command and the program is then closed. The test checks
// the exact text stored under every key, restarts on the same file and checks that the values read
// back, including the menu check marks they lead to.
TEST(DesktopSettings, ClosingWritesEveryFieldSoTheNextRunReadsItBack) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  app.window->show();
  app.screenHeightPixels = 1024;
  zoomCommand(app, 2);
  setRegionCommand(app, 0);
  setSpeedCommand(app, 8.33333333333333);
  toggleSound(app);
  backgroundColourCommand(app, 3);
  fullScreenOnLoadCommand(app);
  // Index 0 of the rig's display mode list is 640x480, which is why 640 and 480 are expected
  // below.
  selectResolution(app, 0);
  // -1 is the true value these machine flags use.
  rig.machine->rewindEnabled = -1;
  morvell(app).input.bindings[1].upKey = 87;
  // Settings are checked only after a close that returns true, meaning the close went ahead.
  ASSERT_TRUE(closeRequest(app));

  EXPECT_EQ(rig.storedSetting("video", "zoomsize"), "2");
  EXPECT_EQ(rig.storedSetting("video", "fullscreenwidth"), "640");
  EXPECT_EQ(rig.storedSetting("video", "fullscreenheight"), "480");
  EXPECT_EQ(rig.storedSetting("video", "fullscreenonrom"), "True");
  EXPECT_EQ(rig.storedSetting("video", "screenresolutionchange"), "True");
  EXPECT_EQ(rig.storedSetting("video", "bgcolor"), "3");
  EXPECT_EQ(rig.storedSetting("audio", "mute"), "True");
  EXPECT_EQ(rig.storedSetting("vm", "region"), "0");
  // The speed factor is written with all fifteen significant digits shown here, not rounded to a
  // shorter form.
  EXPECT_EQ(rig.storedSetting("vm", "throttle"), "8.33333333333333");
  EXPECT_EQ(rig.storedSetting("vm", "rewinding"), "True");

  // start() drops the app and machine and reopens the same ini file, which stands in for the
  // program's next run.
  rig.start();
  const Machine& m = *rig.machine;
  EXPECT_EQ(morvell(*rig.app).settings.zoomSetting, 2);
  EXPECT_EQ(morvell(*rig.app).settings.fullScreenWidth, 640);
  EXPECT_EQ(morvell(*rig.app).settings.fullScreenHeight, 480);
  EXPECT_TRUE(morvell(*rig.app).settings.fullScreenOnLoad);
  EXPECT_EQ(m.region, 0);
  EXPECT_EQ(m.speedFactor, 8.33333333333333);
  EXPECT_TRUE(m.soundMuted);
  EXPECT_TRUE(m.rewindEnabled);
  EXPECT_EQ(m.layers.backgroundColourIndex, 3);
  EXPECT_EQ(morvell(*rig.app).input.bindings[1].upKey, 87);
  refreshMenus(*rig.app);
  EXPECT_TRUE(rig.menus().speedEntry[3]->isChecked());  // "&12%"
  EXPECT_TRUE(rig.menus().resolution[0]->isChecked());
}

// Every factor must come back bit for bit, including 1/3 and 0.1, which have no short exact
// decimal form. The stored text is printed when a factor does not round-trip.
TEST(DesktopSettings, EverySpeedFactorSurvivesARestartExactly) {
  for (double factor :
       {1.0, 2.0, 4.0, 8.33333333333333, 16.6666666666667, 33.3333333333333, 1.0 / 3.0, 0.1}) {
    DesktopRig rig;
    setSpeedCommand(*rig.app, factor);
    ASSERT_TRUE(closeRequest(*rig.app));
    rig.start();
    EXPECT_EQ(rig.machine->speedFactor, factor)
        << rig.storedSetting("vm", "throttle").toStdString();
  }
}

// Each case writes a single bad value, such as a zoom of 9, a colour index of 16 or -1, region 2,
// or a throttle of 0, negative, nan, inf or 1e300. Every field is then checked against its
// default, so a bad value must not disturb the other keys either.
TEST(DesktopSettings, ValuesThatMakeNoSenseTakeTheirDefaults) {
  struct Case {
    const char* section;
    const char* key;
    const char* text;
  } cases[] = {
      {"video", "zoomsize", "large"},
      {"video", "zoomsize", "9"},
      {"video", "bgcolor", "16"},
      {"video", "bgcolor", "-1"},
      {"video", "bgcolor", "blue"},
      {"video", "fullscreenwidth", "-640"},
      {"video", "fullscreenheight", "x"},
      {"video", "fullscreenonrom", "perhaps"},
      {"audio", "mute", ""},
      {"vm", "region", "2"},
      {"vm", "region", "Export"},
      {"vm", "throttle", "fast"},
      {"vm", "throttle", "0"},
      {"vm", "throttle", "-2"},
      {"vm", "throttle", "nan"},
      {"vm", "throttle", "inf"},
      {"vm", "throttle", "1e300"},
      {"vm", "rewinding", "sometimes"},
  };
  for (const Case& c : cases) {
    DesktopRig rig(Edition::Morvell321, false);
    rig.presetSetting(c.section, c.key, c.text);
    rig.start();
    const Machine& m = *rig.machine;
    const std::string what = std::string(c.key) + " = " + c.text;
    EXPECT_EQ(morvell(*rig.app).settings.zoomSetting, 4) << what;  // automatic on 1024 lines
    EXPECT_EQ(m.layers.backgroundColourIndex, 13) << what;
    EXPECT_EQ(morvell(*rig.app).settings.fullScreenWidth, 1280) << what;
    EXPECT_EQ(morvell(*rig.app).settings.fullScreenHeight, 1024) << what;
    EXPECT_FALSE(morvell(*rig.app).settings.fullScreenOnLoad) << what;
    EXPECT_FALSE(m.soundMuted) << what;
    EXPECT_EQ(m.region, 1) << what;
    EXPECT_EQ(m.speedFactor, 1.0) << what;
    EXPECT_FALSE(m.rewindEnabled) << what;
  }
}

// Words are read without regard to case ("True", "true"), and numbers are read as well: -1 and 1
// mean true, 0 means false.
TEST(DesktopSettings, TruthValuesReadAsWordsOrNumbers) {
  for (auto [text, muted] : {std::pair{"True", true},
                             {"False", false},
                             {"true", true},
                             {"-1", true},
                             {"0", false},
                             {"1", true}}) {
    DesktopRig rig(Edition::Morvell321, false);
    rig.presetSetting("audio", "mute", text);
    rig.start();
    // soundMuted is compared through != 0 because the machine stores true as -1, not 1.
    EXPECT_EQ(rig.machine->soundMuted != 0, muted) << text;
  }
}

// A stored False is kept in the settings and written back unchanged on close.
TEST(DesktopSettings, ResolutionChangeFlagIsOnlyCarriedThrough) {
  DesktopRig rig(Edition::Morvell321, false);
  rig.presetSetting("video", "screenresolutionchange", "False");
  rig.start();
  EXPECT_FALSE(morvell(*rig.app).settings.screenResolutionChange);
  ASSERT_TRUE(closeRequest(*rig.app));
  EXPECT_EQ(rig.storedSetting("video", "screenresolutionchange"), "False");
}

// The stored 800x600 overrides the current 1280x1024 mode. Only menu entry 1 is checked, which is
// 800x600 in the rig's mode list.
TEST(DesktopSettings, StoredFullScreenSizeOverridesTheDisplayModeDefault) {
  DesktopRig rig(Edition::Morvell321, false);
  rig.presetSetting("video", "fullscreenwidth", "800");
  rig.presetSetting("video", "fullscreenheight", "600");
  rig.start();
  refreshMenus(*rig.app);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.menus().resolution[i]->isChecked(), i == 1);
}

}  // namespace
