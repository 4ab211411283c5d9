// The program on a Linux desktop: games dropped onto the window, the per-user data folder,
// and the idle inhibit while a game plays.
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTest>

#include "desktop_test_support.h"
#include "drop_events.h"
#include "editions/morvell/about_dialog.h"
#include "fake_screen_saver.h"
#include "host/desktop/game_drop.h"
#include "idle_inhibit_cycle.h"
#include "scoped_environment.h"

namespace {

// Creates an empty file. ASSERT_TRUE here returns only from this helper, so a failure is recorded
// and the calling test goes on.
void touch(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

TEST(DesktopDrop, OnlyLocalGameFilesAreTaken) {
  struct Case {
    QList<QUrl> urls;
    QString expected;
  };
  // Extensions match in any case, the first game file in a list wins over other files, and a bare
  // "sms" name, a remote URL or an empty list give no path.
  const Case cases[] = {
      {{QUrl::fromLocalFile("/games/Puzzle.sms")}, "/games/Puzzle.sms"},
      {{QUrl::fromLocalFile("/games/Puzzle.GG")}, "/games/Puzzle.GG"},
      {{QUrl::fromLocalFile("/games/Puzzle.Zip")}, "/games/Puzzle.Zip"},
      {{QUrl::fromLocalFile("/games/notes.txt"), QUrl::fromLocalFile("/games/b.gg")},
       "/games/b.gg"},
      {{QUrl::fromLocalFile("/games/notes.txt")}, ""},
      {{QUrl::fromLocalFile("/games/sms")}, ""},
      {{QUrl("https://example.org/Puzzle.sms")}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    const auto data = filesDropped(c.urls);
    EXPECT_EQ(droppedGamePath(data.get()), c.expected) << c.expected.toStdString();
  }
  // Null drop data also gives an empty path.
  EXPECT_EQ(droppedGamePath(nullptr), "");
}

TEST(DesktopDrop, DroppedGameLoadsLikeTheLoadCommandAndIsRefusedWhileOneRuns) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  app.window->show();
  const QString demo = cartridgePath("demo.sms");
  const auto game = filesDropped({QUrl::fromLocalFile(demo)});
  const auto other = filesDropped({QUrl::fromLocalFile(cartridgePath("demo.gg"))});
  // notes.txt is never created; the drop is refused by its name alone.
  const auto text = filesDropped({QUrl::fromLocalFile(rig.programFolder() + "/notes.txt")});

  EXPECT_FALSE(dropOnto(app.window.get(), text.get()));
  bool refusedWhileRunning = false;
  GameDriver driver(app, [&](int pass) {
    if (pass < 3) return true;
    EXPECT_EQ(app.window->windowTitle(), "Morvell 3.2.1 - demo");
    EXPECT_EQ(readRecentGames(app.store)[0], demo);  // the recent list had it first
    refusedWhileRunning = !dropOnto(app.window.get(), other.get());
    return false;
  });
  // Turns throttling off so the three passes run without waiting.
  app.machine.noThrottle = -1;
  ASSERT_TRUE(dropOnto(app.window.get(), game.get()));
  // The drop is answered before the game starts, so the load runs later from the event loop and
  // the test waits for the driver to stop.
  EXPECT_FALSE(app.machine.running);  // loads once the drop has been answered
  EXPECT_TRUE(QTest::qWaitFor([&] { return driver.stopped; }, 10000));
  // The callback returned false on pass 3, ending the game there.
  EXPECT_EQ(driver.passes, 3);
  EXPECT_TRUE(refusedWhileRunning);
  QTest::qWait(50);  // nothing was queued by the refused drop
  EXPECT_FALSE(app.machine.running);
  // The refused .gg drop did not reach the recent list, whose second entry stays empty.
  EXPECT_EQ(readRecentGames(app.store)[1], "");
}

// A program folder that cannot take the working folders: they go to the per-user folder.
struct PerUserRig {
  QTemporaryDir data;
  ScopedEnvironment xdg{"XDG_DATA_HOME", data.path().toUtf8()};
  DesktopRig rig{Edition::Morvell321, false};

  PerUserRig() {
    QDir().mkpath(rig.programFolder());
    // A plain file named "folders" in the program folder blocks the working folders there.
    touch(rig.programFolder() + "/folders");
  }
  QString userFolder(const char* name) const { return data.path() + "/Morvell/folders/" + name; }
};

TEST(DesktopUserData, WorkingFilesGoToThePerUserFolderAndAboutSaysSo) {
  PerUserRig per;
  // The rig's app is started only now, after the environment has been set.
  per.rig.start();
  DesktopApp& app = *per.rig.app;
  startUp(app, QString());
  EXPECT_TRUE(per.rig.script.asked.empty());  // nothing to report: the user's folder served
  EXPECT_TRUE(QFileInfo(per.userFolder("save states")).isDir());

  QString shot;
  playGame(app, cartridgePath("demo.sms"), [&](int pass) {
    if (pass == 5) shot = saveScreenshot(app);
    return pass < 5;
  });
  // The user folder had no screenshots, so the first one is number 0.
  EXPECT_EQ(shot, per.userFolder("screenshots/demo (0).bmp"));
  EXPECT_TRUE(QFileInfo(shot).isFile());

  per.rig.menus().about->trigger();
  const QString text = morvell(app).about->description()->toPlainText();
  EXPECT_TRUE(text.contains(per.data.path() + "/Morvell/folders/")) << text.toStdString();
}

TEST(DesktopUserData, AboutNamesTheProgramFolderWhenItHoldsTheFiles) {
  DesktopRig rig;
  rig.menus().about->trigger();
  const QString text = morvell(*rig.app).about->description()->toPlainText();
  EXPECT_TRUE(text.contains(rig.programFolder() + "/folders/")) << text.toStdString();
}

TEST(DesktopUserData, AFolderThatCannotBeCreatedGetsOneMessage) {
  PerUserRig per;
  touch(per.data.path() + "/Morvell");  // the per-user folder is blocked too
  per.rig.start();
  startUp(*per.rig.app, QString());
  // Several working folders fail, yet only one message is shown.
  ASSERT_EQ(per.rig.script.asked.size(), 1u);
  const DialogRequest& message = per.rig.script.asked[0];
  EXPECT_EQ(message.kind, DialogKind::Message);
  EXPECT_EQ(message.title, "Morvell");
  EXPECT_TRUE(message.text.contains(per.data.path() + "/Morvell")) << message.text.toStdString();
  // The program goes on; a screenshot that cannot be written says so as before.
  EXPECT_TRUE(per.rig.app->window->isVisible());
}

TEST(DesktopIdleInhibit, HeldWhileAGamePlaysUnpaused) {
  FakeScreenSaver fake(fakeScreenSaverName());
  if (!fake.registered) GTEST_SKIP() << "no session bus";
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  // Points the inhibit requests at the fake screen saver on the session bus.
  app.idleInhibit.service = fake.service;
  app.window->show();
  IdleInhibitCycle cycle;
  playGame(app, cartridgePath("demo.sms"), [&](int) {
    // Once playing again holds it again, unload.
    return !cycle.step(fake, app.idleInhibit, app.machine.paused);
  });
  // Phase 2 and the release while paused show the inhibit was held, dropped during the pause and
  // held again; that is two inhibits.
  EXPECT_EQ(cycle.phase, 2);
  EXPECT_TRUE(cycle.pausedReleased);
  EXPECT_FALSE(app.idleInhibit.held);
  // The release travels over the bus, so the test waits for the fake to see it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return fake.active.isEmpty(); }, 5000));
  EXPECT_EQ(fake.inhibits, 2);
}

}  // namespace
