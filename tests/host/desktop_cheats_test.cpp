#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "desktop_test_support.h"
#include "host/desktop/pro_action_replay.h"
#include "host/platform/modeless_dialog.h"

namespace {

// The cheat feature on its own console, with a cheat folder and a game name of its own.
struct CheatRig {
  QTemporaryDir dir;
  std::unique_ptr<Machine> machine = createMachine();
  QWidget mainWindow;
  std::string gameName = "Puzzle";
  QStringList messages;
  std::unique_ptr<ProActionReplay> par;

  CheatRig() {
    mainWindow.setGeometry(100, 100, 600, 500);
    par = std::make_unique<ProActionReplay>(*machine, &mainWindow, dir.path());
    par->gameName = [this] { return gameName; };
    par->message = [this](QWidget*, const QString& text) { messages << text; };
    machine->running = -1;
  }
  CheatDialog& dialog() { return par->dialog; }
  QString file() const { return dir.path() + "/Puzzle.par"; }
  QByteArray fileBytes() const {
    QFile f(file());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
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
    dialog().list1->clearSelection();
    for (int row : rows) dialog().list1->item(row)->setSelected(true);
  }
};

TEST(ProActionReplayDialog, OpensWithItsControlsAndTheGamesList) {
  CheatRig rig;
  {
    QFile f(rig.file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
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
  EXPECT_EQ(d.enable->text(), "Enable");
  EXPECT_EQ(d.disableAll->text(), "Disable all");
  EXPECT_EQ(d.remove->text(), "Remove");
  EXPECT_EQ(d.list1->selectionMode(), QAbstractItemView::MultiSelection);
  EXPECT_EQ(rig.entries(), (QStringList{"Lives - 00C0D9-05", "Time - 00C0E0-63"}));
  const QRect frame = d.frame->geometry();
  EXPECT_EQ(d.window->width(), frame.width() + 2 * frame.left());
  EXPECT_EQ(d.window->height(), frame.height() + 2 * frame.top());

  // Closing only hides: a second opening reads nothing again.
  d.window->close();
  EXPECT_FALSE(d.window->isVisible());
  openProActionReplay(*rig.par);
  EXPECT_EQ(rig.entries().size(), 2);
  EXPECT_TRUE(d.timer->isActive());
}

TEST(ProActionReplayDialog, EnterAddsAndSavesOnlyWithBothTexts) {
  CheatRig rig;
  openProActionReplay(*rig.par);
  CheatDialog& d = rig.dialog();
  rig.add("Lives", "00C0D9-05");
  EXPECT_EQ(rig.entries(), QStringList{"Lives - 00C0D9-05"});
  EXPECT_TRUE(d.text1->text().isEmpty());
  EXPECT_TRUE(d.text2->text().isEmpty());
  EXPECT_EQ(rig.fileBytes(), "Lives - 00C0D9-05\r\n");

  d.text2->setText("No code");
  QTest::keyClick(d.text2, Qt::Key_Return);  // the code box is empty: nothing happens
  EXPECT_EQ(rig.entries().size(), 1);
  EXPECT_EQ(d.text2->text(), "No code");
  EXPECT_TRUE(d.window->isVisible());

  // Characters beyond the 8-bit set show as the file keeps them.
  rig.add(QString::fromUtf8("Café – €"), "00C0DA-01");
  EXPECT_EQ(rig.entries().last(), QString::fromUtf8("Café ? ? - 00C0DA-01"));
  EXPECT_EQ(rig.fileBytes(), "Lives - 00C0D9-05\r\nCaf\xE9 ? ? - 00C0DA-01\r\n");

  rig.gameName.clear();  // no game name: shown, not saved
  rig.add("Unsaved", "00C0DB-01");
  EXPECT_EQ(rig.entries().size(), 3);
  EXPECT_EQ(rig.fileBytes(), "Lives - 00C0D9-05\r\nCaf\xE9 ? ? - 00C0DA-01\r\n");
}

TEST(ProActionReplayDialog, EnableDisableAndTheTimerForceRam) {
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
  m.memory.systemRam[0xD9] = 0x01;
  m.memory.systemRam[0x123] = 0x66;
  for (int i = 0; i < 200 && m.memory.systemRam[0xD9] != 0x05; ++i) QTest::qWait(5);
  EXPECT_EQ(m.memory.systemRam[0xD9], 0x05);
  EXPECT_EQ(m.memory.systemRam[0x123], 0x66);

  rig.dialog().disableAll->click();
  EXPECT_TRUE(rig.dialog().list1->selectedItems().isEmpty());
  EXPECT_FALSE(rig.par->cheats.cheatsActive);
  EXPECT_EQ(rig.par->cheats.cheatAddress[0], 0);
}

TEST(ProActionReplayDialog, BadCodesAreNamedInOneMessage) {
  CheatRig rig;
  openProActionReplay(*rig.par);
  rig.add("Four digits", "C0D9-05");
  rig.add("Good", "00C0D9-05");
  rig.add("Mirror", "00E0D9-05");
  rig.select({0, 1, 2});
  rig.dialog().enable->click();
  ASSERT_EQ(rig.messages.size(), 1);
  EXPECT_TRUE(rig.messages[0].contains("Four digits - C0D9-05"));
  EXPECT_TRUE(rig.messages[0].contains("Mirror - 00E0D9-05"));
  EXPECT_FALSE(rig.messages[0].contains("Good"));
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
  EXPECT_FALSE(QFile::exists(rig.file()));
}

}  // namespace
