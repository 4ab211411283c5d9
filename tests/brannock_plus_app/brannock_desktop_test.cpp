// Brannock+ on a Linux desktop: games dropped onto the window, the idle inhibit while a game
// plays, and the About text naming where the working files are.
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "brannock_app_rig.h"
#include "drop_events.h"
#include "fake_screen_saver.h"
#include "idle_inhibit_cycle.h"
#include "scoped_environment.h"

namespace {

TEST(BrannockDrop, DroppedGameLoadsLikeLoadRomAndIsRefusedWhileOneRuns) {
  BrannockRig rig;
  DesktopApp& app = rig.start();
  app.window->show();
  const auto game = filesDropped({QUrl::fromLocalFile(rig.gameCopy("demo.gg", "Dropped.GG"))});
  const auto other = filesDropped({QUrl::fromLocalFile(rig.gameCopy("demo.sms", "Other.sms"))});
  const auto text = filesDropped({QUrl::fromLocalFile(rig.dir.path() + "/notes.txt")});
  EXPECT_FALSE(dropOnto(app.window.get(), text.get()));

  int passes = 0;
  std::string playing;
  bool gameGear = false;
  bool refusedWhileRunning = false;
  QTimer ticker;
  ticker.setInterval(0);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    if (!app.machine.running || ++passes < 3) return;
    playing = app.game.gameName;
    gameGear = app.machine.isGameGear != 0;
    refusedWhileRunning = !dropOnto(app.window.get(), other.get());
    closeRom(app);
  });
  ticker.start();
  ASSERT_TRUE(dropOnto(app.window.get(), game.get()));
  EXPECT_FALSE(app.machine.running);  // loads once the drop has been answered
  EXPECT_TRUE(QTest::qWaitFor([&] { return passes >= 3 && !app.machine.running; }, 10000));
  EXPECT_EQ(playing, "Dropped");
  EXPECT_TRUE(gameGear);
  EXPECT_TRUE(refusedWhileRunning);
  QTest::qWait(50);  // nothing was queued by the refused drop
  EXPECT_FALSE(app.machine.running);
  EXPECT_TRUE(rig.script.asked.empty());  // no file dialog, no message
}

// Held while the game plays, let go while paused, taken again, and let go when the game
// ends, whether closed or with the program.
TEST(BrannockIdleInhibit, HeldWhileAGamePlaysUnpaused) {
  FakeScreenSaver fake(fakeScreenSaverName());
  if (!fake.registered) GTEST_SKIP() << "no session bus";
  for (const bool quitting : {false, true}) {
    SCOPED_TRACE(quitting ? "quit" : "close rom");
    const int inhibitsBefore = fake.inhibits;
    BrannockRig rig;
    DesktopApp& app = rig.start();
    app.idleInhibit.service = fake.service;
    app.window->show();
    IdleInhibitCycle cycle;
    rig.play(rig.gameCopy("demo.sms", "Demo.sms"), [&](int) {
      if (!cycle.step(fake, app.idleInhibit, app.machine.paused)) return true;
      if (!quitting) return false;
      quitBrannock(app);
      return true;
    });
    EXPECT_EQ(cycle.phase, 2);
    EXPECT_TRUE(cycle.pausedReleased);
    EXPECT_FALSE(app.idleInhibit.held);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake.active.isEmpty(); }, 5000));
    EXPECT_EQ(fake.inhibits - inhibitsBefore, 2);
    EXPECT_EQ(fake.holder, "Brannock+");
  }
}

TEST(BrannockAbout, EndsWithTheFolderTheWorkingFilesAreKeptIn) {
  QTemporaryDir userData;
  ScopedEnvironment xdg("XDG_DATA_HOME", userData.path().toUtf8());
  for (const bool programFolderBlocked : {false, true}) {
    BrannockRig rig;
    QDir().mkpath(rig.programFolder());
    // A file where the first working folder would go sends them to the per-user folder.
    if (programFolderBlocked) {
      ASSERT_TRUE(QFile(rig.folder("states")).open(QIODevice::WriteOnly));
    }
    DesktopApp& app = rig.start();
    const QString expected =
        programFolderBlocked ? userData.path() + "/Brannock+" : rig.programFolder();
    EXPECT_TRUE(QFileInfo(expected + "/states").isDir()) << expected.toStdString();
    brannock(app).menus.about->trigger();
    ASSERT_EQ(rig.script.asked.size(), 1u);
    const QString text = rig.script.asked[0].text;
    EXPECT_TRUE(text.startsWith("Brannock+ v2.0 (11/12/06)\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("are kept in:\n" + expected)) << text.toStdString();
  }
}

}  // namespace
