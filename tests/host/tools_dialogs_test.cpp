/*
 * Drives the memory editor and value search windows through their Qt widgets, covering layout,
 * scrolling, pokes, the pause and state buttons, closing, and how a chosen search result moves the
 * editor. Each test builds a fresh ToolsRig and opens the editor with openMemoryEditor before
 * using its controls. Widgets are reached through the fields that MemoryEditor and ValueSearch
 * expose. Keys and clicks go through QTest, so the windows' own key and mouse handling runs.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "core/machine.h"
#include "host/platform/modeless_dialog.h"
#include "tools/memory_tools.h"
#include "tools/ram_view.h"

namespace {

// The tools on a console of their own, with a stand-in main window and state operations
// that record the slot they were run for.
struct ToolsRig {
  // Each rig owns its own machine, so RAM bytes and flags set in one test never carry into
  // another.
  std::unique_ptr<Machine> machine = createMachine();
  QWidget mainWindow;
  // The hooks fill these with machine->stateSlot as read during the call. A test can then see the
  // slot a button used even after the button has put the old slot back.
  std::vector<int32_t> savedSlots;
  std::vector<int32_t> loadedSlots;
  std::unique_ptr<MemoryTools> tools;

  ToolsRig() {
    mainWindow.setGeometry(100, 100, 600, 500);
    MemoryToolsHooks hooks;
    hooks.saveState = [this] { savedSlots.push_back(machine->stateSlot); };
    hooks.loadState = [this] { loadedSlots.push_back(machine->stateSlot); };
    tools = createMemoryTools(*machine, hooks, &mainWindow);
  }
  MemoryEditor& editor() { return tools->editor; }
  ValueSearch& search() { return tools->search; }
  // Text of row r of the editor, where label1 holds one label per visible row of 16 bytes.
  QString row(int r) { return editor().label1[r]->text(); }
  // Sets the whole text and then sends Return, because the boxes act on Enter. Tests use setText
  // alone when a box should change without acting.
  void type(QLineEdit* box, const QString& text) {
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
  }
};

TEST(MemoryEditor, OpensAtOffsetZeroWithItsControls) {
  ToolsRig rig;
  rig.machine->memory.systemRam[0x10] = 0x42;
  openMemoryEditor(*rig.tools);
  MemoryEditor& e = rig.editor();
  EXPECT_TRUE(e.window->isVisible());
  EXPECT_EQ(e.window->windowTitle(), "Memory Editor");
  EXPECT_EQ(e.frame->title(), "Memory");
  EXPECT_EQ(e.vScroll1->minimum(), 0);
  // 7936 is 0x1F00: 8192 bytes of system RAM less the 256 shown at once (16 rows of 16), so the
  // last view starts at $DF00. A single step is one row and a page step is one full view.
  EXPECT_EQ(e.vScroll1->maximum(), 7936);
  EXPECT_EQ(e.vScroll1->singleStep(), 16);
  EXPECT_EQ(e.vScroll1->pageStep(), 256);
  EXPECT_EQ(e.text1->text(), "$0000");
  EXPECT_EQ(e.text2->text(), "00");
  EXPECT_EQ(e.text1->selectedText(), "$0000");  // an address typed replaces it
  EXPECT_EQ(e.command1->text(), "Value search...");
  EXPECT_EQ(e.command2->text(), "Pause");
  EXPECT_EQ(e.command3->text(), "Save state");
  EXPECT_EQ(e.command4->text(), "Load state");
  EXPECT_TRUE(e.timer1->isActive());
  // Each label must equal memoryRowText for its 16-byte offset, so the rows use the same text the
  // ram view tests check.
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(rig.row(r), memoryRowText(rig.machine->memory, 16 * r));
    // Rows stack without overlapping, all inside the frame the dialog is fitted around.
    if (r > 0) {
      EXPECT_GE(e.label1[r]->y(), e.label1[r - 1]->geometry().bottom());
    }
  }
  // Offset 0x10 shows as $C010 on row 1, so system RAM offset 0 is displayed as $C000.
  EXPECT_TRUE(rig.row(1).startsWith("$C010 - 42"));
  // The client area is the frame with equal margins on either side.
  const QRect frame = e.frame->geometry();
  EXPECT_EQ(e.window->width(), frame.width() + 2 * frame.left());
  EXPECT_EQ(e.window->height(), frame.height() + 2 * frame.top());
}

TEST(MemoryEditor, ScrollingRedrawsAndTheLastViewEndsAtDFFF) {
  ToolsRig rig;
  openMemoryEditor(*rig.tools);
  rig.editor().vScroll1->setValue(7936);
  EXPECT_TRUE(rig.row(0).startsWith("$DF00 - "));
  EXPECT_TRUE(rig.row(15).startsWith("$DFF0 - "));
  rig.editor().vScroll1->setValue(99999);  // clamped by the bar
  EXPECT_EQ(rig.editor().vScroll1->value(), 7936);
  // The bar's value is a byte offset, not a row number: 5 starts the view mid-row at $C005, and
  // each later row is 16 bytes on.
  rig.editor().vScroll1->setValue(5);
  EXPECT_TRUE(rig.row(0).startsWith("$C005 - "));
  EXPECT_TRUE(rig.row(1).startsWith("$C015 - "));
  // PageDown adds the 256-byte page step: 5 + 256 = 261.
  QTest::keyClick(rig.editor().vScroll1, Qt::Key_PageDown);
  EXPECT_EQ(rig.editor().vScroll1->value(), 261);
}

TEST(MemoryEditor, EnterInEitherBoxPokesSystemRam) {
  ToolsRig rig;
  openMemoryEditor(*rig.tools);
  MemoryEditor& e = rig.editor();
  // Only the address is set here. The poke happens when Enter is pressed in the value box, and it
  // reads both boxes.
  e.text1->setText("$C010");
  rig.type(e.text2, "FF");
  EXPECT_EQ(rig.machine->memory.systemRam[0x10], 0xFF);
  EXPECT_TRUE(rig.row(1).startsWith("$C010 - FF"));
  EXPECT_EQ(e.text1->text(), "$C010");  // the boxes keep their texts
  EXPECT_EQ(e.text2->text(), "FF");

  // Enter in the address box also pokes, using the value already in text2. "1A5" stores only its
  // low byte 0xA5, and a lower-case address without "$" is accepted.
  e.text2->setText("1A5");
  rig.type(e.text1, "c011");
  EXPECT_EQ(rig.machine->memory.systemRam[0x11], 0xA5);

  const auto before = rig.machine->memory.systemRam;
  rig.type(e.text1, "$E010");  // the mirror is not system RAM's own address
  rig.type(e.text2, "nonsense");
  // The whole array is compared, so neither refused poke wrote anywhere.
  EXPECT_EQ(rig.machine->memory.systemRam, before);
  EXPECT_TRUE(e.window->isVisible());  // Enter pressed no button and closed nothing
}

TEST(MemoryEditor, RefreshFollowsRamAndThePause) {
  ToolsRig rig;
  Machine& m = *rig.machine;
  openMemoryEditor(*rig.tools);
  MemoryEditor& e = rig.editor();

  // With running at 0 the Pause button changes nothing.
  e.command2->click();  // no game: nothing changes
  refreshMemoryEditor(*rig.tools);
  EXPECT_EQ(m.paused, 0);
  EXPECT_EQ(e.command2->text(), "Pause");

  // Any nonzero running (here -1) counts as a game. The click sets paused at once, but the caption
  // follows only when refreshMemoryEditor runs.
  m.running = -1;
  e.command2->click();
  EXPECT_NE(m.paused, 0);
  refreshMemoryEditor(*rig.tools);
  EXPECT_EQ(e.command2->text(), "Unpause");
  e.command2->click();
  EXPECT_EQ(m.paused, 0);
  m.paused = -1;
  refreshMemoryEditor(*rig.tools);

  // With no game the editor's timer redraws on its own, whatever changed the RAM, and the
  // caption follows the pause an unloaded game cleared.
  m.running = 0;
  m.paused = 0;
  m.memory.systemRam[0x20] = 0x99;
  // Polls up to 200 times at 5 ms each, about one second, so timer1 has time to fire. The loop
  // stops early once row 2 shows the new byte.
  for (int i = 0; i < 200 && !rig.row(2).startsWith("$C020 - 99"); ++i) QTest::qWait(5);
  EXPECT_TRUE(rig.row(2).startsWith("$C020 - 99"));
  EXPECT_EQ(e.command2->text(), "Pause");
}

TEST(MemoryEditor, StateButtonsUseSlotTenAndKeepTheChosenSlot) {
  ToolsRig rig;
  Machine& m = *rig.machine;
  openMemoryEditor(*rig.tools);
  // Slot 5 is chosen first. With no game running, the buttons call neither hook.
  m.stateSlot = 5;
  rig.editor().command3->click();
  rig.editor().command4->click();
  EXPECT_TRUE(rig.savedSlots.empty());  // no game runs
  EXPECT_TRUE(rig.loadedSlots.empty());

  m.running = -1;
  rig.editor().command3->click();
  // The hook saw slot 10 while it ran, and the machine's slot reads 5 again afterwards.
  EXPECT_EQ(rig.savedSlots, std::vector<int32_t>{10});
  EXPECT_EQ(m.stateSlot, 5);
  rig.editor().command4->click();
  EXPECT_EQ(rig.loadedSlots, std::vector<int32_t>{10});
  EXPECT_EQ(m.stateSlot, 5);
}

TEST(MemoryEditor, ClosingDiscardsTheView) {
  ToolsRig rig;
  openMemoryEditor(*rig.tools);
  MemoryEditor& e = rig.editor();
  // Moves the view and the address away from their defaults, so reopening can show that both were
  // reset.
  e.vScroll1->setValue(512);
  e.text1->setText("$C123");
  // Esc closes on its release, so the release is not left to the main window (where Esc
  // toggles full screen).
  QTest::keyPress(e.text1, Qt::Key_Escape);
  EXPECT_TRUE(e.window->isVisible());
  // The Escape press makes the editor window grab the keyboard, so the release goes to that window
  // and not to the focused widget.
  ASSERT_EQ(QWidget::keyboardGrabber(), e.window.data());
  QTest::keyRelease(QWidget::keyboardGrabber(), Qt::Key_Escape);
  EXPECT_FALSE(e.window->isVisible());
  EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
  // Closing also stops the refresh timer.
  EXPECT_FALSE(e.timer1->isActive());
  openMemoryEditor(*rig.tools);
  EXPECT_EQ(e.vScroll1->value(), 0);
  EXPECT_EQ(e.text1->text(), "$0000");
  EXPECT_TRUE(rig.row(0).startsWith("$C000"));
}

TEST(ValueSearch, OpensFromTheEditorSearchingHexadecimal) {
  ToolsRig rig;
  openMemoryEditor(*rig.tools);
  // command1, "Value search...", opens the search window.
  rig.editor().command1->click();
  ValueSearch& s = rig.search();
  EXPECT_TRUE(s.window->isVisible());
  EXPECT_EQ(s.window->windowTitle(), "Value Search");
  EXPECT_EQ(s.frame->title(), "Search (value)");
  EXPECT_EQ(s.option1->text(), "Hexidecimal");
  EXPECT_EQ(s.option2->text(), "Decimal");
  EXPECT_TRUE(s.option1->isChecked());
  EXPECT_TRUE(s.text1->text().isEmpty());
  EXPECT_EQ(s.list1->count(), 0);
  // The same equal-margin rule as the editor's, checked for width only.
  const QRect frame = s.frame->geometry();
  EXPECT_EQ(s.window->width(), frame.width() + 2 * frame.left());
}

TEST(ValueSearch, EnterListsEveryAddressHoldingTheValue) {
  ToolsRig rig;
  Machine& m = *rig.machine;
  m.memory.systemRam[5] = 0x0A;
  openMemoryEditor(*rig.tools);
  openValueSearch(*rig.tools);
  ValueSearch& s = rig.search();
  auto results = [&s] {
    QStringList texts;
    for (int i = 0; i < s.list1->count(); ++i) texts << s.list1->item(i)->text();
    return texts;
  };
  rig.type(s.text1, "0A");
  EXPECT_EQ(results(), QStringList{"$C005"});
  // With option2 the text is read as decimal, and decimal 10 is 0x0A.
  s.option2->setChecked(true);
  rig.type(s.text1, "10");
  EXPECT_EQ(results(), QStringList{"$C005"});
  // Decimal 300 fits no byte, so nothing matches, yet the earlier results are still cleared.
  rig.type(s.text1, "300");
  EXPECT_TRUE(results().isEmpty());
  s.option1->setChecked(true);
  // A leading "$" is accepted in hexadecimal.
  rig.type(s.text1, "$0A");
  EXPECT_EQ(results(), QStringList{"$C005"});
  rig.type(s.text1, "not a number");  // the last results go too
  EXPECT_TRUE(results().isEmpty());

  // Every byte now matches, so the list holds one entry per byte: 8192, from $C000 to $DFFF.
  m.memory.systemRam.fill(0x3C);
  rig.type(s.text1, "3c");
  ASSERT_EQ(s.list1->count(), 8192);
  EXPECT_EQ(s.list1->item(0)->text(), "$C000");
  EXPECT_EQ(s.list1->item(8191)->text(), "$DFFF");
}

TEST(ValueSearch, DoubleClickMovesTheEditorToTheResult) {
  ToolsRig rig;
  Machine& m = *rig.machine;
  m.memory.systemRam.fill(0x77);
  openMemoryEditor(*rig.tools);
  openValueSearch(*rig.tools);
  ValueSearch& s = rig.search();
  rig.type(s.text1, "77");

  // Each pair is a result offset and the view start that puts its byte on the last of the 16 rows,
  // which is the byte's row start less 240. For example, 0x123 is in row 0x120 = 288, and 288 -
  // 240 = 48. 0x0D9 would go below zero, so it gives 0.
  const std::pair<int, int> cases[] = {{0x123, 48}, {0x1FFF, 7936}, {0x100, 16}, {0x0D9, 0}};
  for (const auto& [offset, start] : cases) {
    // With every byte 0x77 the list holds all 8192 offsets in order, so a row index equals its
    // offset.
    s.list1->setCurrentRow(offset);
    showSearchResult(*rig.tools);
    EXPECT_EQ(rig.editor().vScroll1->value(), start) << offset;
    EXPECT_EQ(rig.editor().text1->text(), s.list1->item(offset)->text());
  }
  // The byte is in the view, and a typed value pokes it.
  s.list1->setCurrentRow(0x123);
  showSearchResult(*rig.tools);
  // 0x123 now lies in the last row, which starts at $C120.
  EXPECT_TRUE(rig.row(15).startsWith("$C120 - "));
  rig.type(rig.editor().text2, "05");
  EXPECT_EQ(m.memory.systemRam[0x123], 0x05);

  // A real double click on an entry does the same.
  QListWidgetItem* item = s.list1->item(0x140);
  s.list1->scrollToItem(item);
  const QPoint centre = s.list1->visualItemRect(item).center();
  // The single click first makes the entry current and selected. The double click then acts on
  // that entry.
  QTest::mouseClick(s.list1->viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseDClick(s.list1->viewport(), Qt::LeftButton, {}, centre);
  EXPECT_EQ(rig.editor().text1->text(), "$C140");
  // 0x140 = 320, and 320 - 240 = 80.
  EXPECT_EQ(rig.editor().vScroll1->value(), 80);
}

TEST(ValueSearch, DoubleClickPreparesAClosedEditorWithoutShowingIt) {
  ToolsRig rig;
  rig.machine->memory.systemRam[0x123] = 0x42;
  openMemoryEditor(*rig.tools);
  openValueSearch(*rig.tools);
  rig.type(rig.search().text1, "42");
  rig.editor().window->close();
  rig.search().list1->setCurrentRow(0);
  // With the editor closed, the result still sets the editor's scroll value and address box.
  showSearchResult(*rig.tools);
  EXPECT_FALSE(rig.editor().window->isVisible());
  openMemoryEditor(*rig.tools);  // the menu shows the prepared view
  // 0x123 gives start 48, as in the cases above.
  EXPECT_EQ(rig.editor().vScroll1->value(), 48);
  EXPECT_EQ(rig.editor().text1->text(), "$C123");

  rig.search().list1->clear();
  rig.editor().vScroll1->setValue(300);
  // After clear() no row is current, so showSearchResult leaves the view where it was.
  showSearchResult(*rig.tools);  // an empty list: nothing moves
  EXPECT_EQ(rig.editor().vScroll1->value(), 300);
}

TEST(ValueSearch, ClosingDiscardsTheResults) {
  ToolsRig rig;
  openMemoryEditor(*rig.tools);
  openValueSearch(*rig.tools);
  ValueSearch& s = rig.search();
  s.option2->setChecked(true);
  // Decimal 0 matches every zero byte of the fresh RAM, so the list is not empty before the close.
  rig.type(s.text1, "0");
  ASSERT_GT(s.list1->count(), 0);
  s.window->close();
  openValueSearch(*rig.tools);
  EXPECT_EQ(s.list1->count(), 0);
  // Reopening brings back hexadecimal, an empty box and an empty list.
  EXPECT_TRUE(s.option1->isChecked());
  EXPECT_TRUE(s.text1->text().isEmpty());
}

}  // namespace
