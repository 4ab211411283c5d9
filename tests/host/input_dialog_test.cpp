/*
 * Tests the Configure Input dialog and the Input menu against an InputRig whose input context
 * holds the bindings of two players. DialogRig opens the dialog over a plain main window and finds
 * its key boxes, lists and per-tab buttons by object name or caption. The tests check that the
 * dialog shows the stored bindings, captures a key only on its release, moves focus in a fixed
 * order, stores values only on Save, and is reused while it is open. MenuRig builds the Input menu
 * so its captions, checked controller types and enabled states can be checked after
 * refreshInputMenu.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "input_test_support.h"

namespace {

// This is the order in which focus moves through the key boxes; there is no Text10. The first nine
// boxes are player 1's keys, starting with Up, Down, Left and Right, and Text11 onwards are player
// 2's, starting with Up.
const char* const kBoxOrder[] = {"Text1",  "Text2",  "Text3",  "Text4",  "Text5",  "Text6",
                                 "Text7",  "Text8",  "Text9",  "Text11", "Text12", "Text13",
                                 "Text14", "Text15", "Text16", "Text17", "Text18", "Text19"};

struct DialogRig : InputRig {
  QWidget mainWindow;
  QDialog* dialog = nullptr;

  DialogRig() {
    mainWindow.setGeometry(100, 80, 800, 600);
    mainWindow.show();
  }
  // While the dialog is open, a second call returns the same dialog rather than a new one.
  void open() { dialog = showConfigureInputDialog(&mainWindow, input); }
  QLineEdit* box(const char* name) { return dialog->findChild<QLineEdit*>(name); }
  QComboBox* list(const char* name) { return dialog->findChild<QComboBox*>(name); }
  // Both tabs have their own pair of buttons doing the same.
  QPushButton* button(const char* text, int tab) {
    auto* tabs = dialog->findChild<QTabWidget*>();
    // Searching only the given tab's page tells the two same-captioned buttons apart; null comes
    // back when no button matches.
    for (auto* b : tabs->widget(tab)->findChildren<QPushButton*>()) {
      if (b->text() == text) return b;
    }
    return nullptr;
  }
  void closeAndForget() {
    dialog->close();
    dialog = nullptr;  // deleted on close
    // The deferred deletion runs now, so a following open builds a fresh dialog instead of finding
    // the one being deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST(InputDialog, OpensWithTheBindingsShown) {
  DialogRig rig;
  rig.input.bindings[1].upKey = 87;
  // A mask selects a list item only when it has a single bit set; 3 has two. The pause mask 2048
  // has bit 11 set and selects item 11, whose caption is B12.
  rig.input.bindings[0].button2Mask = 3;  // not a single button: no selection
  rig.input.bindings[1].joystickEnabled = -1;
  rig.input.bindings[1].joystickId = 1;
  rig.input.bindings[1].pauseMask = 2048;
  rig.open();

  EXPECT_EQ(rig.dialog->windowTitle(), "Configure Input");
  // Focus starts in the first key box, so the first key released is captured there.
  EXPECT_EQ(rig.dialog->focusWidget(), rig.box("Text1"));
  EXPECT_FALSE(rig.dialog->isModal());
  auto* tabs = rig.dialog->findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->tabText(0), "Keyboard");
  EXPECT_EQ(tabs->tabText(1), "Controller");
  for (int tab = 0; tab < 2; ++tab) {
    EXPECT_NE(rig.button("Defaults", tab), nullptr);
    EXPECT_NE(rig.button("Save", tab), nullptr);
    bool note = false;
    for (auto* label : tabs->widget(tab)->findChildren<QLabel*>()) {
      note |= label->text() == "Note: Pause will also be the Game Gear's Start button.";
    }
    EXPECT_TRUE(note) << "tab " << tab;
  }

  QStringList texts;
  for (const char* name : kBoxOrder) texts << rig.box(name)->text();
  // Player 1's nine stored key codes come first, then player 2's Up set above to 87, then zeros
  // for player 2's unset keys.
  EXPECT_EQ(texts.join(' '), "38 40 37 39 90 88 65 83 13 87 0 0 0 0 0 0 0 0");

  struct Selection {
    const char* list;
    int index;
  };
  const Selection selections[] = {
      {"Combo1", 0}, {"Combo2", 2}, {"Combo3", -1}, {"Combo4", 9},   {"Combo5", 3},  {"Combo6", 0},
      {"Combo8", 2}, {"Combo9", 2}, {"Combo10", 1}, {"Combo11", 11}, {"Combo12", 3}, {"Combo13", 0},
  };
  for (const Selection& s : selections) {
    ASSERT_NE(rig.list(s.list), nullptr) << s.list;
    EXPECT_EQ(rig.list(s.list)->currentIndex(), s.index) << s.list;
  }
  // The first list has three entries; a button list has twelve, B1 to B12.
  EXPECT_EQ(rig.list("Combo1")->count(), 3);
  EXPECT_EQ(rig.list("Combo13")->count(), 12);
  EXPECT_EQ(rig.list("Combo13")->itemText(11), "B12");
}

// A joystick number with no matching list entry leaves the list unselected. Save must then keep
// the stored number and leave the joystick enabled, not clear them.
TEST(InputDialog, JoystickNumberOtherThanOneOrTwoLeavesNoSelection) {
  DialogRig rig;
  rig.input.bindings[0].joystickEnabled = -1;
  rig.input.bindings[0].joystickId = 5;
  rig.open();
  EXPECT_EQ(rig.list("Combo1")->currentIndex(), -1);
  rig.button("Save", 1)->click();
  EXPECT_EQ(rig.input.bindings[0].joystickId, 5);
  EXPECT_TRUE(rig.input.bindings[0].joystickEnabled);
  // Save closes the dialog, which deletes it, so the rig drops its pointer.
  rig.dialog = nullptr;
}

// A press alone changes nothing. The release writes the key's code (Right gives 39) and moves
// focus to the next box in kBoxOrder.
TEST(InputDialog, KeyBoxCapturesOnKeyUpAndMovesFocusInOrder) {
  DialogRig rig;
  rig.open();
  for (size_t i = 0; i < std::size(kBoxOrder); ++i) {
    QLineEdit* box = rig.box(kBoxOrder[i]);
    box->setFocus();
    const QString before = box->text();
    QTest::keyPress(box, Qt::Key_Right);
    EXPECT_EQ(box->text(), before) << kBoxOrder[i];
    QTest::keyRelease(box, Qt::Key_Right);
    EXPECT_EQ(box->text(), "39") << kBoxOrder[i];
    // The last box keeps the focus after a capture, so the index is held at the end of the list.
    const char* next = kBoxOrder[std::min(i + 1, std::size(kBoxOrder) - 1)];
    EXPECT_EQ(rig.dialog->focusWidget(), rig.box(next)) << "after " << kBoxOrder[i];
  }
}

struct CaptureCase {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  const char* text;
};

// Keys that would normally move focus, close the dialog or be typed are all captured instead. Tab
// gives 9, Escape 27, Return 13, and keypad 4 gives 100, unlike the top-row digit. Shift+Q gives
// 81, and a key with no code gives 0.
TEST(InputDialog, AnyKeyIsCapturedAndNothingIsTyped) {
  const CaptureCase cases[] = {
      {Qt::Key_Tab, Qt::NoModifier, "9"},       {Qt::Key_Escape, Qt::NoModifier, "27"},
      {Qt::Key_Return, Qt::NoModifier, "13"},   {Qt::Key_F5, Qt::NoModifier, "116"},
      {Qt::Key_Backspace, Qt::NoModifier, "8"}, {Qt::Key_4, Qt::KeypadModifier, "100"},
      {Qt::Key_Q, Qt::ShiftModifier, "81"},     {Qt::Key_VolumeDown, Qt::NoModifier, "0"},
  };
  for (const CaptureCase& c : cases) {
    DialogRig rig;
    rig.open();
    QLineEdit* first = rig.box("Text1");
    first->setFocus();
    // Sent as single events: QTest would add presses and releases of the modifier keys.
    const QString typed = c.key == Qt::Key_Q ? "Q" : QString();
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, typed);
    QCoreApplication::sendEvent(first, &press);
    EXPECT_EQ(first->text(), "38") << c.text;  // the press neither types nor moves on
    EXPECT_EQ(rig.dialog->focusWidget(), first) << c.text;
    EXPECT_TRUE(rig.dialog->isVisible()) << c.text;
    QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers);
    QCoreApplication::sendEvent(first, &release);
    EXPECT_EQ(first->text(), c.text);
    EXPECT_EQ(rig.dialog->focusWidget(), rig.box("Text2")) << c.text;
  }
}

// An auto-repeat release is not the end of a key press, so it must neither capture nor move focus.
TEST(InputDialog, AutoRepeatReleasesAreNotCaptures) {
  DialogRig rig;
  rig.open();
  QLineEdit* first = rig.box("Text1");
  first->setFocus();
  QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a", true);
  QCoreApplication::sendEvent(first, &repeat);
  EXPECT_EQ(first->text(), "38");
  EXPECT_EQ(rig.dialog->focusWidget(), first);
}

// The Enter that chose the menu item is released once the dialog has the focus.
TEST(InputDialog, ReleaseOfAKeyPressedElsewhereIsNotCaptured) {
  DialogRig rig;
  rig.open();
  QLineEdit* first = rig.box("Text1");
  first->setFocus();
  // A release whose press the box never saw is ignored; the full press and release that follow are
  // captured.
  QTest::keyRelease(first, Qt::Key_Return);
  EXPECT_EQ(first->text(), "38");
  EXPECT_EQ(rig.dialog->focusWidget(), first);
  QTest::keyClick(first, Qt::Key_Return);
  EXPECT_EQ(first->text(), "13");
}

// Save keeps a box's value only when it holds a non-negative whole number, trimmed of spaces, so "
// 87 " becomes 87. "abc", "12.5" and "-3" leave the stored 38, 37 and 39 in place. Mask lists
// store their selection, and a list with no selection leaves its stored mask alone.
TEST(InputDialog, SaveStoresWholeNumbersAndSelectionsThenCloses) {
  DialogRig rig;
  rig.input.bindings[1].rapidFire1Mask = 6;  // shown without selection
  rig.open();
  rig.box("Text1")->setText("abc");  // edited through the box's own menu
  rig.box("Text2")->setText(" 87 ");
  rig.box("Text3")->setText("12.5");
  rig.box("Text4")->setText("-3");
  rig.box("Text11")->setText("73");
  rig.list("Combo8")->setCurrentIndex(2);
  rig.list("Combo9")->setCurrentIndex(11);
  rig.button("Save", 0)->click();
  rig.dialog = nullptr;
  // The deferred deletion runs here so the final check sees the dialog gone from the main window's
  // children.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  const PlayerBindings& one = rig.input.bindings[0];
  const PlayerBindings& two = rig.input.bindings[1];
  EXPECT_EQ(one.upKey, 38);
  EXPECT_EQ(one.downKey, 87);
  EXPECT_EQ(one.leftKey, 37);
  EXPECT_EQ(one.rightKey, 39);
  EXPECT_EQ(two.upKey, 73);
  EXPECT_TRUE(two.joystickEnabled);
  EXPECT_EQ(two.joystickId, 1);
  EXPECT_EQ(two.button1Mask, 2048);
  EXPECT_EQ(two.rapidFire1Mask, 6);
  EXPECT_EQ(rig.mainWindow.findChild<QDialog*>("frmConfigureInput"), nullptr);
}

// Defaults, used here from the Controller tab, resets both players' boxes and lists, keys
// included. It only fills the dialog, and the stored bindings change only when Save is clicked.
TEST(InputDialog, DefaultsAreOnlyStoredBySave) {
  DialogRig rig;
  rig.input.bindings[0].upKey = 87;
  rig.input.bindings[0].joystickEnabled = -1;
  rig.input.bindings[1].upKey = 73;
  rig.open();
  rig.button("Defaults", 1)->click();
  EXPECT_EQ(rig.box("Text1")->text(), "38");
  EXPECT_EQ(rig.box("Text11")->text(), "0");
  EXPECT_EQ(rig.input.bindings[0].upKey, 87);

  rig.button("Save", 1)->click();
  rig.dialog = nullptr;
  for (int player = 0; player < 2; ++player) {
    const PlayerBindings& b = rig.input.bindings[player];
    EXPECT_EQ(b.upKey, player == 0 ? 38 : 0);
    EXPECT_FALSE(b.joystickEnabled);
    // The dialog's own defaults: B4, B3, B10, B1, B2.
    EXPECT_EQ(
        (std::array{b.button1Mask, b.button2Mask, b.pauseMask, b.rapidFire1Mask, b.rapidFire2Mask}),
        (std::array{8, 4, 512, 1, 2}));
  }
}

// Closing without Save throws the edit away, and reopening refills the boxes from the stored
// bindings.
TEST(InputDialog, ClosingWithoutSaveDiscardsAndReopeningRefills) {
  DialogRig rig;
  rig.open();
  QDialog* first = rig.dialog;
  EXPECT_EQ(showConfigureInputDialog(&rig.mainWindow, rig.input), first);  // still the one
  rig.box("Text1")->setText("87");
  rig.closeAndForget();
  EXPECT_EQ(rig.input.bindings[0].upKey, 38);
  rig.open();
  EXPECT_EQ(rig.box("Text1")->text(), "38");
}

TEST(InputDialog, CentredOnTheMainWindowAndSizedToItsTabs) {
  DialogRig rig;
  rig.open();
  const QPoint mainCentre = rig.mainWindow.frameGeometry().center();
  const QPoint dialogCentre = rig.dialog->frameGeometry().center();
  // The centres may differ by a few pixels of rounding; the width must cover the tabs plus at most
  // a 40-pixel margin.
  EXPECT_LE((mainCentre - dialogCentre).manhattanLength(), 4);
  auto* tabs = rig.dialog->findChild<QTabWidget*>();
  EXPECT_GE(rig.dialog->width(), tabs->width());
  EXPECT_LE(rig.dialog->width(), tabs->width() + 40);
}

struct MenuRig : InputRig {
  QWidget mainWindow;
  QMenu inputMenu{"&Input"};
  MenuRig() { buildInputMenu(&inputMenu, input, &mainWindow); }
  QAction* typeAction(int player, int type) {
    // The index is player first, then type: 0 is the control pad and 1 is the paddle.
    return input.menu.controllerTypeAction[player][type];
  }
};

TEST(InputMenu, EntriesAndCaptions) {
  MenuRig rig;
  QStringList captions;
  for (QAction* action : rig.inputMenu.actions()) {
    // Separators have no caption and are skipped.
    if (!action->isSeparator()) captions << action->text();
  }
  EXPECT_EQ(captions.join('|'), "&Control 1|&Control 2|&Configure input...");
  for (int player = 0; player < 2; ++player) {
    EXPECT_EQ(rig.typeAction(player, 0)->text(), "&Control Pad");
    EXPECT_EQ(rig.typeAction(player, 1)->text(), "&Paddle Control");
  }
  EXPECT_TRUE(rig.typeAction(0, 1)->isEnabled());
  EXPECT_FALSE(rig.typeAction(1, 1)->isEnabled());  // no second paddle is ever read
}

// Triggering a type stores it at once, but the checkmarks follow only after refreshInputMenu.
// Switching player 1 back to the pad sets port DC to 0xFF.
TEST(InputMenu, ChoosingATypeAndTheRefresh) {
  MenuRig rig;
  rig.pads().portDcValue = 0x00;
  rig.typeAction(0, 1)->trigger();
  EXPECT_EQ(rig.input.bindings[0].controllerType, 1);
  refreshInputMenu(rig.input);
  EXPECT_FALSE(rig.typeAction(0, 0)->isChecked());
  EXPECT_TRUE(rig.typeAction(0, 1)->isChecked());
  EXPECT_TRUE(rig.typeAction(1, 0)->isChecked());
  EXPECT_TRUE(rig.input.menu.controlMenu[0]->menuAction()->isEnabled());

  rig.typeAction(0, 0)->trigger();
  EXPECT_EQ(rig.pads().portDcValue, 0xFF);

  // A type number that matches neither entry leaves both unchecked. On a Game Gear both Control
  // submenus are disabled.
  rig.input.bindings[0].controllerType = 7;
  rig.machine->isGameGear = -1;
  refreshInputMenu(rig.input);
  EXPECT_FALSE(rig.typeAction(0, 0)->isChecked());
  EXPECT_FALSE(rig.typeAction(0, 1)->isChecked());
  EXPECT_FALSE(rig.input.menu.controlMenu[0]->menuAction()->isEnabled());
  EXPECT_FALSE(rig.input.menu.controlMenu[1]->menuAction()->isEnabled());
}

TEST(InputMenu, ConfigureOpensTheDialogOnTheMainWindow) {
  MenuRig rig;
  rig.input.menu.configureAction->trigger();
  auto* dialog = rig.mainWindow.findChild<QDialog*>("frmConfigureInput");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
}

}  // namespace
