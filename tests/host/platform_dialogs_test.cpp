/*
 * Tests the dialog layer through its two implementations. scriptedDialogs answers from the queues
 * in ScriptedDialogs and records every request. qtDialogs shows real Qt dialogs, which
 * whenModalShows drives from a timer. qtFileFilter turns Windows-style "description|patterns"
 * filter strings into Qt's form.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "host/platform/dialogs.h"

namespace {

// Pairs are split on '|'. Each lower-case extension gets an upper-case twin, *.* becomes *, and an
// empty description becomes "Files". A description with no pattern after it is dropped.
TEST(Dialogs, WindowsFiltersBecomeQtFilters) {
  struct Case {
    const char* windows;
    const char* qt;
  };
  const Case cases[] = {
      {"Supported files (*.gg;*.sms;*.zip)|*.gg;*.sms;*.zip",
       "Supported files (*.gg *.GG *.sms *.SMS *.zip *.ZIP)"},
      {"Cheat lists|*.par|All files (*.*)|*.*", "Cheat lists (*.par *.PAR);;All files (*)"},
      {"Bitmaps|*.BMP", "Bitmaps (*.BMP)"},
      {"|*.txt", "Files (*.txt *.TXT)"},
      {"Nothing to match|", ""},
      {"Odd one out|*.a|Trailing", "Odd one out (*.a *.A)"},
      {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(qtFileFilter(c.windows), c.qt) << c.windows;
}

TEST(Dialogs, ScriptedAnswersComeInOrderAndRequestsAreRecorded) {
  ScriptedDialogs script;
  // Each queue is consumed front first, so the first message call gets No and the second Yes.
  script.fileAnswers = {"/roms/Puzzle.sms"};
  script.messageAnswers = {MessageResult::No, MessageResult::Yes};
  script.inputAnswers = {"secret"};
  Dialogs dialogs = scriptedDialogs(script);

  EXPECT_EQ(dialogs.openFile(nullptr, "Load Game", "Supported files|*.sms", ""),
            "/roms/Puzzle.sms");
  EXPECT_EQ(dialogs.message(nullptr, "Overwrite x?", "Morvell", MessageIcon::Question,
                            MessageButtons::YesNoCancel),
            MessageResult::No);
  EXPECT_EQ(dialogs.message(nullptr, "Again?", "Morvell", MessageIcon::None, MessageButtons::YesNo),
            MessageResult::Yes);
  EXPECT_EQ(dialogs.input(nullptr, "Please Enter The Password!", "Morvell", "x"), "secret");

  // Four requests were made, the second message included, so the input request sits at index 3.
  ASSERT_EQ(script.asked.size(), 4u);
  EXPECT_EQ(script.asked[0].kind, DialogKind::OpenFile);
  EXPECT_EQ(script.asked[0].title, "Load Game");
  EXPECT_EQ(script.asked[0].filter, "Supported files|*.sms");
  EXPECT_EQ(script.asked[1].kind, DialogKind::Message);
  EXPECT_EQ(script.asked[1].text, "Overwrite x?");
  EXPECT_EQ(script.asked[1].icon, MessageIcon::Question);
  EXPECT_EQ(script.asked[1].buttons, MessageButtons::YesNoCancel);
  EXPECT_EQ(script.asked[3].kind, DialogKind::Input);
  EXPECT_EQ(script.asked[3].text, "Please Enter The Password!");
  EXPECT_EQ(script.asked[3].defaultText, "x");
  // Every scripted answer was used up by the calls above.
  EXPECT_TRUE(script.fileAnswers.empty() && script.messageAnswers.empty() &&
              script.inputAnswers.empty());
}

// With empty queues, file and input requests give empty text. A message gives Ok for an Ok-only
// box and otherwise Cancel, or No when there is no Cancel button.
TEST(Dialogs, AnUnscriptedDialogAnswersAsACancel) {
  ScriptedDialogs script;
  Dialogs dialogs = scriptedDialogs(script);
  EXPECT_EQ(dialogs.openFile(nullptr, "Load Game", "", ""), "");
  EXPECT_EQ(dialogs.input(nullptr, "Prompt", "Morvell", "default"), "");
  struct Case {
    MessageButtons buttons;
    MessageResult expected;
  };
  const Case cases[] = {{MessageButtons::Ok, MessageResult::Ok},
                        {MessageButtons::OkCancel, MessageResult::Cancel},
                        {MessageButtons::YesNo, MessageResult::No},
                        {MessageButtons::YesNoCancel, MessageResult::Cancel}};
  for (const Case& c : cases)
    EXPECT_EQ(dialogs.message(nullptr, "t", "Morvell", MessageIcon::None, c.buttons), c.expected);
  // Two file and input requests plus four messages make six; unanswered requests are still
  // recorded.
  EXPECT_EQ(script.asked.size(), 6u);
}

// Runs act on the modal dialog once it is up. If none appears, every top-level window is
// closed so a broken test fails instead of hanging.
void whenModalShows(std::function<void(QWidget*)> act) {
  // The counter is shared so it persists across timer ticks inside the copied lambda; 200 ticks of
  // 10 ms give about two seconds before giving up.
  auto tries = std::make_shared<int>(0);
  auto timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // The timer is stopped before acting, so a later tick cannot act on the same dialog again
      // while it closes.
      timer->stop();
      timer->deleteLater();
      act(modal);
    } else if (++*tries > 200) {
      timer->stop();
      timer->deleteLater();
      // Closing the windows ends the modal loop, so the blocked dialog call returns and the test
      // fails on its checks instead of hanging.
      for (QWidget* widget : QApplication::topLevelWidgets()) widget->close();
    }
  });
  timer->start(10);
}

TEST(Dialogs, QtMessageBoxButtonsMapToResults) {
  Dialogs dialogs = qtDialogs();
  struct Case {
    MessageButtons buttons;
    QMessageBox::StandardButton pressed;
    MessageResult expected;
  };
  const Case cases[] = {{MessageButtons::YesNoCancel, QMessageBox::Yes, MessageResult::Yes},
                        {MessageButtons::YesNoCancel, QMessageBox::No, MessageResult::No},
                        {MessageButtons::YesNoCancel, QMessageBox::Cancel, MessageResult::Cancel},
                        {MessageButtons::Ok, QMessageBox::Ok, MessageResult::Ok}};
  for (const Case& c : cases) {
    QString seenText, seenTitle;
    // The timer must be armed before message() is called, because message blocks in the dialog's
    // modal loop; the timer fires from inside that loop.
    whenModalShows([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      // A failed ASSERT here returns only from the lambda; the box is then never clicked, and the
      // timeout path closes it.
      ASSERT_NE(box, nullptr);
      seenText = box->text();
      seenTitle = box->windowTitle();
      // button() returns null for a button the box does not have, so each pressed button must
      // belong to the case's button set.
      box->button(c.pressed)->click();
    });
    EXPECT_EQ(dialogs.message(nullptr, "Overwrite game.sms?", "Morvell", MessageIcon::Question,
                              c.buttons),
              c.expected);
    EXPECT_EQ(seenText, "Overwrite game.sms?");
    EXPECT_EQ(seenTitle, "Morvell");
  }
}

TEST(Dialogs, QtMessageBoxesSitOnTheWindowInUse) {
  Dialogs dialogs = qtDialogs();
  QWidget main;
  main.setGeometry(300, 200, 800, 600);
  main.show();
  QWidget fullScreen;
  fullScreen.setGeometry(0, 0, 1280, 1024);

  auto boxCentre = [&](QWidget* parent) {
    QPoint centre;
    whenModalShows([&](QWidget* modal) {
      centre = modal->frameGeometry().center();
      qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    dialogs.message(parent, "tmp could not be loaded.", "Morvell", MessageIcon::Exclamation,
                    MessageButtons::Ok);
    return centre;
  };
  const QPoint onMain = boxCentre(&main);
  // The box centre must lie within 2 pixels (Manhattan distance) of the parent's frame centre.
  EXPECT_LE((onMain - main.frameGeometry().center()).manhattanLength(), 2);

  // The main window hidden behind full screen: the box sits on the full-screen window.
  main.hide();
  fullScreen.show();
  QApplication::setActiveWindow(&fullScreen);
  // The hidden main window is still passed as parent, yet the box must centre on the active
  // full-screen window.
  const QPoint onFullScreen = boxCentre(&main);
  EXPECT_LE((onFullScreen - fullScreen.frameGeometry().center()).manhattanLength(), 2);
}

TEST(Dialogs, QtInputBoxGivesTheTextOrEmptyOnCancel) {
  Dialogs dialogs = qtDialogs();
  whenModalShows([](QWidget* modal) {
    auto* box = qobject_cast<QInputDialog*>(modal);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->labelText(), "Please Enter The Password!");
    // The typed text is set and then accepted, as a user would do before pressing OK.
    box->setTextValue("s3cret");
    box->accept();
  });
  EXPECT_EQ(dialogs.input(nullptr, "Please Enter The Password!", "Morvell", ""), "s3cret");

  whenModalShows([](QWidget* modal) {
    auto* box = qobject_cast<QInputDialog*>(modal);
    ASSERT_NE(box, nullptr);
    // The default text is shown pre-filled, yet a reject still gives empty text rather than that
    // default.
    EXPECT_EQ(box->textValue(), "typed before");
    box->reject();
  });
  EXPECT_EQ(dialogs.input(nullptr, "Prompt", "Morvell", "typed before"), "");
}

}  // namespace
