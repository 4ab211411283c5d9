/*
 * Plays whole game sessions through the desktop app with DesktopRig and playGame, whose callback
 * runs once per pass with the pass number and ends the game by returning false. The tests check
 * the window caption, picture contents and paint counts, archive loading with its password and
 * error dialogs, and command keys sent both through onKeyUp/runCommandKeyUp and as real Qt key
 * events. They also cover manual stepping, half-rate drawing, a game loaded from inside another,
 * the sound device's lifetime, screenshot numbering and joystick timer pacing. Dialogs are
 * answered from rig.script, which records each request, so an empty asked list means nothing was
 * shown.
 */
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "core/frame_loop.h"
#include "desktop_test_support.h"
#include "editions/morvell/key_commands.h"

namespace {

// Scans 256 * 192 = 49152 entries of the frame buffer and returns at the first nonzero one.
bool anyLitPixel(const Machine& machine) {
  for (int i = 0; i < 256 * 192; ++i)
    if (machine.frame.pixels[i] != 0) return true;
  return false;
}

// Counts the paints of one widget.
struct PaintCounter : QObject {
  int paints = 0;
  // Returns false, so each paint still reaches the widget: the filter only counts.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST(DesktopGame, MasterSystemGameRunsAndShowsItsPicture) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  app.window->show();
  PaintCounter counter;
  app.window->picScreen()->installEventFilter(&counter);
  QString caption;
  bool lit = false;
  // caption and lit are overwritten on every pass, so they keep the values from the last pass,
  // taken while the game was still loaded.
  playGame(app, cartridgePath("demo.sms"), [&](int pass) {
    caption = app.window->windowTitle();
    lit = anyLitPixel(*rig.machine);
    return pass < 30;
  });
  EXPECT_EQ(caption, "Morvell 3.2.1 - demo");
  EXPECT_TRUE(lit);
  EXPECT_FALSE(rig.machine->isGameGear);
  // 30 passes, with a margin of two paints.
  EXPECT_GE(counter.paints, 28);          // one present per frame
  EXPECT_TRUE(rig.script.asked.empty());  // the dummy sound device opened without complaint
  EXPECT_FALSE(rig.machine->running);
  EXPECT_TRUE(app.game.gameName.empty());
}

TEST(DesktopGame, GameGearPictureIsBlackOutsideItsWindow) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  app.window->show();
  // The screen height is set before zooming; zoom 2 doubles the 256 x 192 picture to the 512 x 384
  // asserted below.
  app.screenHeightPixels = 1080;
  zoomCommand(app, 2);
  QImage shown;
  playGame(app, cartridgePath("demo.gg"), [&](int pass) {
    if (pass == 20) shown = app.window->picScreen()->grab().toImage();
    return pass < 20;
  });
  EXPECT_TRUE(rig.machine->isGameGear == 0);  // cleared again by the unload
  ASSERT_EQ(shown.size(), QSize(512, 384));
  // The console's 160 x 144 window sits at 48, 24; doubled, everything outside is black.
  const QPoint outside[] = {{0, 0}, {95, 200}, {511, 383}, {300, 47}, {416, 200}, {300, 336}};
  // With the window doubled to columns 96..415 and rows 48..335, the points 95 and 416 flank its
  // columns and 47 and 336 flank its rows; masking with 0xFFFFFF ignores alpha.
  for (QPoint p : outside) EXPECT_EQ(shown.pixel(p) & 0xFFFFFF, 0u) << p.x() << "," << p.y();
  bool lit = false;
  // Doubling draws 2 x 2 blocks, so sampling every second pixel inside the window is enough; the
  // loops stop at the first lit pixel.
  for (int y = 48; y < 336 && !lit; y += 2)
    for (int x = 96; x < 416 && !lit; x += 2) lit = (shown.pixel(x, y) & 0xFFFFFF) != 0;
  EXPECT_TRUE(lit);
}

TEST(DesktopGame, ZipHoldingAGameLoadsItAndUnloadingClearsTheTemporaryFolder) {
  // The test builds its archives with the external zip tool.
  if (QStandardPaths::findExecutable("zip").isEmpty()) GTEST_SKIP() << "zip is not installed";
  DesktopRig rig;
  const QString work = rig.dir.path() + "/zips";
  QDir().mkpath(work);
  ASSERT_TRUE(QFile::copy(cartridgePath("demo.sms"), work + "/Puzzle.sms"));
  ASSERT_TRUE(QFile::copy(cartridgePath("demo.gg"), work + "/Puzzle.gg"));
  // -j stores the bare file names, so the archive holds just Puzzle.sms and Puzzle.gg.
  ASSERT_EQ(QProcess::execute("zip", {"-q", "-j", work + "/Puzzle.zip", work + "/Puzzle.sms",
                                      work + "/Puzzle.gg"}),
            0);
  bool gameGear = true;
  QString caption;
  QStringList extracted;
  playGame(*rig.app, work + "/Puzzle.zip", [&](int pass) {
    gameGear = rig.machine->isGameGear;
    caption = rig.app->window->windowTitle();
    // Listed during play, this shows both members extracted into the temporary folder while the
    // game runs.
    extracted = QDir(rig.folder("temporary")).entryList(QDir::Files);
    return pass < 5;
  });
  EXPECT_FALSE(gameGear);  // both are in it: the .sms file wins
  EXPECT_EQ(caption, "Morvell 3.2.1 - Puzzle");
  EXPECT_EQ(extracted, QStringList({"Puzzle.gg", "Puzzle.sms"}));
  // Once playGame has returned, the unload has emptied the temporary folder.
  EXPECT_TRUE(QDir(rig.folder("temporary")).entryList(QDir::Files).isEmpty());
}

TEST(DesktopGame, LockedArchiveAsksForThePassword) {
  if (QStandardPaths::findExecutable("zip").isEmpty()) GTEST_SKIP() << "zip is not installed";
  struct Case {
    const char* name;
    QStringList answers;
    bool loads;
  } cases[] = {{"right password", {"secret"}, true},
               {"cancelled", {""}, false},
               {"wrong password", {"guess"}, false}};
  for (const Case& c : cases) {
    // A fresh rig for each case, so dialog records and answers do not carry over between cases.
    DesktopRig rig;
    const QString work = rig.dir.path() + "/zips";
    QDir().mkpath(work);
    ASSERT_TRUE(QFile::copy(cartridgePath("demo.sms"), work + "/Locked.sms"));
    ASSERT_EQ(QProcess::execute(
                  "zip", {"-q", "-j", "-P", "secret", work + "/Locked.zip", work + "/Locked.sms"}),
              0);
    // The cancelled case answers with an empty string, and the wrong-password case queues only
    // "guess", so any prompt after that has no queued answer.
    for (const QString& answer : c.answers) rig.script.inputAnswers.push_back(answer);
    bool ran = false;
    // The callback ends the game on its first pass, so ran records whether that pass saw the
    // Locked caption and not the .gg flag.
    playGame(*rig.app, work + "/Locked.zip", [&](int) {
      ran = rig.app->window->windowTitle() == "Morvell 3.2.1 - Locked" && !rig.machine->isGameGear;
      return false;
    });
    EXPECT_EQ(ran, c.loads) << c.name;
    // The first request is the password prompt in every case.
    ASSERT_GE(rig.script.asked.size(), 1u) << c.name;
    EXPECT_EQ(rig.script.asked[0].kind, DialogKind::Input);
    EXPECT_EQ(rig.script.asked[0].text, "Please Enter The Password!");
    // A game left locked is not replaced by the archive run as a game: the load stops
    // with a message (after a wrong password the prompt comes again, here cancelled).
    if (!c.loads) {
      EXPECT_EQ(rig.script.asked.back().kind, DialogKind::Message) << c.name;
      EXPECT_EQ(rig.script.asked.back().title, "Morvell");
      EXPECT_TRUE(rig.script.asked.back().text.contains("Locked.zip"));
    } else {
      // With the right password, the prompt is the only dialog.
      EXPECT_EQ(rig.script.asked.size(), 1u);
    }
  }
}

TEST(DesktopGame, DamagedArchiveAbandonsTheLoadWithAMessage) {
  DesktopRig rig;
  const QString path = rig.dir.path() + "/Broken.zip";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A short file that begins like an archive but has no valid contents, so the failure comes while
  // the archive is read, not because the file is missing.
  file.write("PK\x03\x04 this is not really an archive");
  file.close();
  playGame(*rig.app, path, [](int) { return false; });
  ASSERT_EQ(rig.script.asked.size(), 1u);
  EXPECT_EQ(rig.script.asked[0].kind, DialogKind::Message);
  EXPECT_EQ(rig.script.asked[0].title, "Morvell");
  EXPECT_TRUE(rig.script.asked[0].text.contains("Broken.zip"));
  // The caption has no game suffix, so nothing was loaded.
  EXPECT_EQ(rig.app->window->windowTitle(), "Morvell 3.2.1");
  EXPECT_TRUE(!rig.app->machine.running);
}

TEST(DesktopGame, MissingFileIsIgnoredSilently) {
  DesktopRig rig;
  // The callback would keep any game going, so zero passes shows that no game started.
  const int passes = playGame(*rig.app, rig.dir.path() + "/nothing.sms", [](int) { return true; });
  EXPECT_EQ(passes, 0);
  EXPECT_TRUE(rig.script.asked.empty());
  EXPECT_TRUE(!rig.app->machine.running);
}

TEST(DesktopGame, CommandKeysActOnKeyUpWithTheirConditions) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  Machine& m = *rig.machine;
  app.window->show();
  playGame(app, cartridgePath("demo.sms"), [&](int pass) {
    // Passes 1 to 4 only keep the game going; every check runs on pass 5, which then ends the
    // game.
    if (pass != 5) return pass < 5;
    // Here the result is true; the same F1 with no game later returns false.
    EXPECT_TRUE(runCommandKeyUp(app, 112, 0));  // F1 while a game runs in the window: nothing
    EXPECT_TRUE(rig.script.asked.empty());

    m.cpu.pc = 0x1234;
    runCommandKeyUp(app, 8, 3);  // Ctrl+Shift+Backspace: no reset
    EXPECT_EQ(m.cpu.pc, 0x1234);
    runCommandKeyUp(app, 8, 1);  // Shift+Backspace resets
    EXPECT_EQ(m.cpu.pc, 0);
    EXPECT_EQ(m.cpu.sp, 0xDFF0);

    onKeyUp(app, 19, 0);  // Pause
    EXPECT_TRUE(m.paused);
    onKeyUp(app, 19, 0);
    EXPECT_FALSE(m.paused);

    onKeyUp(app, 120, 0);  // F9, F10: the layer switches
    onKeyUp(app, 121, 0);
    EXPECT_FALSE(m.layers.backgroundLayerEnabled);
    EXPECT_FALSE(m.layers.spriteLayerEnabled);

    // Cleared first, so the true result below comes from the key.
    m.noThrottle = 0;
    onKeyPress(app, 9);  // Tab
    EXPECT_TRUE(m.noThrottle);
    return false;
  });
  // Without a game the game keys do nothing, and F1 opens the dialog and ends the key-up.
  onKeyPress(app, 9);
  EXPECT_TRUE(m.noThrottle);
  onKeyUp(app, 19, 0);
  EXPECT_FALSE(m.paused);
  // An empty file answer closes the Load Game dialog without loading anything.
  rig.script.fileAnswers.push_back(QString());
  EXPECT_FALSE(runCommandKeyUp(app, 112, 0));
  ASSERT_EQ(rig.script.asked.size(), 1u);
  EXPECT_EQ(rig.script.asked[0].title, "Load Game");
}

TEST(DesktopGame, PictureAreasTakeRealKeyEvents) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  Machine& m = *rig.machine;
  app.window->show();
  QWidget* window = app.window->picScreen();
  QWidget* full = app.fullScreen->picScreen();
  // Sends a release with an explicit autoRepeat flag, so the test can fake the repeated releases
  // of a held key.
  auto release = [](QWidget* target, int key, bool autoRepeat) {
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(target, &event);
  };
  bool checked = false;
  playGame(app, cartridgePath("demo.sms"), [&](int pass) {
    // The first two passes only let the game get going.
    if (pass < 3) return true;
    m.noThrottle = 0;
    QTest::keyClick(window, Qt::Key_Tab);  // the character toggles "&No throttle"
    EXPECT_TRUE(m.noThrottle);
    // X11 repeats a held key as press/release pairs: only the last, real release counts.
    QTest::keyPress(window, Qt::Key_Pause);
    release(window, Qt::Key_Pause, true);
    // A press that follows a repeated release still does not pause: only the non-repeated release
    // does.
    QTest::keyPress(window, Qt::Key_Pause, Qt::NoModifier);
    EXPECT_FALSE(m.paused);
    release(window, Qt::Key_Pause, false);
    EXPECT_TRUE(m.paused);
    QTest::keyClick(window, Qt::Key_Pause);
    EXPECT_FALSE(m.paused);

    toggleFullScreen(app);
    QTest::keyClick(full, Qt::Key_Tab);  // full screen passes keys on, but not characters
    EXPECT_TRUE(m.noThrottle);
    QTest::keyClick(full, Qt::Key_F9);
    EXPECT_FALSE(m.layers.backgroundLayerEnabled);
    // Escape in full screen returns to the window, where the last key goes.
    QTest::keyClick(full, Qt::Key_Escape);
    EXPECT_FALSE(app.fullScreenActive);
    m.cpu.pc = 0x1234;
    QTest::keyClick(window, Qt::Key_Backspace, Qt::ShiftModifier);
    EXPECT_EQ(m.cpu.pc, 0);  // reset
    checked = true;
    return false;
  });
  // Proves pass 3 was reached and the checks above ran.
  EXPECT_TRUE(checked);
}

TEST(DesktopGame, ManualStepRunsOneFrameAtATime) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  app.window->show();
  PaintCounter counter;
  app.window->picScreen()->installEventFilter(&counter);
  int paintsWhenPaused = -1;
  int paintsAfterSteps = -1;
  playGame(app, cartridgePath("demo.sms"), [&](int pass) {
    if (pass == 3) manualStepCommand(app);  // pauses after the next frame
    // By pass 10 the first manual step has paused the game, so this count is the paused baseline.
    if (pass == 10) paintsWhenPaused = counter.paints;
    if (pass == 30) manualStepCommand(app);
    if (pass == 40) manualStepCommand(app);
    if (pass == 60) {
      paintsAfterSteps = counter.paints;
      return false;
    }
    return true;
  });
  // Between passes 10 and 60 only the two manual steps may paint, one frame each.
  EXPECT_EQ(paintsAfterSteps - paintsWhenPaused, 2);
}

TEST(DesktopGame, HalfRateGamesDrawEverySecondFrame) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  app.window->show();
  PaintCounter counter;
  app.window->picScreen()->installEventFilter(&counter);
  int paintsAt10 = 0;
  playGame(app, cartridgePath("demo.sms"), [&](int pass) {
    // Set on every pass. From pass 10 to pass 50 there are 40 passes, and drawing every second
    // frame gives 20 paints.
    rig.machine->quirks.halfRatePresent = true;
    if (pass == 10) paintsAt10 = counter.paints;
    return pass < 50;
  });
  EXPECT_EQ(counter.paints - paintsAt10, 20);
}

TEST(DesktopGame, GameLoadedFromInsideAnotherStartsAtOnceAndTheOldOneDoesNotResume) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  app.window->show();
  // Turns throttling off so passes do not wait for the frame pace.
  rig.app->machine.noThrottle = -1;
  // Answer for the Load Game dialog that F1 opens, choosing the .gg cartridge.
  rig.script.fileAnswers.push_back(cartridgePath("demo.gg"));
  bool innerRan = false;
  bool innerReturned = false;
  bool runningAfterInner = true;
  int passesAfterInner = 0;
  // The callback is built before the driver exists, so it reaches driver.stopped through this
  // pointer, set once the driver is constructed.
  GameDriver* self = nullptr;
  GameDriver driver(app, [&](int pass) {
    // After the inner load returns, any further call would be the outer game resuming; it is
    // counted and expected to be zero.
    if (innerReturned) {
      ++passesAfterInner;
      return true;
    }
    if (pass == 3) {
      EXPECT_FALSE(rig.machine->isGameGear);
      toggleFullScreen(app);
      // F1 in full screen leaves it and loads the next game, running it right here.
      runCommandKeyUp(app, 112, 0);
      innerReturned = true;
      runningAfterInner = rig.machine->running != 0;
      self->stopped = false;  // keep counting: the outer loop must not run another frame
      EXPECT_FALSE(app.fullScreenActive);
      return true;
    }
    // True once any pass sees the .gg flag, which is only during the inner game run from F1.
    innerRan = innerRan || rig.machine->isGameGear != 0;
    return pass < 10;
  });
  self = &driver;
  loadGame(app, cartridgePath("demo.sms"));
  EXPECT_TRUE(innerRan);
  // The inner game's unload leaves the machine stopped, and the outer game gets no pass after it.
  EXPECT_FALSE(runningAfterInner);
  EXPECT_EQ(passesAfterInner, 0);
  EXPECT_FALSE(rig.machine->running);
}

TEST(DesktopGame, TheSoundDeviceIsOpenOnlyWhileAGameIsLoaded) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  // A device of 0 means closed; no game is loaded yet.
  EXPECT_EQ(morvell(app).sound.device, 0u);
  for (int load = 0; load < 2; ++load) {
    playGame(app, cartridgePath("demo.sms"), [&](int pass) {
      EXPECT_NE(morvell(app).sound.device, 0u);
      return pass < 3;
    });
    // The unloading reset opened it again; with no game its thread would only burn time.
    EXPECT_EQ(morvell(app).sound.device, 0u);
  }
  EXPECT_TRUE(rig.script.asked.empty());
}

TEST(DesktopGame, SoundSwitchClosesAndReopensTheDevice) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  playGame(app, cartridgePath("demo.sms"), [&](int pass) {
    if (pass == 2) {
      EXPECT_NE(morvell(app).sound.device, 0u);
      toggleSound(app);
      EXPECT_TRUE(rig.machine->soundMuted);
      EXPECT_EQ(morvell(app).sound.device, 0u);
    }
    if (pass == 4) {
      toggleSound(app);
      EXPECT_NE(morvell(app).sound.device, 0u);
    }
    return pass < 6;
  });
  EXPECT_TRUE(rig.script.asked.empty());
}

TEST(DesktopGame, SoundDeviceThatCannotOpenIsReportedAndTheGameRunsSilent) {
  // Saved so it can be restored; an unknown driver name makes opening the sound device fail.
  const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
  qputenv("SDL_AUDIODRIVER", "no-such-driver");
  DesktopRig rig;
  const int passes =
      playGame(*rig.app, cartridgePath("demo.sms"), [](int pass) { return pass < 5; });
  // Restored before any assertion, so a failed ASSERT cannot leave the variable changed for later
  // tests.
  qputenv("SDL_AUDIODRIVER", driver);
  // The game still gets all five passes without sound.
  EXPECT_EQ(passes, 5);
  ASSERT_FALSE(rig.script.asked.empty());
  const DialogRequest& message = rig.script.asked.front();
  EXPECT_EQ(message.title, "Morvell");
  EXPECT_EQ(message.icon, MessageIcon::Exclamation);
  EXPECT_TRUE(message.text.startsWith("error initialising waveout device.\n\n"))
      << message.text.toStdString();
  // The message carries more than its heading, e.g. the reason the device failed.
  EXPECT_GT(message.text.size(), QString("error initialising waveout device.\n\n").size());
}

TEST(DesktopGame, ScreenshotsTakeTheFirstFreeNumberAtTheShownSize) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  app.window->show();
  app.screenHeightPixels = 1080;
  zoomCommand(app, 2);
  // With 0 and 2 taken, the first shot gets 1, then F12 gets 3 and the full-screen shot gets 4.
  for (const char* existing : {"demo (0).bmp", "demo (2).bmp"}) {
    QFile file(rig.folder("screenshots") + "/" + existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QStringList written;
  QImage fullScreenShot;
  playGame(app, cartridgePath("demo.sms"), [&](int pass) {
    if (pass == 30) written << saveScreenshot(app);  // the demo's first frames are black
    if (pass == 31) {
      onKeyUp(app, 123, 0);  // F12
      // F12 returns no path, so the folder is searched for the name it should have written.
      written << QDir(rig.folder("screenshots")).entryList({"demo (3).bmp"}, QDir::Files);
    }
    if (pass == 32) {
      // Sized both before and after toggling; the full-screen shot is expected at the shown 1024 x
      // 768.
      app.fullScreen->resize(1024, 768);
      toggleFullScreen(app);
      app.fullScreen->resize(1024, 768);
      written << saveScreenshot(app);
      toggleFullScreen(app);
    }
    return pass < 32;
  });
  ASSERT_EQ(written.size(), 3);
  EXPECT_TRUE(written[0].endsWith("/folders/screenshots/demo (1).bmp"));
  EXPECT_EQ(written[1], "demo (3).bmp");
  EXPECT_TRUE(written[2].endsWith("/folders/screenshots/demo (4).bmp"));
  const QImage windowShot(written[0], "BMP");
  EXPECT_EQ(windowShot.size(), QSize(512, 384));
  int lit = 0;
  // Samples every eighth pixel in both directions and counts the lit ones.
  for (int y = 0; y < windowShot.height(); y += 8)
    for (int x = 0; x < windowShot.width(); x += 8) lit += (windowShot.pixel(x, y) & 0xFFFFFF) != 0;
  EXPECT_GT(lit, 0);  // the game's picture, not an empty capture
  const QImage fullShot(written[2], "BMP");
  EXPECT_EQ(fullShot.size(), QSize(1024, 768));
}

}  // namespace

TEST(DesktopGame, PausedGamePollsJoysticksAtTheFramePaceNotEveryMillisecond) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  Machine& m = *rig.machine;
  // A player with a joystick bound makes the joystick timer poll every millisecond while the game
  // runs.
  morvell(app).input.bindings[1].joystickEnabled = -1;
  app.window->show();
  int pausedAt = 0;
  playGame(app, cartridgePath("demo.sms"), [&](int pass) {
    if (pass == 3) {
      EXPECT_EQ(app.joystickTimer->interval(), 1);
      EXPECT_TRUE(app.joystickTimer->isActive());
      m.paused = -1;
    } else if (m.paused && pausedAt == 0) {
      pausedAt = pass;
    } else if (m.paused && pass == pausedAt + 3) {
      // Still polling, but no longer waking the waiting loop every millisecond.
      EXPECT_TRUE(app.joystickTimer->isActive());
      EXPECT_EQ(app.joystickTimer->interval(), 19);
      m.paused = 0;
    } else if (pausedAt && !m.paused) {
      // After the game resumes, polling returns to every millisecond, and the test ends.
      EXPECT_EQ(app.joystickTimer->interval(), 1);
      return false;
    }
    return pass < 200;
  });
  EXPECT_GT(pausedAt, 0);
  // Unloading the game stops joystick polling.
  EXPECT_FALSE(app.joystickTimer->isActive());
}

TEST(DesktopGame, Timer1RestsWhileNoPlayerUsesAJoystick) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  Machine& m = *rig.machine;
  app.window->show();
  playGame(app, cartridgePath("demo.sms"), [&](int pass) {
    if (pass == 3) {
      // No binding has a joystick, so the timer stays off even while the game runs.
      EXPECT_FALSE(app.joystickTimer->isActive());
      m.paused = -1;
    } else if (pass == 6) {
      // Bound while paused (the input dialog): polling starts without waiting for the game.
      EXPECT_FALSE(app.joystickTimer->isActive());
      morvell(app).input.bindings[0].joystickEnabled = -1;
    } else if (pass == 8) {
      EXPECT_TRUE(app.joystickTimer->isActive());
      EXPECT_EQ(app.joystickTimer->interval(), 19);
      morvell(app).input.bindings[0].joystickEnabled = 0;
    } else if (pass == 10) {
      // Clearing the only binding stops the timer again.
      EXPECT_FALSE(app.joystickTimer->isActive());
      return false;
    }
    return pass < 200;
  });
}
