/*
 * Tests the desktop front end's window behaviour. It covers choosing a zoom for the screen height,
 * sizing the picture area in whole multiples of the 256x192 console picture, and centring that
 * picture in full screen. It also checks that the display mode changes only when needed, that
 * working folders are created, that the command line is read as one path, the close and exit rules
 * while a game runs, the About dialog's layout and the idle picture. Most tests build a
 * DesktopRig, which supplies the app, a display that records mode change requests, and a settings
 * store read back through storedSetting. The DesktopScaling tests also check results at device
 * pixel ratios other than one.
 */
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

#include "desktop_test_support.h"
#include "editions/morvell/about_dialog.h"
#include "host/platform/screenshot.h"

namespace {

// Each row gives a requested zoom, a screen height, the flag and the zoom expected. Zero asks for
// the automatic choice: 768 lines give 3 and 1080 give 4. A request that does not fit is not kept,
// so 4 on 768 gives 3 and 7 on 1080 gives 4, while 2 on 1080 stays 2. At 336 lines zoom 1 still
// fits, but at 335 even zoom 1 gives 0. With the flag set, 4 on 700 gives 3, while 3 on 700 gives
// 2 with or without it.
TEST(DesktopWindow, ZoomChoiceForTheScreenHeight) {
  struct Case {
    int requested;
    int screenHeight;
    bool stepsDown;
    int zoom;
  } cases[] = {
      {0, 768, false, 3},  {4, 768, false, 3}, {0, 1080, false, 4}, {2, 1080, false, 2},
      {1, 336, false, 1},  {0, 335, false, 0}, {1, 335, false, 0},  {3, 700, false, 2},
      {4, 768, true, 3},   {3, 700, true, 2},  {4, 700, true, 3},   {0, 768, true, 3},
      {7, 1080, false, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseZoom(c.requested, c.screenHeight, c.stepsDown), c.zoom)
        << c.requested << " on " << c.screenHeight << (c.stepsDown ? " (3.2.0)" : "");
  }
}

// A zoom of N must give a picture area of exactly 256N by 192N, so each console pixel covers a
// whole N-by-N square.
TEST(DesktopWindow, WindowSizeGivesThePictureAreaWholeMultiples) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  app.window->show();
  // At 1080 lines every zoom from 1 to 4 fits, so the loop sees each request honoured.
  app.screenHeightPixels = 1080;
  for (int zoom : {1, 2, 3, 4}) {
    zoomCommand(app, zoom);
    EXPECT_EQ(app.window->picScreen()->size(), QSize(256 * zoom, 192 * zoom)) << zoom;
    EXPECT_EQ(morvell(app).settings.zoomSetting, zoom);
  }
  zoomCommand(app, 0);
  EXPECT_EQ(morvell(app).settings.zoomSetting, 4);  // the setting keeps the size chosen, not 0
  // A window dragged to another size shows the picture stretched to it.
  app.window->resize(900, 500 + app.window->menuBar()->height());
  // Lets the window handle the pending resize before the picture width is read; without it the old
  // width would still show.
  QCoreApplication::processEvents();
  EXPECT_EQ(app.window->picScreen()->width(), 900);
}

// The picture takes the largest whole zoom that fits and is centred in the rest. 1280x1024 gives
// zoom 5, so 1280x960 with (1024-960)/2 = 32 lines above it. 800x600 gives zoom 3, so 768x576 at
// offsets (800-768)/2 = 16 and (600-576)/2 = 12. 1024x768 is filled exactly at zoom 4.
TEST(DesktopWindow, FullScreenPictureIsCentredAtTheLargestWholeZoom) {
  DesktopRig rig;
  FullScreenWindow& window = *rig.app->fullScreen;
  struct Case {
    QSize screen;
    QRect picture;
  } cases[] = {{{1024, 768}, {0, 0, 1024, 768}},
               {{1280, 1024}, {0, 32, 1280, 960}},
               {{800, 600}, {16, 12, 768, 576}}};
  for (const Case& c : cases) {
    window.resize(c.screen);
    // Recomputes the picture geometry for the window's new size before it is checked.
    window.placePicture();
    EXPECT_EQ(window.picScreen()->geometry(), c.picture) << c.screen.width();
  }
}

TEST(DesktopWindow, FullScreenChangesTheDisplayOnlyWhenItDiffers) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  app.window->show();
  selectResolution(app, 2);  // 1024x768 on a 1280x1024 desktop
  toggleFullScreen(app);
  EXPECT_TRUE(app.fullScreenActive);
  EXPECT_TRUE(app.fullScreen->isVisible());
  EXPECT_FALSE(app.window->isVisible());
  toggleFullScreen(app);
  EXPECT_FALSE(app.fullScreenActive);
  EXPECT_TRUE(app.window->isVisible());
  EXPECT_FALSE(app.fullScreen->isVisible());
  // Entering full screen asks for the chosen mode, and leaving asks for the desktop's mode back,
  // in that order.
  const std::vector<DisplayMode> there_and_back = {{1024, 768}, {1280, 1024}};
  EXPECT_EQ(rig.display.changeRequests, there_and_back);

  rig.display.changeRequests.clear();
  // When the chosen mode equals the desktop's, neither entering nor leaving asks for any change.
  selectResolution(app, 3);  // the desktop's own size
  toggleFullScreen(app);
  toggleFullScreen(app);
  EXPECT_TRUE(rig.display.changeRequests.empty());
}

// Full screen must still open and close when the display turns the mode change down.
TEST(DesktopWindow, RefusedModeChangeStillOpensFullScreen) {
  DesktopRig rig;
  rig.display.refuseChanges = true;
  selectResolution(*rig.app, 0);
  toggleFullScreen(*rig.app);
  EXPECT_TRUE(rig.app->fullScreenActive);
  EXPECT_TRUE(rig.app->fullScreen->isVisible());
  toggleFullScreen(*rig.app);
  EXPECT_FALSE(rig.app->fullScreenActive);
}

TEST(DesktopWindow, RepeatedDisplayModesAppearOnce) {
  // The display's mode list is set before start, so the resolution menu is built from it.
  DesktopRig rig(Edition::Morvell321, false);
  rig.display.modes = {{640, 480}, {640, 480}, {800, 600}, {640, 480}, {1024, 768}};
  rig.display.current = {1024, 768};
  rig.start();
  QStringList captions;
  for (QAction* entry : rig.menus().resolution) captions << entry->text();
  // Repeats are dropped and each mode keeps the place of its first appearance, with an & before
  // its caption.
  EXPECT_EQ(captions, QStringList({"&640x480", "&800x600", "&1024x768"}));
}

TEST(DesktopWindow, StartUpMakesTheMissingWorkingFolders) {
  DesktopRig rig;
  // All seven working folders must exist after the first start.
  const char* folders[] = {"save states", "movie states",      "screenshots", "bookmarks",
                           "temporary",   "pro action replay", "rewinds"};
  for (const char* name : folders) EXPECT_TRUE(QDir(rig.folder(name)).exists()) << name;
  // A second start with one folder gone recreates just that one.
  QDir(rig.folder("rewinds")).removeRecursively();
  // A file left in a surviving folder shows that the second start keeps existing folders and what
  // is in them.
  QFile marker(rig.folder("screenshots") + "/kept.bmp");
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();
  rig.start();
  EXPECT_TRUE(QDir(rig.folder("rewinds")).exists());
  EXPECT_TRUE(marker.exists());
}

// Every argument after the program name is joined with single spaces and every double quote is
// removed, even from the middle of a name ("a\"b\".gg" becomes "ab.gg"). With no arguments the
// result is empty.
TEST(DesktopWindow, CommandLineIsOnePathWithoutQuotes) {
  EXPECT_EQ(commandLineGamePath({"morvell", "\"/home/me/my", "games/Puzzle.sms\""}),
            "/home/me/my games/Puzzle.sms");
  EXPECT_EQ(commandLineGamePath({"morvell"}), "");
  EXPECT_EQ(commandLineGamePath({"morvell", "a\"b\".gg"}), "ab.gg");
}

// With no game loaded, the close is accepted, exit is requested and the settings are written:
// zoomsize is absent before and present after.
TEST(DesktopWindow, ClosingWithNoGameSavesAndEnds) {
  DesktopRig rig;
  rig.app->window->show();
  EXPECT_EQ(rig.storedSetting("video", "zoomsize"), "<missing>");
  EXPECT_TRUE(rig.app->window->close());
  EXPECT_TRUE(rig.app->exitRequested);
  EXPECT_EQ(rig.storedSetting("video", "zoomsize"), "4");
}

TEST(DesktopWindow, ClosingWhileAGameRunsOnlyUnloadsIt) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  app.window->show();
  bool closedOnce = false;
  // playGame calls the callback on each pass with its number. Every call here returns true, so the
  // loop ends at pass 3 only because the refused close unloaded the game.
  const int passes = playGame(app, cartridgePath("demo.sms"), [&](int pass) {
    if (pass == 3) {
      EXPECT_TRUE(app.machine.running);
      EXPECT_FALSE(app.window->close());  // refused: the game is unloaded instead
      closedOnce = true;
    }
    return true;
  });
  EXPECT_TRUE(closedOnce);
  EXPECT_EQ(passes, 3);  // the loop ended with the unload
  EXPECT_TRUE(app.window->isVisible());
  EXPECT_FALSE(app.exitRequested);
  EXPECT_FALSE(app.machine.running);
  EXPECT_EQ(app.window->windowTitle(), "Morvell 3.2.1");
  // Only the unload happened, so the settings are still unwritten; the close that follows writes
  // them.
  EXPECT_EQ(rig.storedSetting("video", "zoomsize"), "<missing>");
  EXPECT_TRUE(app.window->close());
  EXPECT_TRUE(app.exitRequested);
  EXPECT_NE(rig.storedSetting("video", "zoomsize"), "<missing>");
}

// The Quit menu entry first unloads a running game, and only a second use with no game loaded asks
// to exit.
TEST(DesktopWindow, ExitCommandFollowsTheSameRules) {
  DesktopRig rig;
  rig.app->window->show();
  playGame(*rig.app, cartridgePath("demo.sms"), [&](int pass) {
    if (pass == 2) rig.menus().quit->trigger();
    return true;
  });
  EXPECT_FALSE(rig.machine->running);
  EXPECT_FALSE(rig.app->exitRequested);
  rig.menus().quit->trigger();
  EXPECT_TRUE(rig.app->exitRequested);
}

// The dialog opens non-modal and short, with its description placed below the visible edge. More
// grows the dialog to show it and then disables itself.
TEST(DesktopWindow, AboutDialogShowsTheVersionAndOpensDownwardsOnMore) {
  DesktopRig rig;
  rig.app->window->show();
  rig.menus().about->trigger();
  AboutDialog& about = *morvell(*rig.app).about;
  EXPECT_TRUE(about.isVisible());
  EXPECT_FALSE(about.isModal());
  EXPECT_EQ(about.windowTitle(), "About");
  const QLabel* label = about.findChild<QLabel*>("Label1");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->text().startsWith("Version: 3.2.1\nBuild Date: "));
  const int closedHeight = about.height();
  EXPECT_LT(closedHeight, about.description()->geometry().top());  // hidden below the edge
  about.moreButton()->click();
  EXPECT_FALSE(about.moreButton()->isEnabled());
  EXPECT_GT(about.height(), about.description()->geometry().bottom());
  EXPECT_GT(about.height(), closedHeight);
}

// The DesktopScaling tests run once at the screen's own pixel ratio and once more with
// QT_SCALE_FACTOR=2 (see CMakeLists.txt), which sets MORVELL_EXPECTED_PIXEL_RATIO too.
double pixelRatioUnderTest(const QWidget& window) {
  // When the environment variable is set, the test fails unless the window's ratio matches it,
  // which shows the scale factor really took effect. The ratio is returned either way.
  const double ratio = window.devicePixelRatioF();
  const QByteArray expected = qgetenv("MORVELL_EXPECTED_PIXEL_RATIO");
  if (!expected.isEmpty()) {
    EXPECT_DOUBLE_EQ(ratio, expected.toDouble());
  }
  return ratio;
}

// The logical length is the device length divided by the ratio and cut to a whole number: 1080 at
// 1.25 gives 864, and 1620 at 1.5 gives 1080. A ratio of 0 is treated as 1, so 768 stays 768. The
// automatic zoom then follows the logical height: 540 gives 2, 480 gives 1 and 300 gives 0.
TEST(DesktopScaling, ScreenSizesInDevicePixelsBecomeLogicalUnits) {
  struct Case {
    int devicePixels;
    double ratio;
    int logical;
    int automaticZoom;
  } cases[] = {
      {1080, 1.0, 1080, 4}, {1080, 2.0, 540, 2},  {1620, 1.5, 1080, 4},
      {1080, 1.25, 864, 3}, {2160, 2.0, 1080, 4}, {768, 1.0, 768, 3},
      {1440, 3.0, 480, 1},  {600, 2.0, 300, 0},   {768, 0.0, 768, 3},
  };
  for (const Case& c : cases) {
    const int logical = logicalLength(c.devicePixels, c.ratio);
    EXPECT_EQ(logical, c.logical) << c.devicePixels << " at " << c.ratio;
    EXPECT_EQ(chooseZoom(0, logical, false), c.automaticZoom)
        << c.devicePixels << " at " << c.ratio;
  }
}

TEST(DesktopScaling, TheWindowFitsTheScreenInDevicePixels) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  app.window->show();
  const double ratio = pixelRatioUnderTest(*app.window);
  // The height is given in device pixels, so the zoom is chosen from 1080 divided by the ratio: at
  // ratio 2 that is 540 lines and zoom 2.
  app.screenHeightPixels = 1080;  // a 1080-line display, counted in device pixels
  zoomCommand(app, 0);
  const int zoom = morvell(app).settings.zoomSetting;
  EXPECT_EQ(zoom, chooseZoom(0, static_cast<int>(1080 / ratio), false));
  // Zoom N is N logical pixels per console pixel, whatever the screen's ratio.
  EXPECT_EQ(app.window->picScreen()->size(), QSize(256 * zoom, 192 * zoom));
  // Converted back to device pixels, the window must still fit the 1080-line screen.
  EXPECT_LE(app.window->height() * ratio, 1080.0);
  zoomCommand(app, 4);  // asked for too large: the automatic size again
  EXPECT_EQ(morvell(app).settings.zoomSetting, zoom);

  // Screenshots keep the picture area's logical size.
  const QString path = rig.dir.path() + "/shot.bmp";
  ASSERT_TRUE(saveWidgetScreenshot(app.window->picScreen(), path));
  EXPECT_EQ(QImage(path).size(), QSize(256 * zoom, 192 * zoom));
}

TEST(DesktopScaling, AboutDialogLabelsShowTheirWholeText) {
  DesktopRig rig;
  rig.app->window->show();
  pixelRatioUnderTest(*rig.app->window);
  rig.menus().about->trigger();
  AboutDialog& about = *morvell(*rig.app).about;
  const QPushButton* more = about.moreButton();
  int previousBottom = 0;
  for (const char* name : {"Label1", "Label2"}) {
    const QLabel* label = about.findChild<QLabel*>(name);
    ASSERT_NE(label, nullptr) << name;
    // A word-wrapped label needs the height its text takes at its current width; other labels need
    // their size hint's height.
    const int needed =
        label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
    EXPECT_GE(label->height(), needed) << name;
    // Each label must start below the one before it and end above the More button, and the button
    // must lie inside the dialog.
    EXPECT_GT(label->geometry().top(), previousBottom) << name;
    EXPECT_LT(label->geometry().bottom(), more->geometry().top()) << name;
    previousBottom = label->geometry().bottom();
  }
  EXPECT_LE(more->geometry().bottom(), about.height());
}

// The picture is sampled every fourth pixel in each direction, 64x48 samples. More than 20
// distinct colours rules out a plain fill or a simple pattern.
TEST(DesktopWindow, IdlePictureIsOurOwnDrawing) {
  const QImage picture = makeIdlePicture();
  ASSERT_EQ(picture.size(), QSize(256, 192));
  QSet<QRgb> colours;
  for (int y = 0; y < 192; y += 4)
    for (int x = 0; x < 256; x += 4) colours.insert(picture.pixel(x, y));
  EXPECT_GT(colours.size(), 20);
}

}  // namespace
