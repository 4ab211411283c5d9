/*
 * Tests the memory tools feature: its Game menu entry, the memory editor window it opens, and the
 * editor's pause and save-state buttons. programTools finds the feature's state by its registered
 * name, and the tests reach the editor and search windows through the tools object it holds. Games
 * run through playGame, and the callbacks act on chosen pass numbers so each step happens at a
 * known frame.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "desktop_test_support.h"
#include "host/desktop/memory_tools_feature.h"
#include "host/platform/modeless_dialog.h"

namespace {

// Dereferences the state looked up by name; every test here needs the feature registered as
// "memory tools".
MemoryToolsFeature& programTools(DesktopRig& rig) {
  return *featureState<MemoryToolsFeature>(*rig.app, "memory tools");
}

// The entry must sit between the manual-step entry and Exit, and must stay enabled with no game
// loaded.
TEST(MemoryToolsProgram, MenuEntryAboveExitIsAlwaysAvailable) {
  DesktopRig rig;
  QAction* entry = programTools(rig).menuEntry;
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->text(), "&Memory editor...");
  const QList<QAction*> game = rig.menus().mainMenus[0]->actions();
  EXPECT_LT(game.indexOf(entry), game.indexOf(rig.menus().quit));
  EXPECT_GT(game.indexOf(entry), game.indexOf(rig.menus().advanceFrame));
  refreshMenus(*rig.app);
  EXPECT_TRUE(entry->isEnabled());

  // Without a game it shows the RAM the last game left, centred on the main window.
  rig.machine->memory.systemRam[0x10] = 0xAB;
  // System RAM offset 0x10 is expected on the editor row shown as $C010.
  entry->trigger();
  MemoryEditor& editor = programTools(rig).tools->editor;
  EXPECT_TRUE(editor.window->isVisible());
  EXPECT_TRUE(editor.label1[1]->text().startsWith("$C010 - AB"));
  // The difference between the two frame centres; a Manhattan distance up to 2 pixels allows for
  // rounding.
  const QPoint offCentre =
      editor.window->frameGeometry().center() - rig.app->window->frameGeometry().center();
  EXPECT_LE(offCentre.manhattanLength(), 2);
}

// Pass 1 opens the editor and passes 30 to 32 sample a row. Pass 35 pauses and pass 39 unpauses,
// so the caption read at pass 38 is the paused one and the machine ends unpaused.
TEST(MemoryToolsProgram, EditorFollowsTheRunningGameAndItsPause) {
  DesktopRig rig;
  MemoryTools& tools = *programTools(rig).tools;
  Machine& m = *rig.machine;
  QStringList frameCounts;
  QString pausedCaption;
  playGame(*rig.app, cartridgePath("demo.sms"), [&](int pass) {
    if (pass == 1) programTools(rig).menuEntry->trigger();
    // C010 holds the demo's frame counter (running once its set-up is done, by frame 20):
    // the row changes from frame to frame.
    if (pass >= 30 && pass <= 32) frameCounts << tools.editor.label1[1]->text().left(13);
    if (pass == 35) tools.editor.command2->click();
    if (pass == 38) pausedCaption = tools.editor.command2->text();
    if (pass == 39) tools.editor.command2->click();
    return pass < 42;
  });
  ASSERT_EQ(frameCounts.size(), 3);
  EXPECT_NE(frameCounts[0], frameCounts[1]);
  EXPECT_NE(frameCounts[1], frameCounts[2]);
  EXPECT_EQ(pausedCaption, "Unpause");
  EXPECT_EQ(m.paused, 0);
}

// With no game loaded, closing the main window must also hide the editor and the value search
// window.
TEST(MemoryToolsProgram, ClosingTheMainWindowWithNoGameClosesTheTools) {
  DesktopRig rig;
  MemoryTools& tools = *programTools(rig).tools;
  rig.app->window->show();
  programTools(rig).menuEntry->trigger();
  openValueSearch(tools);
  ASSERT_TRUE(tools.search.window->isVisible());
  rig.app->window->close();
  EXPECT_FALSE(tools.editor.window->isVisible());
  EXPECT_FALSE(tools.search.window->isVisible());
}

}  // namespace

namespace {

// The editor's save and load buttons use slot 10. The slot the user chose, 5, stays selected, gets
// no file and stays the only one checked.
TEST(MemoryToolsProgram, StateButtonsUseThePrivateSlotTen) {
  DesktopRig rig;
  MemoryTools& tools = *programTools(rig).tools;
  Machine& m = *rig.machine;
  const QString slot10 = rig.folder("save states") + "/demo.vs10";
  uint8_t restored = 0;
  QList<QAction*> checkedSlots;
  playGame(*rig.app, cartridgePath("demo.sms"), [&](int pass) {
    if (pass == 1) {
      m.stateSlot = 5;
      programTools(rig).menuEntry->trigger();
      // A marker byte is saved, then cleared, then loaded back; reading 0x42 shows the load read
      // the state just written.
      m.memory.systemRam[0x1F00] = 0x42;
      tools.editor.command3->click();  // "Save state"
      m.memory.systemRam[0x1F00] = 0x00;
      tools.editor.command4->click();  // "Load state"
      restored = m.memory.systemRam[0x1F00];
      refreshMenus(*rig.app);
      // Finds slot entries by object name; exactly one, captioned &5, must be checked.
      for (QAction* entry : rig.app->window->findChildren<QAction*>("mnuStateSlot")) {
        if (entry->isChecked()) checkedSlots << entry;
      }
    }
    return false;
  });
  EXPECT_TRUE(QFile::exists(slot10));
  EXPECT_FALSE(QFile::exists(rig.folder("save states") + "/demo.vs5"));
  EXPECT_EQ(restored, 0x42);
  EXPECT_EQ(m.stateSlot, 5);
  ASSERT_EQ(checkedSlots.size(), 1);
  EXPECT_EQ(checkedSlots[0]->text(), "&5");
}

}  // namespace
