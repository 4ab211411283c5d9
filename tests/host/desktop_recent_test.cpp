/*
 * Tests the desktop host's recent-games list. It checks how addRecentGame orders, skips and trims
 * stored entries, how a cancelled Load Game dialog leaves the list alone and where the dialog
 * starts, and how refreshMenus turns stored paths into menu items that still load the right file
 * whatever their caption shows. The tests seed the store directly with writeSetting under section
 * "game", keys recent0, recent1 and so on, and read it back with readRecentGames, so each
 * assertion sees what a later run would read.
 */
#include <QFile>

#include "desktop_test_support.h"

namespace {

// Copies what readRecentGames returns into a QStringList, so gtest can compare it with list
// literals and print both sides on failure.
QStringList storedRecent(DesktopRig& rig) {
  QStringList list;
  for (const QString& entry : readRecentGames(rig.app->store)) list << entry;
  return list;
}

QStringList paths(const QString& prefix, int count) {
  QStringList list;
  // For example, paths("/games/g", 3) gives /games/g0.sms, /games/g1.sms and /games/g2.sms. The
  // ten-entry lists below come from here.
  for (int i = 0; i < count; ++i) list << QStringLiteral("%1%2.sms").arg(prefix).arg(i);
  return list;
}

// The list read back holds every slot, empty or not, so an expected list is filled with empty
// strings up to kRecentGameCount before comparing.
QStringList padded(QStringList list) {
  while (list.size() < kRecentGameCount) list << QString();
  return list;
}

// Each case runs on its own rig. New paths go to the end, so the newest is last. A path already
// listed anywhere leaves the list as it was and is not moved. A full list drops entry 0 to make
// room. Matching is case-sensitive. An empty path, which is what a cancelled dialog gives, is
// ignored.
TEST(DesktopRecentGames, AddingFollowsTheListsRules) {
  struct Case {
    const char* name;
    QStringList before;
    QString added;
    QStringList after;
  };
  const QStringList ten = paths("/games/g", 10);
  // The expected full-list result: g1 to g9, followed by the new path.
  QStringList shifted = ten.mid(1);
  shifted << "/games/new.sms";
  const Case cases[] = {
      {"empty list", {}, "/games/a.sms", {"/games/a.sms"}},
      {"appended after the newest",
       {"/games/a.sms"},
       "/games/b.sms",
       {"/games/a.sms", "/games/b.sms"}},
      {"already listed first", ten.mid(0, 3), ten[0], ten.mid(0, 3)},
      {"already listed last of a full list", ten, ten[9], ten},
      {"already listed in the middle", ten, ten[4], ten},
      {"full list drops its oldest", ten, "/games/new.sms", shifted},
      {"spelling differs only in case",
       {"/GAMES/a.sms"},
       "/games/a.sms",
       {"/GAMES/a.sms", "/games/a.sms"}},
      {"cancelled dialog", ten, QString(), ten},
  };
  for (const Case& c : cases) {
    DesktopRig rig;
    // Writes the slots directly rather than through addRecentGame, so the case starts from exactly
    // 'before' with none of the adding rules applied.
    for (int i = 0; i < c.before.size(); ++i) {
      writeSetting(rig.app->store, "game", QStringLiteral("recent%1").arg(i), c.before[i]);
    }
    addRecentGame(rig.app->store, c.added);
    // The case name labels whichever case fails.
    EXPECT_EQ(storedRecent(rig), padded(c.after)) << c.name;
  }
}

// The scripted dialog answers with an empty string, which counts as cancelling. The dialog's title
// and filter are checked, along with an empty start folder: as in the gone-folder case of the last
// test, a newest entry whose folder does not exist offers none.
TEST(DesktopRecentGames, CancellingTheLoadDialogChangesNothing) {
  DesktopRig rig;
  const QStringList ten = paths("/games/g", 10);
  for (int i = 0; i < 10; ++i) {
    writeSetting(rig.app->store, "game", QStringLiteral("recent%1").arg(i), ten[i]);
  }
  rig.script.fileAnswers.push_back(QString());
  loadGameCommand(*rig.app);
  ASSERT_EQ(rig.script.asked.size(), 1u);
  EXPECT_EQ(rig.script.asked[0].title, "Load Game");
  EXPECT_EQ(rig.script.asked[0].filter, "Supported files (*.gg;*.sms;*.zip)|*.gg;*.sms;*.zip");
  EXPECT_TRUE(rig.script.asked[0].defaultText.isEmpty());
  EXPECT_EQ(storedRecent(rig), ten);
  // Cancelling must not start the machine.
  EXPECT_FALSE(rig.machine->running);
}

// Before any refresh, item 0 shows its design-time caption "game" and the other nine are hidden.
// After a refresh, the items show the stored paths in stored order.
TEST(DesktopRecentGames, MenuShowsStoredPathsAndKeepsShownItems) {
  DesktopRig rig;
  MainMenus& m = rig.menus();
  EXPECT_TRUE(m.recentGame[0]->isVisible());  // the design's placeholder
  EXPECT_EQ(m.recentGame[0]->text(), "game");
  for (int i = 1; i < 10; ++i) EXPECT_FALSE(m.recentGame[i]->isVisible());

  addRecentGame(rig.app->store, "/games/a.sms");
  addRecentGame(rig.app->store, "/games/b.gg");
  refreshMenus(*rig.app);
  EXPECT_EQ(m.recentGame[0]->text(), "/games/a.sms");
  EXPECT_EQ(m.recentGame[1]->text(), "/games/b.gg");
  EXPECT_TRUE(m.recentGame[1]->isVisible());
  EXPECT_FALSE(m.recentGame[2]->isVisible());
  EXPECT_TRUE(m.recentGames->menuAction()->isEnabled());

  // Blanking recent1 after it has been shown does not hide item 1 again: a refresh keeps items it
  // has once shown.
  writeSetting(rig.app->store, "game", "recent1", QString());
  refreshMenus(*rig.app);
  EXPECT_TRUE(m.recentGame[1]->isVisible());
}

// The game is loaded from a folder whose name contains "&". The step records the window title
// while the game runs, and the title is then checked again after the game is unloaded.
TEST(DesktopRecentGames, AmpersandsShowAsThemselvesAndTheItemLoadsItsPath) {
  DesktopRig rig;
  const QString folder = rig.dir.path() + "/Tom & Jerry";
  QDir().mkpath(folder);
  const QString path = folder + "/demo.sms";
  ASSERT_TRUE(QFile::copy(cartridgePath("demo.sms"), path));
  rig.script.fileAnswers.push_back(path);

  QString captionWhileRunning;
  GameDriver driver(*rig.app, [&](int pass) {
    captionWhileRunning = rig.app->window->windowTitle();
    // The step is true on pass 1 and false on pass 2, so the game runs two passes before it is
    // unloaded.
    return pass < 2;
  });
  // Machine flags use -1 for true, so this turns throttling off and passes come without waiting
  // for real time.
  rig.machine->noThrottle = -1;
  loadGameCommand(*rig.app);
  EXPECT_EQ(captionWhileRunning, "Morvell 3.2.1 - demo");
  EXPECT_EQ(rig.app->window->windowTitle(), "Morvell 3.2.1");

  refreshMenus(*rig.app);
  // The menu caption doubles the "&" so Qt shows it as a literal character instead of an access
  // key. The stored entry keeps a single "&", as the check below shows.
  EXPECT_EQ(rig.menus().recentGame[0]->text(), rig.dir.path() + "/Tom && Jerry/demo.sms");
  captionWhileRunning.clear();
  // Resets the driver so its step runs again for the second load; with stopped still true, pump
  // would skip every pass.
  driver.passes = 0;
  driver.stopped = false;
  // Triggering the item loads the path again. Because that path is already listed, the list still
  // holds only one entry afterwards.
  rig.menus().recentGame[0]->trigger();
  EXPECT_EQ(captionWhileRunning, "Morvell 3.2.1 - demo");
  EXPECT_EQ(storedRecent(rig), padded({path}));
}

// An extra leading "&" added to the caption must not change the file that loads, so the item
// cannot be working out its path from its caption text.
TEST(DesktopRecentGames, TheItemLoadsItsPathWhateverTheDesktopDoesToItsCaption) {
  DesktopRig rig;
  const QString path = rig.dir.path() + "/Tom & Jerry/demo.sms";
  QDir().mkpath(rig.dir.path() + "/Tom & Jerry");
  ASSERT_TRUE(QFile::copy(cartridgePath("demo.sms"), path));
  addRecentGame(rig.app->store, "/games/older.sms");
  addRecentGame(rig.app->store, path);
  refreshMenus(*rig.app);
  QAction* item = rig.menus().recentGame[1];
  // Desktops that add access keys of their own put another "&" into the caption.
  item->setText("&" + item->text());

  QString caption;
  GameDriver driver(*rig.app, [&](int) {
    caption = rig.app->window->windowTitle();
    // Returning false on the first pass unloads right away; one pass is enough to capture the
    // title.
    return false;
  });
  rig.machine->noThrottle = -1;
  item->trigger();
  EXPECT_EQ(caption, "Morvell 3.2.1 - demo");
}

// Each case rewrites all the recent slots on one rig and opens the dialog, which the script
// cancels. The default text must be the folder of the last entry, or empty when there are no
// entries or that folder no longer exists, even if an older entry's folder does.
TEST(DesktopRecentGames, TheLoadDialogStartsInTheNewestGamesFolder) {
  DesktopRig rig;
  QDir().mkpath(rig.dir.path() + "/old games");
  QDir().mkpath(rig.dir.path() + "/new games");
  struct Case {
    const char* name;
    QStringList recent;
    QString folder;
  } cases[] = {
      {"no recent game", {}, QString()},
      {"the newest is the last entry",
       {rig.dir.path() + "/old games/a.sms", rig.dir.path() + "/new games/b.gg"},
       rig.dir.path() + "/new games"},
      {"the newest folder is gone",
       {rig.dir.path() + "/new games/b.gg", rig.dir.path() + "/gone/c.sms"},
       QString()},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < kRecentGameCount; ++i) {
      // value(i) gives an empty string past the end of the case's list, so every slot is
      // overwritten and no entry from the previous case is left behind.
      writeSetting(rig.app->store, "game", QStringLiteral("recent%1").arg(i), c.recent.value(i));
    }
    rig.script.asked.clear();
    loadGameCommand(*rig.app);  // cancelled: the script has no answer
    ASSERT_EQ(rig.script.asked.size(), 1u) << c.name;
    // For "the newest is the last entry", the last entry is .../new games/b.gg, so the expected
    // default text is .../new games.
    EXPECT_EQ(rig.script.asked[0].defaultText, c.folder) << c.name;
  }
}

}  // namespace
