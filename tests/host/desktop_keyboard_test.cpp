#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTest>

#include "desktop_test_support.h"
#include "editions/morvell/about_dialog.h"
#include "editions/morvell/key_commands.h"

namespace {

void sendKey(QWidget* target, QEvent::Type type, int key) {
  QKeyEvent event(type, key, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

// A shown, active main window whose picture area has the keyboard.
void showActive(DesktopApp& app) {
  app.window->show();
  QApplication::setActiveWindow(app.window.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(app.window.get()));
  app.window->picScreen()->setFocus();
}

TEST(DesktopKeyboard, KeyUpRunsACommandOnlyAfterItsKeyDownReachedThePicture) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  Machine& m = *rig.machine;
  showActive(app);
  QWidget* picture = app.window->picScreen();

  // Esc pressed in a dialog (which it closed), released over the game: no full screen.
  sendKey(picture, QEvent::KeyRelease, Qt::Key_Escape);
  EXPECT_FALSE(app.fullScreenActive);
  sendKey(picture, QEvent::KeyRelease, Qt::Key_F9);
  EXPECT_TRUE(m.layers.backgroundLayerEnabled);

  // The same keys pressed and released over the game act.
  QTest::keyClick(picture, Qt::Key_F9);
  EXPECT_FALSE(m.layers.backgroundLayerEnabled);
  QTest::keyClick(picture, Qt::Key_Escape);
  EXPECT_TRUE(app.fullScreenActive);
  QWidget* full = app.fullScreen->picScreen();
  sendKey(full, QEvent::KeyRelease, Qt::Key_Escape);
  EXPECT_TRUE(app.fullScreenActive);
  QTest::keyClick(full, Qt::Key_Escape);
  EXPECT_FALSE(app.fullScreenActive);

  // A key-up without its key-down still lets go of the pad it is bound to.
  onKeyDown(app, 39, 0);  // Right, player 1
  EXPECT_EQ(m.controllers.portDcValue & 0x08, 0);
  sendKey(picture, QEvent::KeyRelease, Qt::Key_Right);
  EXPECT_EQ(m.controllers.portDcValue & 0x08, 0x08);
}

TEST(DesktopKeyboard, KeyDownsBeforeADialogOpenedNoLongerCount) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  Machine& m = *rig.machine;
  showActive(app);
  QWidget* picture = app.window->picScreen();
  sendKey(picture, QEvent::KeyPress, Qt::Key_Escape);
  // A pad key held while a menu or dialog takes the keyboard: its key-up goes there.
  sendKey(picture, QEvent::KeyPress, Qt::Key_Right);
  EXPECT_EQ(m.controllers.portDcValue & 0x08, 0);
  {
    QDialog dialog(app.window.get());
    dialog.show();
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(m.controllers.portDcValue & 0x08, 0x08);
  sendKey(picture, QEvent::KeyRelease, Qt::Key_Escape);
  EXPECT_FALSE(app.fullScreenActive);
}

TEST(DesktopKeyboard, ClosedMenusAndDialogsGiveTheKeyboardBackToThePicture) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  showActive(app);
  QWidget* picture = app.window->picScreen();

  // Esc in a menu opened from the menu bar leaves the bar in keyboard mode, holding the keys.
  QMenu* game = morvell(app).menus.mainMenus[0];
  app.window->menuBar()->setActiveAction(game->menuAction());
  ASSERT_TRUE(QTest::qWaitFor([&] { return game->isVisible(); }, 2000));
  QTest::keyClick(game, Qt::Key_Escape);
  EXPECT_FALSE(game->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return picture->hasFocus(); }, 2000));
  EXPECT_FALSE(app.window->menuBar()->hasFocus());

  auto about = [&] { return morvell(app).about.get(); };
  morvell(app).menus.about->trigger();
  ASSERT_NE(about(), nullptr);
  QApplication::setActiveWindow(about());
  about()->setFocus();
  EXPECT_FALSE(picture->hasFocus());
  about()->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return picture->hasFocus(); }, 2000));
  EXPECT_EQ(QApplication::activeWindow(), app.window.get());

  // In full screen the keyboard goes back to the full-screen picture.
  toggleFullScreen(app);
  QDialog dialog(app.fullScreen.get());
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  dialog.setFocus();
  dialog.hide();
  EXPECT_TRUE(QTest::qWaitFor([&] { return app.fullScreen->picScreen()->hasFocus(); }, 2000));
  toggleFullScreen(app);
}

}  // namespace
