/*
 * Drives the memory tools' bookmark list and pop-up menus the way a user does. BookmarkRig builds
 * a machine and memory tools with the option that gives the editor a bookmark list. It answers
 * each input question from a script and records every list the bookmarksChanged hook reports. The
 * tests add, edit, remove and use bookmarks, then compare the list, the questions asked with their
 * defaults, and the hook's record. setBookmarks fills the list without producing a report.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include "core/machine.h"
#include "host/platform/modeless_dialog.h"
#include "tools/memory_tools.h"

namespace {

// Brannock+'s tools: the questions are answered from a script and every change of the
// bookmark list is recorded.
struct BookmarkRig {
  // Members are destroyed in reverse order, so tools, declared last, goes first. It never outlives
  // the machine, the window, the script or the record its hooks use.
  std::unique_ptr<Machine> machine = createMachine();
  QWidget mainWindow;
  ScriptedDialogs script;
  std::vector<std::vector<std::string>> changes;
  std::unique_ptr<MemoryTools> tools;

  BookmarkRig() {
    MemoryToolsHooks hooks;
    hooks.dialogs = scriptedDialogs(script);
    // Each reported list is copied, so tests can count the reports and compare every one.
    hooks.bookmarksChanged = [this](const std::vector<std::string>& entries) {
      changes.push_back(entries);
    };
    tools = createMemoryTools(*machine, hooks, &mainWindow, MemoryToolsOptions{true});
    // The editor is opened up front, because the tests reach its widgets as soon as the rig is
    // built.
    openMemoryEditor(*tools);
  }
  QListWidget* list() { return tools->editor.lstBookmarks; }
  void answer(std::initializer_list<const char*> answers) {
    // Answers queue in order, and each input question takes the next one. fromLatin1 keeps a byte
    // such as \xE9 as the matching character.
    for (const char* a : answers) script.inputAnswers.push_back(QString::fromLatin1(a));
  }
  void select(int row) { list()->setCurrentRow(row); }
  std::vector<QString> actionTexts(QMenu* menu) {
    std::vector<QString> texts;
    for (QAction* action : menu->actions()) texts.push_back(action->text());
    return texts;
  }
};

TEST(MemoryBookmarks, MorvellsEditorHasNoBookmarks) {
  auto machine = createMachine();
  // With no hooks, no parent and default options, the editor gets no bookmark list and no pop-up
  // menus.
  auto tools = createMemoryTools(*machine, {}, nullptr);
  EXPECT_EQ(tools->editor.lstBookmarks, nullptr);
  EXPECT_EQ(tools->editor.bookmarksMenu, nullptr);
  EXPECT_EQ(tools->search.resultsMenu, nullptr);
  EXPECT_EQ(tools->editor.window->findChild<QListWidget*>(), nullptr);
  addBookmark(*tools);  // nothing to add to, and nothing breaks
}

TEST(MemoryBookmarks, AddAsksBothQuestionsProposingTheEditorsAddress) {
  BookmarkRig rig;
  ASSERT_NE(rig.list(), nullptr);
  EXPECT_EQ(rig.list()->objectName(), "lstBookmarks");
  // The address box's text becomes the default answer to the first question.
  rig.tools->editor.text1->setText("$C0A2");
  rig.answer({"c000", "hp, lives"});
  addBookmark(*rig.tools);
  ASSERT_EQ(rig.script.asked.size(), 2u);
  const DialogRequest& address = rig.script.asked[0];
  EXPECT_EQ(address.title, "add bookmark");
  EXPECT_EQ(address.text, "what address do you want to make a bookmark for?");
  EXPECT_EQ(address.defaultText, "$C0A2");
  const DialogRequest& text = rig.script.asked[1];
  EXPECT_EQ(text.title, "add bookmark");
  EXPECT_EQ(text.text,
            "what bookmark text do you want displayed along with the bookmarked address?");
  EXPECT_EQ(text.defaultText, "");
  // "c000" comes back as "$C000", upper case with a dollar sign, joined to its text by " - ".
  const std::vector<std::string> expected = {"$C000 - hp, lives"};
  EXPECT_EQ(bookmarkEntries(*rig.tools), expected);
  ASSERT_EQ(rig.changes.size(), 1u);
  EXPECT_EQ(rig.changes[0], expected);

  // Latin-1 descriptions stay the file's bytes.
  rig.answer({"$a", "caf\xE9"});
  // "$a" is also accepted and padded to four digits, "$000A".
  addBookmark(*rig.tools);
  EXPECT_EQ(bookmarkEntries(*rig.tools).back(), "$000A - caf\xE9");
}

TEST(MemoryBookmarks, AnEmptyOrRefusedAnswerEndsTheCommand) {
  const struct {
    std::vector<const char*> answers;
    size_t questions;
    bool message;
  } cases[] = {
      {{""}, 1, false},
      {{"c000", ""}, 2, false},
      {{"hp"}, 1, true},
      {{"10000"}, 1, true},
  };
  // "hp" is not an address and "10000" has more than four hex digits, so either gets a message
  // quoting the answer after one question. An empty answer to either question ends the command
  // silently. A fresh rig per case starts asked and changes empty.
  for (const auto& c : cases) {
    BookmarkRig rig;
    for (const char* a : c.answers) rig.script.inputAnswers.push_back(a);
    addBookmark(*rig.tools);
    EXPECT_EQ(rig.list()->count(), 0) << c.answers[0];
    EXPECT_TRUE(rig.changes.empty());
    size_t questions = 0;
    bool message = false;
    for (const DialogRequest& request : rig.script.asked) {
      if (request.kind == DialogKind::Input) ++questions;
      if (request.kind == DialogKind::Message) {
        message = true;
        EXPECT_TRUE(request.text.contains(c.answers[0])) << request.text.toStdString();
      }
    }
    EXPECT_EQ(questions, c.questions) << c.answers[0];
    EXPECT_EQ(message, c.message) << c.answers[0];
  }
}

TEST(MemoryBookmarks, EditReplacesTheSelectedEntryAtTheEnd) {
  BookmarkRig rig;
  setBookmarks(*rig.tools, {"$C000 - hp, lives", "$C0A2 - lives"});
  EXPECT_TRUE(rig.changes.empty());  // filling the list is not a change to write
  editBookmark(*rig.tools);          // nothing selected: nothing asked
  EXPECT_TRUE(rig.script.asked.empty());

  rig.select(0);
  rig.answer({"c001", "hp"});
  // The selected entry is removed and the edited one appended, so $C001 ends up behind $C0A2.
  editBookmark(*rig.tools);
  ASSERT_EQ(rig.script.asked.size(), 2u);
  EXPECT_EQ(rig.script.asked[0].defaultText, "$C000");
  EXPECT_EQ(rig.script.asked[1].defaultText, "hp, lives");
  const std::vector<std::string> expected = {"$C0A2 - lives", "$C001 - hp"};
  EXPECT_EQ(bookmarkEntries(*rig.tools), expected);
  ASSERT_EQ(rig.changes.size(), 1u);
  EXPECT_EQ(rig.changes[0], expected);

  rig.select(0);
  rig.answer({"c0a3", ""});  // the text left empty: the entry stays as it was
  editBookmark(*rig.tools);
  EXPECT_EQ(bookmarkEntries(*rig.tools), expected);
  EXPECT_EQ(rig.changes.size(), 1u);
}

TEST(MemoryBookmarks, RemoveDownToAnEmptyList) {
  BookmarkRig rig;
  setBookmarks(*rig.tools, {"$C000 - hp", "$C0A2 - lives"});
  rig.select(1);
  removeBookmark(*rig.tools);
  rig.select(0);
  removeBookmark(*rig.tools);
  ASSERT_EQ(rig.changes.size(), 2u);
  EXPECT_EQ(rig.changes[0], std::vector<std::string>{"$C000 - hp"});
  EXPECT_TRUE(rig.changes[1].empty());  // the program deletes the file
  // With the list empty, a third remove adds no report.
  removeBookmark(*rig.tools);
  EXPECT_EQ(rig.changes.size(), 2u);
  setBookmarks(*rig.tools, {"$C000 - hp"});
  setBookmarks(*rig.tools, {});  // closing the game empties it
  EXPECT_EQ(rig.list()->count(), 0);
}

TEST(MemoryBookmarks, UsingAndDoubleClickingABookmark) {
  BookmarkRig rig;
  setBookmarks(*rig.tools, {"$C0A2 - lives", "$000A - low", "$FFFF - high"});
  rig.select(0);
  useBookmarkForEditing(*rig.tools);
  EXPECT_EQ(rig.tools->editor.text1->text(), "$C0A2");
  EXPECT_EQ(rig.tools->editor.vScroll1->value(), 0);  // the address box only

  // Each row's expected scroll position after showBookmark, which moves vScroll1 where
  // useBookmarkForEditing did not.
  const std::pair<int, int> views[] = {{0, 0xA2}, {1, 0}, {2, 7936}};
  for (const auto& [row, view] : views) {
    rig.select(row);
    showBookmark(*rig.tools);
    EXPECT_EQ(rig.tools->editor.vScroll1->value(), view) << row;
  }
  // A real double click does the same.
  QListWidgetItem* item = rig.list()->item(0);
  const QPoint centre = rig.list()->visualItemRect(item).center();
  // The single click selects row 0 first, so the double click acts on that row.
  QTest::mouseClick(rig.list()->viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseDClick(rig.list()->viewport(), Qt::LeftButton, {}, centre);
  EXPECT_EQ(rig.tools->editor.vScroll1->value(), 0xA2);
  EXPECT_TRUE(rig.tools->editor.label1[0]->text().startsWith("$C0A2 - "));
}

TEST(MemoryBookmarks, RightButtonReleasesOpenThePopUps) {
  BookmarkRig rig;
  setBookmarks(*rig.tools, {"$C0A2 - lives"});
  QMenu* bookmarks = rig.tools->editor.bookmarksMenu;
  EXPECT_EQ(bookmarks->title(), "bookmarks");
  EXPECT_EQ(rig.actionTexts(bookmarks),
            (std::vector<QString>{"add bookmark...", "edit bookmark...", "remove bookmark",
                                  "use bookmark for memory editing", "clear all bookmarks"}));
  QTest::mousePress(rig.list()->viewport(), Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_FALSE(bookmarks->isVisible());
  QTest::mouseRelease(rig.list()->viewport(), Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_TRUE(bookmarks->isVisible());
  bookmarks->close();
  bookmarks->actions()[4]->trigger();  // "clear all bookmarks" does nothing
  EXPECT_EQ(rig.list()->count(), 1);
  EXPECT_TRUE(rig.changes.empty());
  rig.select(0);
  // actions()[2] is "remove bookmark", which acts on the selected row.
  bookmarks->actions()[2]->trigger();
  EXPECT_EQ(rig.list()->count(), 0);

  openValueSearch(*rig.tools);
  ValueSearch& search = rig.tools->search;
  search.text1->setText("0");
  // Searching for 0 must give at least six results, because row 5 is used below.
  QTest::keyClick(search.text1, Qt::Key_Return);
  ASSERT_GT(search.list1->count(), 5);
  QMenu* results = search.resultsMenu;
  EXPECT_EQ(results->title(), "results");
  EXPECT_EQ(rig.actionTexts(results), std::vector<QString>{"use address for memory editing"});
  QTest::mouseRelease(search.list1->viewport(), Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_TRUE(results->isVisible());
  results->close();
  search.list1->setCurrentRow(5);
  // The scroll is set to 300 and stays there after the action, so a search result only fills the
  // address box; row 5 gives "$C005".
  rig.tools->editor.vScroll1->setValue(300);
  results->actions()[0]->trigger();
  EXPECT_EQ(rig.tools->editor.text1->text(), "$C005");
  EXPECT_EQ(rig.tools->editor.vScroll1->value(), 300);
}

}  // namespace
