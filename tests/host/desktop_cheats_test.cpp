/*
 * Drives the Pro Action Replay cheat dialog and its program menu entry through real widgets and
 * key presses. CheatRig owns one machine, a cheat folder and a plain main window widget, and it
 * captures the feature's messages instead of showing them; its add helper types a description and
 * a code and presses Return in the code box. The first group checks listing, adding, enabling,
 * bad-code reporting and removal against the dialog, the .par file and applyCheats writing system
 * RAM. The second group plays the demo game through the desktop app to check the menu entry, codes
 * held each frame and when a game's list is read.
 */
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "desktop_test_support.h"
#include "editions/morvell/pro_action_replay.h"
#include "host/platform/modeless_dialog.h"

namespace {

// The cheat feature on its own console, with a cheat folder and a game name of its own.
struct CheatRig {
  // The folder the cheat files are written to, removed with the rig.
  QTemporaryDir dir;
  std::unique_ptr<Machine> machine = createMachine();
  QWidget mainWindow;
  std::string gameName = "Puzzle";
  // Every text the feature would show as a message box, in order.
  QStringList messages;
  std::unique_ptr<ProActionReplay> par;

  // The hooks read gameName and messages through this, so a test can change the name after
  // construction and still be heard.
  CheatRig() {
    mainWindow.setGeometry(100, 100, 600, 500);
    par = std::make_unique<ProActionReplay>(*machine, &mainWindow, dir.path());
    par->gameName = [this] { return gameName; };
    par->message = [this](QWidget*, const QString& text) { messages << text; };
    machine->running = -1;
  }
  CheatDialog& dialog() { return par->dialog; }
  // Fixed to Puzzle.par, so after gameName is cleared it still names the file that earlier adds
  // wrote.
  QString file() const { return dir.path() + "/Puzzle.par"; }
  QByteArray fileBytes() const {
    QFile f(file());
    // "<missing>" makes an absent file fail every byte comparison instead of matching empty
    // contents.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // text2 is the description box and text1 the code box; Return in the code box submits both.
  void add(const QString& description, const QString& code) {
    dialog().text2->setText(description);
    dialog().text1->setText(code);
    QTest::keyClick(dialog().text1, Qt::Key_Return);
  }
  QStringList entries() {
    QStringList texts;
    for (int i = 0; i < dialog().list1->count(); ++i) texts << dialog().list1->item(i)->text();
    return texts;
  }
  void select(std::initializer_list<int> rows) {
    // The list is in multi-selection mode, so earlier selections are cleared first or they would
    // add to these rows.
    dialog().list1->clearSelection();
    for (int row : rows) dialog().list1->item(row)->setSelected(true);
  }
};

TEST(ProActionReplayDialog, OpensWithItsControlsAndTheGamesList) {
  CheatRig rig;
  {
    QFile f(rig.file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Entries are CRLF-ended lines of the form description - code, and the list shows them as
    // written.
    f.write("Lives - 00C0D9-05\r\nTime - 00C0E0-63\r\n");
  }
  openProActionReplay(*rig.par);
  CheatDialog& d = rig.dialog();
  EXPECT_TRUE(rig.par->cheats.cheatDialogLoaded);
  EXPECT_TRUE(d.window->isVisible());
  EXPECT_EQ(d.window->windowTitle(), "Pro Action Replay");
  EXPECT_EQ(d.frame->title(), "Codes");
  EXPECT_EQ(d.text2->text(), "Description");
  EXPECT_EQ(d.text1->text(), "Code");
  // The first box has the focus with its text selected: typing replaces it.
  EXPECT_EQ(d.text2->selectedText(), "Description");
  EXPECT_EQ(d.enable->text(), "Enable");
  EXPECT_EQ(d.disableAll->text(), "Disable all");
  EXPECT_EQ(d.remove->text(), "Remove");
  EXPECT_EQ(d.list1->selectionMode(), QAbstractItemView::MultiSelection);
  EXPECT_EQ(rig.entries(), (QStringList{"Lives - 00C0D9-05", "Time - 00C0E0-63"}));
  const QRect frame = d.frame->geometry();
  // The window is the frame plus the same margin on both sides, the frame's left and top offsets
  // counted twice.
  EXPECT_EQ(d.window->width(), frame.width() + 2 * frame.left());
  EXPECT_EQ(d.window->height(), frame.height() + 2 * frame.top());

  // Closing only hides: a second opening reads nothing again, and the dialog comes back
  // where it was left.
  d.window->move(d.window->pos() + QPoint(37, 21));
  const QPoint left = d.window->pos();
  d.window->close();
  EXPECT_FALSE(d.window->isVisible());
  openProActionReplay(*rig.par);
  EXPECT_EQ(rig.entries().size(), 2);
  EXPECT_EQ(d.window->pos(), left);
}

TEST(ProActionReplayDialog, EnterAddsAndSavesOnlyWithBothTexts) {
  CheatRig rig;
  openProActionReplay(*rig.par);
  CheatDialog& d = rig.dialog();
  rig.add("Lives", "00C0D9-05");
  EXPECT_EQ(rig.entries(), QStringList{"Lives - 00C0D9-05"});
  EXPECT_TRUE(d.text1->text().isEmpty());
  EXPECT_TRUE(d.text2->text().isEmpty());
  // Each add rewrites the file with CRLF line ends and clears both boxes.
  EXPECT_EQ(rig.fileBytes(), "Lives - 00C0D9-05\r\n");

  d.text2->setText("No code");
  QTest::keyClick(d.text2, Qt::Key_Return);  // the code box is empty: nothing happens
  EXPECT_EQ(rig.entries().size(), 1);
  EXPECT_EQ(d.text2->text(), "No code");
  EXPECT_TRUE(d.window->isVisible());

  // Characters beyond the 8-bit set show as the file keeps them.
  rig.add(QString::fromUtf8("Café – €"), "00C0DA-01");
  // é fits the 8-bit set and is kept as byte E9h; the en dash and the euro sign do not, and they
  // become '?' in the list as in the file.
  EXPECT_EQ(rig.entries().last(), QString::fromUtf8("Café ? ? - 00C0DA-01"));
  EXPECT_EQ(rig.fileBytes(), "Lives - 00C0D9-05\r\nCaf\xE9 ? ? - 00C0DA-01\r\n");

  rig.gameName.clear();  // no game name: shown, not saved
  rig.add("Unsaved", "00C0DB-01");
  EXPECT_EQ(rig.entries().size(), 3);
  // The file still holds only the two earlier lines.
  EXPECT_EQ(rig.fileBytes(), "Lives - 00C0D9-05\r\nCaf\xE9 ? ? - 00C0DA-01\r\n");
}

TEST(ProActionReplayDialog, EnableAndDisableAll) {
  CheatRig rig;
  Machine& m = *rig.machine;
  openProActionReplay(*rig.par);
  rig.add("Lives", "00C0D9-05");
  rig.add("Zero", "00C123-00");
  rig.dialog().enable->click();  // nothing selected: nothing happens
  EXPECT_FALSE(rig.par->cheats.cheatsActive);

  rig.select({0, 1});
  rig.dialog().enable->click();
  EXPECT_TRUE(rig.par->cheats.cheatsActive);
  EXPECT_TRUE(rig.messages.isEmpty());
  // C0D9 is system RAM offset D9h, so the enabled code writes 05h there; the code with value 00
  // leaves offset 123h at 66h.
  m.memory.systemRam[0xD9] = 0x01;
  m.memory.systemRam[0x123] = 0x66;
  applyCheats(rig.par->cheats, m.memory);
  EXPECT_EQ(m.memory.systemRam[0xD9], 0x05);
  EXPECT_EQ(m.memory.systemRam[0x123], 0x66);

  rig.dialog().disableAll->click();
  EXPECT_TRUE(rig.dialog().list1->selectedItems().isEmpty());
  EXPECT_FALSE(rig.par->cheats.cheatsActive);
  // Disabling also clears the first code slot's address back to 0.
  EXPECT_EQ(rig.par->cheats.cheatAddress[0], 0);
}

TEST(ProActionReplayDialog, BadCodesAreNamedInOneMessage) {
  CheatRig rig;
  openProActionReplay(*rig.par);
  // C0D9-05 has only four address digits and 00E0D9-05 points into E000h; both bad codes appear in
  // a single message, and the good one does not.
  rig.add("Four digits", "C0D9-05");
  rig.add("Good", "00C0D9-05");
  rig.add("Mirror", "00E0D9-05");
  rig.select({0, 1, 2});
  rig.dialog().enable->click();
  ASSERT_EQ(rig.messages.size(), 1);
  EXPECT_TRUE(rig.messages[0].contains("Four digits - C0D9-05"));
  EXPECT_TRUE(rig.messages[0].contains("Mirror - 00E0D9-05"));
  EXPECT_FALSE(rig.messages[0].contains("Good"));
  // Only the good code fills a slot, and it takes the first one, so the second stays 0.
  EXPECT_EQ(rig.par->cheats.cheatAddress[0], 0xD9);
  EXPECT_EQ(rig.par->cheats.cheatAddress[1], 0);
}

TEST(ProActionReplayDialog, RemoveKeepsActiveCodesAndDeletesAnEmptyFile) {
  CheatRig rig;
  Machine& m = *rig.machine;
  openProActionReplay(*rig.par);
  rig.add("Lives", "00C0D9-05");
  rig.add("Time", "00C0E0-63");
  rig.select({0});
  rig.dialog().enable->click();
  // Removing the enabled entry drops it from the list, the cheat list and the file, but its code
  // keeps being applied.
  rig.dialog().remove->click();
  EXPECT_EQ(rig.entries(), QStringList{"Time - 00C0E0-63"});
  EXPECT_EQ(rig.par->cheats.list, std::vector<std::string>{"Time - 00C0E0-63"});
  EXPECT_EQ(rig.fileBytes(), "Time - 00C0E0-63\r\n");
  m.memory.systemRam[0xD9] = 0;
  applyCheats(rig.par->cheats, m.memory);
  EXPECT_EQ(m.memory.systemRam[0xD9], 0x05);  // still active

  rig.select({0});
  rig.dialog().remove->click();
  EXPECT_TRUE(rig.entries().isEmpty());
  // Removing the last entry deletes the file rather than leaving it empty.
  EXPECT_FALSE(QFile::exists(rig.file()));
}

}  // namespace

namespace {

ProActionReplay& programCheats(DesktopRig& rig) {
  // Looks up the app's cheat feature by its name.
  return *featureState<ProActionReplay>(*rig.app, "pro action replay");
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(ProActionReplayProgram, MenuEntrySitsBelowPauseAndNeedsAGame) {
  DesktopRig rig;
  QAction* entry = programCheats(rig).menuEntry;
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->text(), "&Pro Action Replay...");
  const QList<QAction*> game = rig.menus().mainMenus[0]->actions();
  // The entry must sit right after pause in the first main menu.
  EXPECT_EQ(game.indexOf(entry), game.indexOf(rig.menus().pause) + 1);
  refreshMenus(*rig.app);
  // With no game loaded the entry is disabled, and inside playGame's callback it is enabled;
  // returning false ends play after that pass.
  EXPECT_FALSE(entry->isEnabled());
  bool enabledInGame = false;
  playGame(*rig.app, cartridgePath("demo.sms"), [&](int) {
    refreshMenus(*rig.app);
    enabledInGame = entry->isEnabled();
    return false;
  });
  EXPECT_TRUE(enabledInGame);
}

TEST(ProActionReplayProgram, EnabledCodeHoldsEveryFrameAndUnloadClearsIt) {
  DesktopRig rig;
  ProActionReplay& par = programCheats(rig);
  Machine& m = *rig.machine;
  int held = 0;
  bool hiddenOnUnload = false;
  playGame(*rig.app, cartridgePath("demo.sms"), [&](int pass) {
    if (pass == 1) {
      par.menuEntry->trigger();
      // The dialog opens centred on the main window, allowing 2 pixels of rounding.
      const QPoint offCentre =
          par.dialog.window->frameGeometry().center() - rig.app->window->frameGeometry().center();
      EXPECT_LE(offCentre.manhattanLength(), 2);
      par.dialog.text2->setText("Ship X");
      par.dialog.text1->setText("00C022-30");
      // Here Return is pressed in the description box, and with both boxes filled it adds the code
      // as it does from the code box.
      QTest::keyClick(par.dialog.text2, Qt::Key_Return);
      par.dialog.list1->item(0)->setSelected(true);
      par.dialog.enable->click();
      return true;
    }
    // Each pass comes right after a frame end, where the codes are written.
    if (m.memory.systemRam[0x22] == 0x30) ++held;
    if (pass == 40) {
      m.paused = -1;  // and continuously while paused
      return true;
    }
    if (pass < 60) return true;
    m.paused = 0;
    return false;
  });
  // Passes 2 to 60 each see 30h at offset 22h, 59 in all, the paused passes included.
  EXPECT_EQ(held, 59);
  hiddenOnUnload = !par.dialog.window->isVisible();
  EXPECT_TRUE(hiddenOnUnload);
  // Unloading the game hides the dialog, empties the list and clears the active codes, yet the
  // file keeps the code.
  EXPECT_TRUE(par.cheats.list.empty());
  EXPECT_EQ(par.dialog.list1->count(), 0);
  EXPECT_FALSE(par.cheats.cheatsActive);
  EXPECT_EQ(par.cheats.cheatAddress[0], 0);
  QFile file(rig.folder("pro action replay") + "/demo.par");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "Ship X - 00C022-30\r\n");
}

TEST(ProActionReplayProgram, ListIsReadOnGameLoadOnceTheDialogWasOpened) {
  DesktopRig rig;
  ProActionReplay& par = programCheats(rig);
  writeFile(rig.folder("pro action replay") + "/demo.par", "Lives - 00C0D9-05\r\n");
  int listed = -1;
  playGame(*rig.app, cartridgePath("demo.sms"), [&](int) {
    listed = static_cast<int>(par.cheats.list.size());  // never opened: nothing read
    return false;
  });
  EXPECT_EQ(listed, 0);

  playGame(*rig.app, cartridgePath("demo.sms"), [&](int) {
    // Opening the dialog once, during this play, is what lets later game loads read their lists.
    par.menuEntry->trigger();
    return false;
  });
  const QString other = rig.dir.path() + "/other.sms";
  ASSERT_TRUE(QFile::copy(cartridgePath("demo.sms"), other));
  playGame(*rig.app, other, [&](int) {
    listed = static_cast<int>(par.cheats.list.size());  // a game without a list
    return false;
  });
  EXPECT_EQ(listed, 0);
  QStringList shown;
  // Back on demo.sms the list is read from demo.par without the dialog being opened again.
  playGame(*rig.app, cartridgePath("demo.sms"), [&](int) {
    for (int i = 0; i < par.dialog.list1->count(); ++i) shown << par.dialog.list1->item(i)->text();
    return false;
  });
  EXPECT_EQ(shown, QStringList{"Lives - 00C0D9-05"});
  EXPECT_FALSE(par.dialog.window->isVisible());  // loading does not show it
}

}  // namespace
