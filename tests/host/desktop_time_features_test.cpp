/*
 * Tests the Game menu's save-state, movie and rewind features on the desktop host: menu layout and
 * captions, slot choice, F5 and F6 saving and loading, F7 and F8 recording and playback, rewind
 * snapshots and Backspace, and how these commands refuse or end one another. Each test plays a
 * cartridge through playGame, whose step acts at chosen pass numbers by pressing keys or
 * triggering menu entries found by object name. It then checks machine fields, files under the
 * program's folders and the messages the scripted dialogs captured. The tests fire the app's
 * timers by hand through their timeout signal, so snapshots and play time move at the pass the
 * test picks.
 */
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "desktop_test_support.h"
#include "editions/morvell/key_commands.h"
#include "editions/morvell/time_features.h"

namespace {

// Key codes passed to onKeyDown and onKeyUp; the menu captions below show the same keys.
enum Key { kBackspace = 8, kF5 = 116, kF6 = 117, kF7 = 118, kF8 = 119 };

// Returns the index-th action with exactly this object name, in the order findChildren returns
// them, or null when there are fewer. All ten slot entries share one name, so the index picks the
// slot.
QAction* entry(DesktopRig& rig, const char* name, int index = 0) {
  const QList<QAction*> found = rig.app->window->findChildren<QAction*>(name);
  QList<QAction*> matching;
  for (QAction* action : found) {
    if (action->objectName() == name) matching.push_back(action);
  }
  return index < matching.size() ? matching[index] : nullptr;
}

// Returns the first menu carrying this object name, or null when there is none.
QMenu* submenu(DesktopRig& rig, const char* name) {
  return rig.app->window->findChild<QMenu*>(name);
}

// Sends a whole keystroke, key down then key up with the same shift state, so a handler acting on
// either edge sees it.
void press(DesktopRig& rig, int code, int shift = 0) {
  onKeyDown(*rig.app, code, shift);
  onKeyUp(*rig.app, code, shift);
}

// After the "advance frame" entry, the Game menu must list the three submenus in this order,
// ignoring separators. Each submenu's captions, with their tab-separated key texts, are checked,
// along with the ten slot entries &0 to &9 in both slot submenus.
TEST(DesktopTimeFeatures, GameMenuCarriesTheStateMovieAndRewindMenus) {
  DesktopRig rig;
  const QList<QAction*> game = rig.menus().mainMenus[0]->actions();
  const int step = game.indexOf(rig.menus().advanceFrame);
  QStringList after;
  for (int k = step + 1; k < game.size(); ++k) {
    if (!game[k]->isSeparator()) after << game[k]->text();
  }
  ASSERT_GE(after.size(), 3);
  EXPECT_EQ(after.mid(0, 3), QStringList({"&Save states", "&Movies", "&Rewinds"}));

  const QStringList states = {"&Save\tF5", "&Load\tF6", "&Save and stop", "&Load and record",
                              "&Slot number"};
  QStringList shown;
  for (QAction* action : submenu(rig, "mnuState")->actions()) {
    if (!action->isSeparator()) shown << action->text();
  }
  EXPECT_EQ(shown, states);
  shown.clear();
  for (QAction* action : submenu(rig, "mnuMovie")->actions()) {
    if (!action->isSeparator()) shown << action->text();
  }
  EXPECT_EQ(shown, QStringList({"&Record\tF7", "&Play\tF8", "&Reset and record", "&Slot number"}));
  shown.clear();
  for (QAction* action : submenu(rig, "mnuRewind")->actions()) {
    if (!action->isSeparator()) shown << action->text();
  }
  EXPECT_EQ(shown, QStringList({"&Enable", "&Rewind\tBkspc", "&Erase rewinds"}));
  for (int n = 0; n < 10; ++n) {
    EXPECT_EQ(entry(rig, "mnuStateSlot", n)->text(), QStringLiteral("&%1").arg(n));
    EXPECT_EQ(entry(rig, "mnuMovieSlot", n)->text(), QStringLiteral("&%1").arg(n));
  }
}

// Triggering a slot entry sets the machine's slot number. After a refresh, exactly one entry in
// each slot submenu is checked.
TEST(DesktopTimeFeatures, SlotEntriesChooseAndShowTheSlots) {
  DesktopRig rig;
  entry(rig, "mnuStateSlot", 4)->trigger();
  entry(rig, "mnuMovieSlot", 7)->trigger();
  EXPECT_EQ(rig.machine->stateSlot, 4);
  EXPECT_EQ(rig.machine->movieSlot, 7);
  refreshMenus(*rig.app);
  for (int n = 0; n < 10; ++n) {
    EXPECT_EQ(entry(rig, "mnuStateSlot", n)->isChecked(), n == 4);
    EXPECT_EQ(entry(rig, "mnuMovieSlot", n)->isChecked(), n == 7);
  }
}

// At pass 20, F5 saves into slot 0, the default slot, and the RAM byte is noted right after. At
// pass 40, F6 on empty slot 1 must change nothing and open no dialog, and F6 on slot 0 must bring
// back the noted byte. The save file must be exactly 90618 bytes.
TEST(DesktopTimeFeatures, F5SavesTheChosenSlotAndF6LoadsIt) {
  DesktopRig rig;
  const QString slot0 = rig.folder("save states") + "/demo.vs0";
  uint8_t savedRam = 0;
  bool emptyLoadChangedNothing = false;
  playGame(*rig.app, cartridgePath("demo.sms"), [&](int pass) {
    if (pass == 20) {
      press(rig, kF5);
      savedRam = rig.machine->memory.systemRam[0x14];  // demo_time, counts frames
    }
    if (pass == 40) {
      entry(rig, "mnuStateSlot", 1)->trigger();
      const uint8_t before = rig.machine->memory.systemRam[0x14];
      press(rig, kF6);  // slot 1 is empty
      // The byte is compared with the value read just before the load, so any change made by
      // loading empty slot 1 shows here.
      emptyLoadChangedNothing = rig.machine->memory.systemRam[0x14] == before;
      entry(rig, "mnuStateSlot", 0)->trigger();
      press(rig, kF6);
      EXPECT_EQ(rig.machine->memory.systemRam[0x14], savedRam);
    }
    // Pass 41 returns false, so the game runs 41 passes and is then unloaded.
    return pass < 41;
  });
  EXPECT_EQ(QFileInfo(slot0).size(), 90618);
  EXPECT_TRUE(emptyLoadChangedNothing);
  EXPECT_TRUE(rig.script.asked.empty());
}

// Slot 10 is used directly through saveStateInSlot and loadStateFromSlot. It writes demo.vs10,
// leaves the menu's slot at 5 and writes no demo.vs5.
TEST(DesktopTimeFeatures, PrivateSlotTenLeavesTheMenuSlotAlone) {
  DesktopRig rig;
  rig.machine->stateSlot = 5;
  playGame(*rig.app, cartridgePath("demo.gg"), [&](int pass) {
    if (pass == 3) {
      EXPECT_TRUE(saveStateInSlot(*rig.app, 10));
    }
    if (pass == 4) {
      EXPECT_TRUE(loadStateFromSlot(*rig.app, 10));
    }
    return pass < 5;
  });
  EXPECT_TRUE(QFileInfo::exists(rig.folder("save states") + "/demo.vs10"));
  EXPECT_FALSE(QFileInfo::exists(rig.folder("save states") + "/demo.vs5"));
  EXPECT_EQ(rig.machine->stateSlot, 5);
}

// A slot 0 file of 100 zero bytes is loaded with F6. Exactly one message box must follow, titled
// "Morvell", with text naming the file.
TEST(DesktopTimeFeatures, ADamagedStateIsToldInAMorvellBox) {
  DesktopRig rig;
  QFile damaged(rig.folder("save states") + "/demo.vs0");
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write(QByteArray(100, '\0'));
  damaged.close();
  playGame(*rig.app, cartridgePath("demo.sms"), [&](int pass) {
    if (pass == 2) press(rig, kF6);
    return pass < 3;
  });
  ASSERT_EQ(rig.script.asked.size(), 1u);
  EXPECT_EQ(rig.script.asked[0].title, "Morvell");
  EXPECT_TRUE(rig.script.asked[0].text.contains("demo.vs0"))
      << rig.script.asked[0].text.toStdString();
}

}  // namespace

namespace {

// Emits the timer's timeout signal through the meta-object system, as if the timer had fired. In
// these tests, index 1 drives rewind snapshots and indexes 2 and 3 drive the play-time seconds and
// milliseconds.
void tickTimer(DesktopRig& rig, int index) {
  QMetaObject::invokeMethod(static_cast<QObject*>(morvell(*rig.app).timers[index]), "timeout");
}

// Recording starts at pass 2. While it runs, Play is disabled and F8 does nothing. Recording stops
// at pass 30, and playback starts at pass 31 from the Play entry. The game is unloaded once
// playback ends, and that end reports the time played in a message.
TEST(DesktopTimeFeatures, RecordAndPlayChangeTheirCaptionsAndEndWithTheTimePlayed) {
  DesktopRig rig;
  const QString movie = rig.folder("movie states") + "/demo.vm0";
  QAction* record = entry(rig, "mnuMovieRecord");
  QAction* play = entry(rig, "mnuMoviePlay");
  bool playEnabledWhileRecording = true;
  bool f8WhileRecordingPlayed = true;
  playGame(*rig.app, cartridgePath("demo.sms"), [&](int pass) {
    if (pass == 2) {
      press(rig, kF7);
      EXPECT_EQ(record->text(), "&Stop\tF7");
      refreshMenus(*rig.app);
      playEnabledWhileRecording = play->isEnabled();
      EXPECT_TRUE(entry(rig, "mnuSaveThenStop")->isEnabled());
      EXPECT_FALSE(entry(rig, "mnuResetandRecord")->isEnabled());
      press(rig, kF8);
      f8WhileRecordingPlayed = rig.machine->moviePlaying != 0;
    }
    if (pass == 30) {
      press(rig, kF7);
      EXPECT_EQ(record->text(), "&Record\tF7");
      EXPECT_FALSE(rig.machine->movieRecording);
    }
    if (pass == 31) {
      refreshMenus(*rig.app);  // entries act as the last refresh left them
      play->trigger();
      EXPECT_EQ(play->text(), "&Stop\tF8");
      EXPECT_TRUE(morvell(*rig.app).timers[2]->isActive());
      refreshMenus(*rig.app);
      EXPECT_FALSE(record->isEnabled());
      EXPECT_EQ(morvell(*rig.app).playTime.seconds, 0);
      // Each tick of timer 2 adds one second, so three ticks take the count from 0 to 3.
      for (int k = 0; k < 3; ++k) tickTimer(rig, 2);
      EXPECT_EQ(morvell(*rig.app).playTime.seconds, 3);
      morvell(*rig.app).playTime.milliseconds = 1000;
      tickTimer(rig, 3);  // runs 1..1000
      EXPECT_EQ(morvell(*rig.app).playTime.milliseconds, 1);
    }
    if (pass > 31 && rig.machine->moviePlaying) {
      // Where the timers would have left them after 3 and 40 ticks (the real ones tick too).
      morvell(*rig.app).playTime.seconds = 3;
      morvell(*rig.app).playTime.milliseconds = 40;
    }
    // The step stays true while the movie plays and through pass 31, so the game is unloaded at
    // the first pass after playback has stopped.
    return rig.machine->moviePlaying || pass < 32;
  });
  EXPECT_FALSE(playEnabledWhileRecording);
  EXPECT_FALSE(f8WhileRecordingPlayed);
  // The test takes the file as a fixed 139771-byte head followed by records, and requires some
  // records, all in whole 4-byte units.
  const qint64 records = QFileInfo(movie).size() - 139771;
  EXPECT_GT(records, 0);
  EXPECT_EQ(records % 4, 0);
  EXPECT_EQ(play->text(), "&Play\tF8");
  EXPECT_FALSE(morvell(*rig.app).timers[2]->isActive());
  ASSERT_EQ(rig.script.asked.size(), 1u);
  // A play time of 3 seconds and 40 milliseconds is reported as "3.40".
  EXPECT_EQ(rig.script.asked[0].text, "Time played: 3.40 seconds.");
  EXPECT_EQ(rig.script.asked[0].title, "Morvell");
  EXPECT_EQ(rig.script.asked[0].icon, MessageIcon::Information);
}

// Reset-and-record starts at pass 2. Save-and-stop at pass 20 writes demo.vs0 and ends the
// recording. Load-and-record at pass 30 loads that state and resumes recording in a paused
// machine. The movie must then grow beyond its size at the stop.
TEST(DesktopTimeFeatures, SaveAndStopThenLoadAndRecordResumesThePausedMovie) {
  DesktopRig rig;
  const QString movie = rig.folder("movie states") + "/demo.vm0";
  qint64 stoppedSize = 0;
  playGame(*rig.app, cartridgePath("demo.gg"), [&](int pass) {
    if (pass == 2) entry(rig, "mnuResetandRecord")->trigger();
    if (pass == 20) {
      entry(rig, "mnuSaveThenStop")->trigger();
      EXPECT_FALSE(rig.machine->movieRecording);
      stoppedSize = QFileInfo(movie).size();
    }
    if (pass == 30) {
      entry(rig, "mnuLoadThenRecord")->trigger();
      EXPECT_TRUE(rig.machine->paused);
      EXPECT_TRUE(rig.machine->movieRecording);
      EXPECT_EQ(entry(rig, "mnuMovieRecord")->text(), "&Stop\tF7");
      // Unpauses so frames run again and are added to the resumed movie.
      rig.machine->paused = 0;
    }
    return pass < 40;
  });
  EXPECT_FALSE(rig.machine->movieRecording);  // unloading resets, which stops the recording
  EXPECT_GT(QFileInfo(movie).size(), stoppedSize);
  EXPECT_TRUE(QFileInfo::exists(rig.folder("save states") + "/demo.vs0"));
}

// Rewind is enabled from the menu. Snapshots are taken at pass 10 and pass 15, with a paused tick
// in between adding none, so the counter reaches 2. Two Backspace key-downs step back twice, to
// counter 0 and the RAM of the first snapshot. Erasing the rewinds must then empty the rewinds
// folder without any message.
TEST(DesktopTimeFeatures, RewindTimerTakesSnapshotsAndBackspaceStepsBack) {
  DesktopRig rig;
  entry(rig, "mnuEnableRewind")->trigger();
  EXPECT_TRUE(rig.machine->rewindEnabled);
  uint8_t atFirstSnapshot = 0;
  playGame(*rig.app, cartridgePath("demo.sms"), [&](int pass) {
    if (pass == 10) {
      tickTimer(rig, 1);
      atFirstSnapshot = rig.machine->memory.systemRam[0x14];
    }
    if (pass == 15) {
      rig.machine->paused = -1;
      tickTimer(rig, 1);  // no snapshot while paused
      rig.machine->paused = 0;
      tickTimer(rig, 1);
    }
    if (pass == 25) {
      EXPECT_EQ(rig.machine->rewindCounter, 2);
      onKeyDown(*rig.app, kBackspace, 0);
      onKeyDown(*rig.app, kBackspace, 0);  // a held key repeats
      onKeyUp(*rig.app, kBackspace, 0);
      EXPECT_EQ(rig.machine->rewindCounter, 0);
      EXPECT_EQ(rig.machine->memory.systemRam[0x14], atFirstSnapshot);
      refreshMenus(*rig.app);
      // The entry named mnuRewind2 is enabled while a game is loaded; after unloading, it is
      // checked again below.
      EXPECT_TRUE(entry(rig, "mnuRewind2")->isEnabled());
      entry(rig, "mnuEraseRewinds")->trigger();
    }
    return pass < 26;
  });
  EXPECT_TRUE(QDir(rig.folder("rewinds")).isEmpty());
  EXPECT_TRUE(rig.script.asked.empty());
  refreshMenus(*rig.app);
  EXPECT_FALSE(entry(rig, "mnuRewind2")->isEnabled());  // no game
  EXPECT_TRUE(entry(rig, "mnuEnableRewind")->isChecked());
}

}  // namespace

namespace {

// The movie file is open for playback: the commands that would open it again do nothing.
TEST(DesktopTimeFeatures, WhileAMoviePlaysRecordingAndLoadAndRecordDoNothing) {
  // A movie is recorded from pass 2 to pass 60, with a state saved at pass 3, and played from pass
  // 61. During playback, F7, load-and-record and Backspace must each leave playback running,
  // recording off, the machine unpaused and the marked RAM byte as it was.
  DesktopRig rig;
  const QString state = rig.folder("save states") + "/demo.vs0";
  playGame(*rig.app, cartridgePath("demo.sms"), [&](int pass) {
    if (pass == 2) press(rig, kF7);
    if (pass == 3) press(rig, kF5);
    if (pass == 60) press(rig, kF7);
    if (pass == 61) {
      press(rig, kF8);
      EXPECT_TRUE(rig.machine->moviePlaying);
      rig.machine->memory.systemRam[0x100] = 0xA5;  // would be replaced by a state load
      press(rig, kF7);
      entry(rig, "mnuLoadThenRecord")->trigger();
      EXPECT_FALSE(rig.machine->movieRecording);
      EXPECT_FALSE(rig.machine->paused);
      EXPECT_EQ(rig.machine->memory.systemRam[0x100], 0xA5);
      onKeyDown(*rig.app, kBackspace, 0);  // rewinding is refused too (and off here)
      EXPECT_TRUE(rig.machine->moviePlaying);
    }
    return rig.machine->moviePlaying || pass < 62;
  });
  EXPECT_TRUE(QFileInfo::exists(state));
  EXPECT_EQ(rig.script.asked.size(), 1u);  // the time played, nothing else
}

}  // namespace

namespace {

// A rewind whose movie cannot be cut back ends the recording: the entry offers "&Record"
// again, and F7 then starts a new recording rather than stopping one that is gone.
TEST(DesktopTimeFeatures, ARewindThatCannotCutTheMovieEndsTheRecordingAndItsCaption) {
  // Recording starts at pass 2 and a snapshot is taken at pass 5. At pass 10 the movie file is
  // deleted and a rewind is made. The recording must end, the Record caption must come back, and
  // exactly one message naming demo.vm0 is expected.
  DesktopRig rig;
  const QString movie = rig.folder("movie states") + "/demo.vm0";
  entry(rig, "mnuEnableRewind")->trigger();
  QAction* record = entry(rig, "mnuMovieRecord");
  playGame(*rig.app, cartridgePath("demo.sms"), [&](int pass) {
    if (pass == 2) press(rig, kF7);
    if (pass == 5) tickTimer(rig, 1);  // a snapshot inside the recording
    if (pass == 10) {
      QFile::remove(movie);  // the movie file gone: it cannot be cut back
      onKeyDown(*rig.app, kBackspace, 0);
      onKeyUp(*rig.app, kBackspace, 0);
      EXPECT_FALSE(rig.machine->movieRecording);
      EXPECT_EQ(record->text(), "&Record\tF7");
    }
    return pass < 11;
  });
  ASSERT_EQ(rig.script.asked.size(), 1u);
  EXPECT_TRUE(rig.script.asked[0].text.contains("demo.vm0"))
      << rig.script.asked[0].text.toStdString();
}

}  // namespace

namespace {

// The reset that ends playback may open an error box (the sound device's); the time it
// stays open is not playing time.
TEST(DesktopTimeFeatures, TimePlayedLeavesOutABoxOpenDuringThePlaybackReset) {
  // The message function is wrapped so the "device is busy" box waits 60 ms before it is recorded.
  // At pass 25 the play time is set to 3 s 40 ms and openWaveOut is swapped, so the reset that
  // follows F8 ending playback opens that box. The report must still read 3.40, leaving the 60 ms
  // out.
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  // Keeps a copy of the scripted dialogs so the wrapper can pass each message on and have it
  // recorded in rig.script.
  const Dialogs scripted = app.dialogs;
  app.dialogs.message = [&](QWidget* parent, const QString& text, const QString& title,
                            MessageIcon icon, MessageButtons buttons) {
    if (text == "The device is busy.") QTest::qWait(60);  // the box, open for a while
    return scripted.message(parent, text, title, icon, buttons);
  };
  playGame(app, cartridgePath("demo.sms"), [&](int pass) {
    if (pass == 2) press(rig, kF7);
    if (pass == 20) press(rig, kF7);
    if (pass == 21) press(rig, kF8);
    if (pass == 25) {
      morvell(app).playTime.seconds = 3;
      morvell(app).playTime.milliseconds = 40;
      const auto openSound = app.machine.host.openWaveOut;
      // A lambda with no captures converts to the plain function pointer the host expects. It gets
      // the app back from the context pointer.
      app.machine.host.openWaveOut = [](void* context, Machine&) {
        tellUser(*static_cast<DesktopApp*>(context), "The device is busy.");
      };
      press(rig, kF8);
      // Puts the original back so later resets, including the one at unload, open the sound device
      // as usual.
      app.machine.host.openWaveOut = openSound;
    }
    return pass < 26;
  });
  ASSERT_EQ(rig.script.asked.size(), 2u);
  EXPECT_EQ(rig.script.asked[0].text, "The device is busy.");
  // The busy box from the reset comes first, and the time-played report follows it.
  EXPECT_EQ(rig.script.asked[1].text, "Time played: 3.40 seconds.");
}

}  // namespace
