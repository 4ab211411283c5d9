/*
 * Drives a whole Brannock+ desktop app through BrannockRig. Each test starts the app, usually
 * plays a copied demo cartridge with rig.play, and does its work inside the per-frame step, where
 * pass numbers space actions a few frames apart. Results are read back from several places: the
 * menus' QActions, the machine's fields, files written under the rig's program folder, the ini
 * reread after quitBrannock, and the dialogs recorded in script.asked. Menus are refreshed with
 * refreshBrannockMenus before entries are triggered or their enabled state and captions are
 * checked.
 */
#include <QAction>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include "brannock_app_rig.h"
#include "features/machine_snapshot.h"
#include "host/desktop/memory_tools_feature.h"
#include "tools/memory_tools.h"

namespace {

// Key codes handed to runBrannockCommandKey; its last argument carries modifiers, where 1 stands
// for shift as in shift+bkspc below.
enum Key {
  kBackspace = 8,
  kPause = 19,
  kEscape = 27,
  kF1 = 112,
  kF5 = 116,
  kF7 = 118,
  kF8 = 119,
  kF9 = 120
};

TEST(BrannockMenus, EntriesNeedingAGameFollowItAndMovieCaptionsSayStop) {
  BrannockRig rig;
  DesktopApp& app = rig.start();
  BrannockMenus& m = brannock(app).menus;
  refreshBrannockMenus(app);
  const QList<QAction*> needGame = {m.closeRom,    m.stateSave,      m.stateLoad,
                                    m.movieRecord, m.moviePlay,      m.reset,
                                    m.pause,       m.saveScreenshot, m.fullScreenToggle};
  // With no game loaded, every entry that acts on a game is disabled, while load, quit, the memory
  // editor and About stay usable.
  for (QAction* entry : needGame) EXPECT_FALSE(entry->isEnabled()) << entry->text().toStdString();
  for (QAction* entry : {m.loadRom, m.quit, m.memoryEditor, m.about}) {
    EXPECT_TRUE(entry->isEnabled()) << entry->text().toStdString();
  }
  EXPECT_EQ(m.loadRom->text(), "load rom...\tf1");
  EXPECT_EQ(m.closeRom->text(), "close rom\tshift+bkspc");
  EXPECT_EQ(m.pause->text(), "pause\tpause/brk");
  // Defaults with no settings file: the first zoom entry (1x), background colour 13, border shown,
  // sprites not limited.
  EXPECT_TRUE(m.zoom[0]->isChecked());
  EXPECT_TRUE(m.backgroundColour[13]->isChecked());
  EXPECT_TRUE(m.showBorder->isChecked());
  EXPECT_FALSE(m.limitSprites->isChecked());

  // At pass 2 the game runs, so choosing state slot 4 and movie slot 2 and starting a recording
  // all take effect; then every game entry but play is enabled and record's caption reads stop.
  rig.play(rig.gameCopy("demo.sms", "Demo.sms"), [&](int pass) {
    if (pass == 2) {
      refreshBrannockMenus(app);  // as opening the menu does; disabled entries do nothing
      m.stateSlot[4]->trigger();
      m.movieSlot[2]->trigger();
      m.movieRecord->trigger();
      refreshBrannockMenus(app);
      for (QAction* entry : needGame) {
        if (entry != m.moviePlay) {
          EXPECT_TRUE(entry->isEnabled()) << entry->text().toStdString();
        }
      }
      EXPECT_EQ(m.movieRecord->text(), "stop\tf7");
      EXPECT_FALSE(m.moviePlay->isEnabled()) << "no playback while recording";
      EXPECT_TRUE(m.stateSlot[4]->isChecked());
      EXPECT_FALSE(m.stateSlot[0]->isChecked());
      EXPECT_TRUE(m.movieSlot[2]->isChecked());
      return true;
    }
    // Pass 10 stops the recording and plays back the movie just made; while it plays, record is
    // disabled and play reads stop, and a second trigger ends playback.
    if (pass == 10) {
      m.movieRecord->trigger();
      refreshBrannockMenus(app);
      m.moviePlay->trigger();
      refreshBrannockMenus(app);
      EXPECT_EQ(m.movieRecord->text(), "record\tf7");
      EXPECT_EQ(m.moviePlay->text(), "stop\tf8");
      EXPECT_FALSE(m.movieRecord->isEnabled());
      m.moviePlay->trigger();
      refreshBrannockMenus(app);
      EXPECT_EQ(m.moviePlay->text(), "play\tf8");
      return false;
    }
    return true;
  });
  // The movie is named after the game with extension om2; whatever follows its header must be a
  // whole number of 4-byte units.
  const QFileInfo movie(rig.folder("movies") + "/Demo.om2");
  ASSERT_TRUE(movie.exists());
  EXPECT_GE(movie.size(), qint64(kBareMovieHeaderSize));
  EXPECT_EQ((movie.size() - qint64(kBareMovieHeaderSize)) % 4, 0);
}

// The whole menu bar as a person reads it: each entry's caption with its shortcut text,
// submenus indented, separators left out.
void describeMenu(const QMenu* menu, const QString& indent, QStringList& lines) {
  for (const QAction* entry : menu->actions()) {
    if (entry->isSeparator()) continue;
    // The tab between caption and shortcut text becomes " | ", and each submenu is described
    // recursively two spaces deeper, so nesting shows as indentation.
    lines << indent + entry->text().replace('\t', " | ");
    if (entry->menu()) describeMenu(entry->menu(), indent + "  ", lines);
  }
}

TEST(BrannockMenus, CaptionsAndShortcutTextsInTheirOrder) {
  BrannockRig rig;
  DesktopApp& app = rig.start();
  QStringList lines;
  for (const QAction* top : app.window->menuBar()->actions()) {
    lines << top->text();
    describeMenu(top->menu(), "  ", lines);
  }
  // Numbered entries are generated by loops: ten state slots 0 to 9, ten movie slots and sixteen
  // background colours 0 to 15, each six spaces deep because they sit two submenus down.
  QStringList expected = {"file",           "  load rom... | f1", "  close rom | shift+bkspc",
                          "  state",        "    save | f5",      "    load | f6",
                          "    slot number"};
  for (int n = 0; n < 10; ++n) expected << QStringLiteral("      %1").arg(n);
  expected << "  movie"
           << "    record | f7"
           << "    play | f8"
           << "    slot number";
  for (int n = 0; n < 10; ++n) expected << QStringLiteral("      %1").arg(n);
  expected << "  quit"
           << "vm"
           << "  reset | bkspc"
           << "  pause | pause/brk"
           << "  video"
           << "    full screen"
           << "      toggle | esc"
           << "      configure..."
           << "    display size"
           << "      1x"
           << "      2x"
           << "      3x"
           << "      4x"
           << "    border/layers"
           << "      show border (game gear)"
           << "      show background"
           << "      show sprites"
           << "      limit sprites"
           << "    background color";
  for (int n = 0; n < 16; ++n) expected << QStringLiteral("      %1").arg(n);
  expected << "    save screenshot | f9"
           << "  input"
           << "    configure..."
           << "  memory editor..."
           << "other"
           << "  about Brannock+...";
  EXPECT_EQ(lines, expected);
  // No access letters, and no Qt shortcuts: commands run on key-up in the picture area.
  for (const QAction* entry : app.window->findChildren<QAction*>()) {
    EXPECT_FALSE(entry->text().contains('&')) << entry->text().toStdString();
    EXPECT_TRUE(entry->shortcut().isEmpty()) << entry->text().toStdString();
  }
}

TEST(BrannockFiles, StateSlot3OfPuzzleIsABareRecordInStates) {
  BrannockRig rig;
  DesktopApp& app = rig.start();
  rig.play(rig.gameCopy("demo.sms", "Puzzle.sms"), [&](int pass) {
    if (pass < 3) return true;
    app.machine.stateSlot = 3;
    saveStateCommand(app);
    // XOR with 0xFF flips every bit, so the byte surely differs from the saved one and only the
    // load can bring it back.
    const uint8_t before = app.machine.memory.systemRam[0x100];
    app.machine.memory.systemRam[0x100] = before ^ 0xFF;
    loadStateCommand(app);
    EXPECT_EQ(app.machine.memory.systemRam[0x100], before);
    return false;
  });
  // Slot 3 gives extension os3 after the game's base name, and the record's size is checked
  // exactly, so any change to its layout shows here.
  const QFileInfo state(rig.folder("states") + "/Puzzle.os3");
  ASSERT_TRUE(state.exists());
  EXPECT_EQ(state.size(), 90610);
  // The streamed message is only built when the check fails, that is when asked is not empty, so
  // asked[0] stays in range.
  EXPECT_TRUE(rig.script.asked.empty()) << rig.script.asked[0].text.toStdString();
}

TEST(BrannockFiles, CloseRomEmptiesTemporaryAndBookmarksButKeepsTheirFiles) {
  BrannockRig rig;
  DesktopApp& app = rig.start();
  const QString game = rig.gameCopy("demo.sms", "Demo.sms");
  QFile leftover(rig.folder("temporary") + "/left.sms");
  ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
  leftover.close();
  const QString bookmarkFile = rig.folder("bookmarks") + "/Demo.obm";
  QFile file(bookmarkFile);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // $COMMA$ in the bookmark file is read as a comma, as the expected entry shows; the file itself
  // must still hold the escaped text after the game closes.
  file.write("$C000 - hp$COMMA$ lives\r\n");
  file.close();
  const std::vector<std::string> expected = {"$C000 - hp, lives"};
  rig.play(game, [&](int pass) {
    if (pass < 3) return true;
    EXPECT_EQ(bookmarkEntries(*memoryToolsOf(app)), expected) << "read when the game loads";
    // Triggered twice to show that opening the editor, even again, does not add the bookmarks a
    // second time.
    brannock(app).menus.memoryEditor->trigger();
    brannock(app).menus.memoryEditor->trigger();
    EXPECT_EQ(bookmarkEntries(*memoryToolsOf(app)), expected) << "opening the editor adds none";
    runBrannockCommandKey(app, kBackspace, 1);  // shift+bkspc
    return true;
  });
  // Close rom clears the game name, the bookmark list and every file in temporary, yet the game
  // file and the bookmark file stay on disk.
  EXPECT_FALSE(app.machine.running);
  EXPECT_TRUE(app.game.gameName.empty());
  EXPECT_TRUE(bookmarkEntries(*memoryToolsOf(app)).empty());
  EXPECT_TRUE(QDir(rig.folder("temporary")).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(QFile::exists(game));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("$C000 - hp$COMMA$ lives\r\n"));
}

TEST(BrannockKeys, CommandKeysActOnlyWhenTheirRuleAllows) {
  BrannockRig rig;
  DesktopApp& app = rig.start();
  Machine& m = app.machine;
  EXPECT_FALSE(runBrannockCommandKey(app, kF1, 0)) << "F1 with no game opens the dialog";
  ASSERT_EQ(rig.script.asked.size(), 1u);
  EXPECT_EQ(rig.script.asked[0].kind, DialogKind::OpenFile);
  runBrannockCommandKey(app, kEscape, 0);
  EXPECT_FALSE(app.fullScreenActive) << "nothing to show full screen";

  // Checks run at pass 3 only; the step returns pass < 6, so the game is closed at pass 6.
  rig.play(rig.gameCopy("demo.sms", "Keys.sms"), [&](int pass) {
    if (pass != 3) return pass < 6;
    EXPECT_TRUE(runBrannockCommandKey(app, kF1, 0));
    EXPECT_EQ(rig.script.asked.size(), 1u) << "F1 does nothing while a game runs";
    // pc is moved away from 0 first so the reset is seen to bring it back.
    m.cpu.pc = 0x1234;
    runBrannockCommandKey(app, kBackspace, 0);
    EXPECT_EQ(m.cpu.pc, 0) << "bkspc resets";
    runBrannockCommandKey(app, kPause, 0);
    EXPECT_TRUE(m.paused);
    runBrannockCommandKey(app, kPause, 0);
    EXPECT_FALSE(m.paused);
    runBrannockCommandKey(app, kF5, 0);
    // F5 saves to the current slot, 0 as the file name shows, and F9 numbers screenshots starting
    // from (0).
    EXPECT_TRUE(QFile::exists(rig.folder("states") + "/Keys.os0"));
    runBrannockCommandKey(app, kF9, 0);
    EXPECT_TRUE(QFile::exists(rig.folder("screenshots") + "/Keys (0).bmp"));
    runBrannockCommandKey(app, kF7, 0);
    EXPECT_TRUE(m.movieRecording);
    runBrannockCommandKey(app, kF7, 0);
    EXPECT_FALSE(m.movieRecording);
    runBrannockCommandKey(app, kEscape, 0);
    EXPECT_TRUE(app.fullScreenActive);
    runBrannockCommandKey(app, kBackspace, 1);
    EXPECT_TRUE(m.running) << "no close rom in full screen";
    runBrannockCommandKey(app, kEscape, 0);
    EXPECT_FALSE(app.fullScreenActive);
    return true;
  });
}

TEST(BrannockKeys, AKeyUpRunsACommandOnlyAfterItsKeyDownReachedThePicture) {
  BrannockRig rig;
  DesktopApp& app = rig.start();
  app.window->show();
  QWidget* picture = app.window->picScreen();
  rig.play(rig.gameCopy("demo.sms", "Demo.sms"), [&](int pass) {
    if (pass != 3) return pass < 5;
    // A release sent straight to the picture, with no press before it there, must run no command.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Pause, Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &release);
    EXPECT_FALSE(app.machine.paused) << "its key-down went elsewhere";
    QTest::keyClick(picture, Qt::Key_Pause);
    EXPECT_TRUE(app.machine.paused);
    QTest::keyClick(picture, Qt::Key_Pause);
    EXPECT_FALSE(app.machine.paused);
    // The pad bits are active low: holding Left clears bit 0x04 of port DC and releasing it sets
    // the bit again.
    QTest::keyPress(picture, Qt::Key_Left);
    EXPECT_EQ(app.machine.controllers.portDcValue & 0x04, 0);
    QTest::keyRelease(picture, Qt::Key_Left);
    EXPECT_EQ(app.machine.controllers.portDcValue & 0x04, 0x04);
    return true;
  });
}

TEST(BrannockFullScreen, TheDisplayModeChangesOnlyWhenChangeResolutionIsOn) {
  for (bool change : {false, true}) {
    BrannockRig rig;
    // Settings are written to the ini before start so the app reads them at startup;
    // fullscreenonrom puts the game in full screen from its first frame, which the step checks on
    // every pass.
    rig.presetSetting("video", "screenresolutionchange", change ? "True" : "False");
    rig.presetSetting("video", "fullscreenonrom", "True");
    DesktopApp& app = rig.start();
    rig.play(rig.gameCopy("demo.sms", "Demo.sms"), [&](int pass) {
      EXPECT_TRUE(app.fullScreenActive) << "fullscreenonrom";
      if (pass < 3) return true;
      toggleFullScreenCommand(app);
      EXPECT_FALSE(app.fullScreenActive);
      return false;
    });
    // With resolution change on, the fake display records the switch to 320x240 and the return to
    // the 1024x768 the rig starts in; with it off, no request is made and the mode stays put.
    if (change) {
      const std::vector<DisplayMode> expected = {{320, 240}, {1024, 768}};
      EXPECT_EQ(rig.display.changeRequests, expected);
    } else {
      EXPECT_TRUE(rig.display.changeRequests.empty());
      EXPECT_EQ(rig.display.current, (DisplayMode{1024, 768}));
    }
  }
}

// Counts the picture's pixels outside the Game Gear's 160 x 144 window that are not black.
int litOutsideGameGearWindow(const QImage& picture) {
  int lit = 0;
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      // The window is centred in the 256 x 192 picture: (256 - 160) / 2 = 48 and (192 - 144) / 2 =
      // 24, so it spans x 48 to 207 and y 24 to 167. The mask drops the alpha byte so only colour
      // counts as lit.
      const bool inside = x >= 48 && x < 208 && y >= 24 && y < 168;
      if (!inside && (picture.pixel(x, y) & 0xFFFFFF) != 0) ++lit;
    }
  }
  return lit;
}

TEST(BrannockPicture, TheBorderSwitchShowsOrHidesTheOutsideOfTheGameGearWindow) {
  BrannockRig rig;
  DesktopApp& app = rig.start();
  app.window->show();
  int bordered = -1, whole = -1;
  // The grab is scaled back to 256 x 192 so pixel positions match litOutsideGameGearWindow
  // whatever zoom the window uses.
  const auto picture = [&app] {
    return app.window->picScreen()->grab().toImage().scaled(256, 192).convertToFormat(
        QImage::Format_RGB32);
  };
  rig.play(rig.gameCopy("demo.gg", "Demo.gg"), [&](int pass) {
    // Thirty passes give the game time to draw before the bordered picture is measured; the border
    // is then switched off and the following step measures the whole picture.
    if (pass < 30) return true;
    if (pass == 30) {
      bordered = litOutsideGameGearWindow(picture());
      brannock(app).menus.showBorder->trigger();
      return true;
    }
    whole = litOutsideGameGearWindow(picture());  // the next frame, drawn whole
    return false;
  });
  EXPECT_EQ(bordered, 0);
  EXPECT_GT(whole, 0) << "the Game Gear build draws outside its window";
  // Triggering showBorder also clears the setting behind it.
  EXPECT_FALSE(brannock(app).settings.gameGearBorder);
}

TEST(BrannockSettingsLife, ReadAtStartAndWrittenAtQuit) {
  BrannockRig rig;
  rig.presetSetting("video", "zoomsize", "3");
  rig.presetSetting("video", "bgcolor", "4");
  rig.presetSetting("video", "limitsprites", "True");
  DesktopApp& app = rig.start();
  app.window->show();
  // zoomsize 3 scales the 256 x 192 picture to 768 x 576; later zoom[1] is 2x, giving 512 x 384,
  // and is stored as 2.
  EXPECT_EQ(app.window->picScreen()->size(), QSize(768, 576));
  EXPECT_EQ(app.machine.layers.backgroundColourIndex, 4);
  EXPECT_TRUE(app.machine.layers.limitSprites);
  brannock(app).menus.backgroundColour[7]->trigger();
  brannock(app).menus.limitSprites->trigger();
  brannock(app).menus.zoom[1]->trigger();
  EXPECT_EQ(app.window->picScreen()->size(), QSize(512, 384));
  // Quitting writes the settings, so the reopened ini holds the values changed through the menus:
  // background 7, and limitsprites turned off again.
  quitBrannock(app);
  SettingsStore store = openSettingsStoreAt(rig.iniPath());
  EXPECT_EQ(readSetting(store, "video", "bgcolor", ""), "7");
  EXPECT_EQ(readSetting(store, "video", "limitsprites", ""), "False");
  EXPECT_EQ(readSetting(store, "video", "zoomsize", ""), "2");
}

// The configuration dialogs stay open beside the running game; quitting with them open
// still keeps what was typed into them.
TEST(BrannockSettingsLife, ConfigureDialogsLeaveTheGameRunningAndQuitStoresThem) {
  BrannockRig rig;
  DesktopApp& app = rig.start();
  app.window->show();
  // A QPointer turns null if its dialog is deleted, so the checks after play stay valid even then.
  QPointer<QDialog> fullScreen, input;
  rig.play(rig.gameCopy("demo.sms", "Demo.sms"), [&](int pass) {
    if (pass == 2) {
      brannock(app).menus.fullScreenConfigure->trigger();
      brannock(app).menus.inputConfigure->trigger();
      // Dialogs are found by object name among the main window's children; each holds a line edit
      // named Text1.
      fullScreen = app.window->findChild<QDialog*>("frmFullScreenConfig");
      input = app.window->findChild<QDialog*>("frmConfigureInput");
      EXPECT_TRUE(fullScreen && fullScreen->isVisible());
      EXPECT_TRUE(input && input->isVisible());
      // These values are only typed, never confirmed, yet must reach the ini when the program
      // quits with the dialogs still open.
      if (fullScreen) fullScreen->findChild<QLineEdit*>("Text1")->setText("800");
      if (input) input->findChild<QLineEdit*>("Text1")->setText("87");
      brannock(app).menus.fullScreenConfigure->trigger();  // brings the open one forward
      EXPECT_EQ(app.window->findChildren<QDialog*>("frmFullScreenConfig").size(), 1);
    }
    // The game runs on to pass 6 with both dialogs open, showing they do not stop it.
    return pass < 6;
  });
  EXPECT_TRUE(fullScreen && fullScreen->isVisible());
  quitBrannock(app);
  SettingsStore store = openSettingsStoreAt(rig.iniPath());
  EXPECT_EQ(readSetting(store, "video", "fullscreenwidth", ""), "800");
  EXPECT_EQ(readSetting(store, "input1", "up", ""), "87");
}

TEST(BrannockAbout, FirstLineIsTheVersionLine) {
  BrannockRig rig;
  DesktopApp& app = rig.start();
  brannock(app).menus.about->trigger();
  ASSERT_EQ(rig.script.asked.size(), 1u);
  // The About box is the only dialog asked for, titled with the program's name.
  EXPECT_EQ(rig.script.asked[0].title, "Brannock+");
  EXPECT_TRUE(rig.script.asked[0].text.startsWith("Brannock+ v2.0 (11/12/06)\n"));
}

}  // namespace

namespace {

// Playback ends as in Morvell: the time the movie played, counted by the same two timers,
// in a box titled with the program's name.
TEST(BrannockMovies, PlaybackEndsWithTheTimePlayed) {
  BrannockRig rig;
  DesktopApp& app = rig.start();
  PlayTime& time = brannock(app).playTime;
  rig.play(rig.gameCopy("demo.sms", "Played.sms"), [&](int pass) {
    // Recording runs from pass 2 to pass 20, and the movie is played back from pass 21.
    if (pass == 2) runBrannockCommandKey(app, kF7, 0);
    if (pass == 20) runBrannockCommandKey(app, kF7, 0);
    if (pass == 21) {
      runBrannockCommandKey(app, kF8, 0);
      EXPECT_TRUE(app.machine.moviePlaying);
      EXPECT_TRUE(time.secondsTimer->isActive());
      EXPECT_TRUE(time.millisecondsTimer->isActive());
      EXPECT_EQ(time.seconds, 0);
      // Set by hand below: real ticks would race the steps, which come between frames.
      time.millisecondsTimer->setInterval(1 << 30);
    }
    if (pass > 21 && app.machine.moviePlaying) {
      time.seconds = 2;  // where 2 and 7 ticks would have left them
      time.milliseconds = 7;
    }
    // The game is closed at the first pass after 21 on which playback has ended.
    return app.machine.moviePlaying || pass < 22;
  });
  EXPECT_FALSE(time.secondsTimer->isActive());
  EXPECT_FALSE(time.millisecondsTimer->isActive());
  ASSERT_EQ(rig.script.asked.size(), 1u);
  // The message joins the two counts with a point, so seconds 2 and milliseconds 7 read 2.7.
  EXPECT_EQ(rig.script.asked[0].text, "Time played: 2.7 seconds.");
  EXPECT_EQ(rig.script.asked[0].title, "Brannock+");
  EXPECT_EQ(rig.script.asked[0].icon, MessageIcon::Information);
}

}  // namespace

namespace {

// "load rom..." starts in the current folder, then, for the rest of the run, in the folder
// of the last game chosen; a cancel changes nothing.
TEST(BrannockFiles, TheLoadDialogRemembersTheLastFolderForTheRun) {
  BrannockRig rig;
  DesktopApp& app = rig.start();
  const QString games = rig.dir.path() + "/my games";
  QDir().mkpath(games);
  // The single scripted answer names a file that does not exist: nothing loads, but its folder
  // becomes where the next asks start.
  rig.script.fileAnswers = {games + "/gone.sms"};  // not there: nothing loads
  loadRomCommand(app);
  loadRomCommand(app);
  loadRomCommand(app);
  ASSERT_EQ(rig.script.asked.size(), 3u);
  // The first ask starts in the process's current folder, the two after it in the folder of the
  // first answer.
  EXPECT_EQ(rig.script.asked[0].defaultText, QDir::currentPath());
  EXPECT_EQ(rig.script.asked[1].defaultText, games);
  EXPECT_EQ(rig.script.asked[2].defaultText, games);
  EXPECT_FALSE(app.machine.running);
}

TEST(BrannockTimers, Timer1RunsOnlyWhileAPlayerUsesAGamepad) {
  BrannockRig rig;
  DesktopApp& app = rig.start();
  BrannockSettings& settings = brannock(app).settings;
  rig.play(rig.gameCopy("demo.sms", "Demo.sms"), [&](int pass) {
    if (pass == 3) {
      // Its tick would read nothing, and while paused it would wake the loop 52 times a second.
      EXPECT_FALSE(app.joystickTimer->isActive());
      // Player 2's useGamepad is switched on directly in the settings; two passes later the timer
      // must run, and two passes after switching it off it must have stopped.
      settings.players[1].useGamepad = true;
    } else if (pass == 5) {
      EXPECT_TRUE(app.joystickTimer->isActive());
      settings.players[1].useGamepad = false;
    } else if (pass == 7) {
      EXPECT_FALSE(app.joystickTimer->isActive());
      return false;
    }
    return true;
  });
}

}  // namespace
