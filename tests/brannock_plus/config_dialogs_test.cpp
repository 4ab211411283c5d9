/*
 * Tests for the two configuration dialogs, driven through their child widgets found by object
 * name. Both dialogs open without being modal. Asking for one that is already open returns that
 * same dialog. Each writes its edited values into the BrannockSettings it was given only when it
 * closes, and then deletes itself. The input dialog also stores its position in a SettingsStore
 * when it closes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "editions/brannock_plus/brannock_settings.h"
#include "editions/brannock_plus/full_screen_config_dialog.h"
#include "editions/brannock_plus/input_config_dialog.h"
#include "host/platform/settings_store.h"

namespace {

// Opens a dialog, runs `use` on it, then closes it with its close box the way a user would.
void useAndClose(QDialog* dialog, const std::function<void(QDialog&)>& use) {
  // An ASSERT inside this void helper stops only the helper, not the calling test.
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  use(*dialog);
  dialog->close();
  // The dialog deletes itself later on closing; running the deferred deletes now completes that,
  // so a later show builds a fresh dialog.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A visible parent window at a known place, for dialogs that are opened with a parent.
struct Parent {
  QWidget window;
  Parent() {
    window.setGeometry(100, 80, 800, 600);
    window.show();
  }
};

QLineEdit* box(QDialog& dialog, const char* name) {
  QLineEdit* found = dialog.findChild<QLineEdit*>(name);
  // EXPECT rather than ASSERT, so a missing box is reported by its name and the test goes on.
  EXPECT_NE(found, nullptr) << name;
  return found;
}

TEST(FullScreenConfigDialog, ShowsTheSettingsAndStoresThemOnClosing) {
  Parent parent;
  BrannockSettings settings;
  settings.fullScreenOnRom = true;
  QDialog* open = showFullScreenConfigDialog(&parent.window, settings);
  // Choosing the entry again brings the open dialog forward.
  EXPECT_EQ(showFullScreenConfigDialog(&parent.window, settings), open);
  useAndClose(open, [&settings](QDialog& dialog) {
    EXPECT_EQ(box(dialog, "Text1")->text(), "320");
    EXPECT_EQ(box(dialog, "Text2")->text(), "240");
    auto* change = dialog.findChild<QCheckBox*>("Check1");
    auto* onRom = dialog.findChild<QCheckBox*>("Check2");
    EXPECT_EQ(change->text(), "change resolution upon full screen toggling");
    EXPECT_EQ(onRom->text(), "full screen upon loading rom");
    EXPECT_TRUE(change->isChecked());
    EXPECT_TRUE(onRom->isChecked());
    box(dialog, "Text1")->setText("640");
    // Spaces around a number are accepted, as " 480 " shows.
    box(dialog, "Text2")->setText(" 480 ");
    change->click();
    onRom->click();
    EXPECT_EQ(settings.fullScreenWidth, 320);  // taken on closing, not while typing
  });
  EXPECT_EQ(settings.fullScreenWidth, 640);
  EXPECT_EQ(settings.fullScreenHeight, 480);
  EXPECT_FALSE(settings.changeResolution);
  EXPECT_FALSE(settings.fullScreenOnRom);
}

TEST(FullScreenConfigDialog, ATextThatIsNoSensibleSizeKeepsTheOldOne) {
  // Empty, non-numeric, zero, negative, fractional, too large and trailing-character texts all
  // keep the old width. The height typed in the same dialog is still taken, so each box is judged
  // on its own.
  for (const char* text : {"", "wide", "0", "-640", "12.5", "40000", "640x"}) {
    BrannockSettings settings;
    settings.fullScreenWidth = 800;
    useAndClose(showFullScreenConfigDialog(nullptr, settings), [text](QDialog& dialog) {
      box(dialog, "Text1")->setText(text);
      box(dialog, "Text2")->setText("600");
    });
    EXPECT_EQ(settings.fullScreenWidth, 800) << '"' << text << '"';
    EXPECT_EQ(settings.fullScreenHeight, 600);
  }
}

// Esc closes on its release: closed on the press, the release would reach the main window,
// where Esc toggles full screen.
TEST(FullScreenConfigDialog, EscClosesOnItsRelease) {
  BrannockSettings settings;
  QPointer<QDialog> dialog = showFullScreenConfigDialog(nullptr, settings);
  QLineEdit* width = dialog->findChild<QLineEdit*>("Text1");
  width->setText("1024");
  QTest::keyPress(width, Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible());
  // Closing on Esc stores the typed values just as the close box does.
  QTest::keyRelease(dialog, Qt::Key_Escape);
  EXPECT_EQ(settings.fullScreenWidth, 1024);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The QPointer turns null once the dialog deletes itself after closing.
  EXPECT_TRUE(dialog.isNull());
}

// A store in a temporary folder, used only to hold the input dialog's position.
struct PositionStore {
  QTemporaryDir dir;
  SettingsStore store = openSettingsStoreAt(dir.filePath("Fenwick.ini"));
};

TEST(InputConfigDialog, ShowsBothPlayersAndStoresEverythingOnClosing) {
  Parent parent;
  PositionStore position;
  BrannockSettings settings;
  settings.players[0].j2Mask = 3;  // not one button: no selection, kept
  // Gamepad 4 matches no entry in its list, so that list shows no selection, like a mask that is
  // not one button.
  settings.players[1].whichGamepad = 4;
  QDialog* open = showInputConfigDialog(&parent.window, settings, position.store);
  EXPECT_EQ(showInputConfigDialog(&parent.window, settings, position.store), open);
  useAndClose(open, [](QDialog& dialog) {
    auto* tabs = dialog.findChild<QTabWidget*>();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "input #1");
    EXPECT_EQ(tabs->tabText(1), "input #2");
    EXPECT_EQ(box(dialog, "Text1")->text(), "38");
    EXPECT_EQ(box(dialog, "Text6")->text(), "88");
    EXPECT_EQ(box(dialog, "Text7")->text(), "67");
    EXPECT_EQ(box(dialog, "Text11")->text(), "0");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("Text17"), nullptr);  // Start is player 1's
    // Each mask list entry i stands for the mask 1 << i, shown as "B" and i + 1: mask 1 shows "B1"
    // and mask 4 shows "B3".
    EXPECT_EQ(dialog.findChild<QComboBox*>("Combo2")->currentText(), "B1");
    EXPECT_EQ(dialog.findChild<QComboBox*>("Combo3")->currentIndex(), -1);
    EXPECT_EQ(dialog.findChild<QComboBox*>("Combo4")->currentText(), "B3");
    EXPECT_EQ(dialog.findChild<QComboBox*>("Combo8")->currentIndex(), -1);
    EXPECT_EQ(dialog.findChild<QCheckBox*>("Check1")->text(), "use pc gamepad");

    // A key released in a box is captured and the focus moves on; nothing is typed.
    QLineEdit* up = box(dialog, "Text1");
    up->setFocus();
    QTest::keyClick(up, Qt::Key_W);
    EXPECT_EQ(up->text(), "87");
    EXPECT_EQ(dialog.focusWidget(), box(dialog, "Text2"));
    // Text7 is player 1's Start box; Text11 to Text16 are player 2's keys, from up to button 2.
    QTest::keyClick(box(dialog, "Text7"), Qt::Key_Return);
    QTest::keyClick(box(dialog, "Text16"), Qt::Key_Space);
    box(dialog, "Text12")->setText("x");  // edited through the context menu: kept
    dialog.findChild<QCheckBox*>("Check2")->click();
    dialog.findChild<QComboBox*>("Combo8")->setCurrentIndex(0);
    dialog.findChild<QComboBox*>("Combo9")->setCurrentIndex(4);
    // Index 11 stands for the mask 1 << 11, which is the 2048 checked below.
    dialog.findChild<QComboBox*>("Combo4")->setCurrentIndex(11);
    // Moving the dialog to x 30, y 40 is stored as left 30 and top 40.
    dialog.move(30, 40);
  });
  EXPECT_EQ(settings.players[0].upKey, 87);
  EXPECT_EQ(settings.ggStartKey, 13);
  EXPECT_EQ(settings.jggStartMask, 2048);
  EXPECT_EQ(settings.players[0].j2Mask, 3);
  EXPECT_EQ(settings.players[1].button2Key, 32);
  EXPECT_EQ(settings.players[1].downKey, 0);
  EXPECT_TRUE(settings.players[1].useGamepad);
  EXPECT_EQ(settings.players[1].whichGamepad, 0);
  EXPECT_EQ(settings.players[1].j1Mask, 16);
  // Binding Return to Start does not change the pause key.
  EXPECT_EQ(settings.pauseKey, 13);
  EXPECT_EQ(readSetting(position.store, "configkeys", "top", ""), "40");
  EXPECT_EQ(readSetting(position.store, "configkeys", "left", ""), "30");

  // The saved position is not where the dialog opens next time.
  QPoint reopenedAt;
  useAndClose(showInputConfigDialog(&parent.window, settings, position.store),
              [&reopenedAt](QDialog& dialog) { reopenedAt = dialog.pos(); });
  EXPECT_NE(reopenedAt, QPoint(30, 40));
  EXPECT_EQ(settings.players[1].j1Mask, 16);  // closing unchanged keeps everything
}

TEST(InputConfigDialog, DefaultsRefillEveryPage) {
  PositionStore position;
  BrannockSettings settings;
  settings.players[0].upKey = 1;
  settings.players[1].leftKey = 2;
  settings.players[1].useGamepad = true;
  settings.players[1].j2Mask = 64;
  settings.ggStartKey = 3;
  settings.jggStartMask = 1;
  useAndClose(showInputConfigDialog(nullptr, settings, position.store), [](QDialog& dialog) {
    auto* tabs = dialog.findChild<QTabWidget*>();
    // Only the buttons on the second page are clicked, yet the checks below find both players and
    // the Start bindings reset.
    for (QPushButton* button : tabs->widget(1)->findChildren<QPushButton*>()) {
      if (button->text() == "defaults") button->click();
    }
  });
  const BrannockSettings defaults;
  for (int player = 0; player < 2; ++player) {
    const BrannockPlayerSettings& p = settings.players[player];
    const BrannockPlayerSettings& d = defaults.players[player];
    EXPECT_EQ(p.upKey, d.upKey);
    EXPECT_EQ(p.leftKey, d.leftKey);
    EXPECT_EQ(p.useGamepad, d.useGamepad);
    EXPECT_EQ(p.whichGamepad, d.whichGamepad);
    EXPECT_EQ(p.j2Mask, d.j2Mask);
  }
  EXPECT_EQ(settings.ggStartKey, 67);
  EXPECT_EQ(settings.jggStartMask, 4);
}

}  // namespace
