#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "fake_screen_saver.h"
#include "host/platform/idle_inhibit.h"

namespace {

// The application name and reason are sent with each inhibit request; the service name picks which
// bus name is called.
IdleInhibit inhibitFor(const QString& service) {
  IdleInhibit inhibit;
  inhibit.service = service;
  inhibit.applicationName = "Morvell";
  inhibit.reason = "A game is running";
  return inhibit;
}

TEST(IdleInhibit, HeldWhileWantedAndReleasedAfter) {
  FakeScreenSaver fake(fakeScreenSaverName());
  if (!fake.registered) GTEST_SKIP() << "no session bus";
  IdleInhibit inhibit = inhibitFor(fake.service);

  setIdleInhibited(inhibit, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return inhibit.held; }, 5000));
  EXPECT_EQ(fake.active, QList<uint32_t>{7});
  setIdleInhibited(inhibit, true);  // already held: no second request
  setIdleInhibited(inhibit, false);
  // held clears at once on release, while the service drops the cookie only later, so that is
  // waited for separately.
  EXPECT_FALSE(inhibit.held);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake.active.isEmpty(); }, 5000));

  setIdleInhibited(inhibit, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return inhibit.held; }, 5000));
  // A different active cookie and a count of two inhibit calls show that the second hold was a
  // fresh request.
  EXPECT_EQ(fake.active, QList<uint32_t>{8});
  EXPECT_EQ(fake.inhibits, 2);
  setIdleInhibited(inhibit, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake.active.isEmpty(); }, 5000));
}

TEST(IdleInhibit, ReleasedWhileTheAnswerWasOnItsWay) {
  FakeScreenSaver fake(fakeScreenSaverName());
  if (!fake.registered) GTEST_SKIP() << "no session bus";
  IdleInhibit inhibit = inhibitFor(fake.service);

  // Pause and resume faster than the service answers: one request, settled by its answer.
  setIdleInhibited(inhibit, true);
  setIdleInhibited(inhibit, false);
  setIdleInhibited(inhibit, true);
  setIdleInhibited(inhibit, false);
  // Wait first for the one outstanding answer; only once it has arrived can the release it owes be
  // sent.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !inhibit.requestPending; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake.active.isEmpty() && fake.inhibits == 1; }, 5000));
  EXPECT_FALSE(inhibit.held);
}

TEST(IdleInhibit, NoServiceMeansQuietlyNothing) {
  // No process owns this bus name, so the call fails and the record is marked unavailable.
  IdleInhibit inhibit = inhibitFor("org.morvell.test.NobodyHere");
  setIdleInhibited(inhibit, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return inhibit.unavailable; }, 5000));
  EXPECT_FALSE(inhibit.held);
  EXPECT_FALSE(inhibit.requestPending);
  // Later changes make no further calls.
  setIdleInhibited(inhibit, false);
  setIdleInhibited(inhibit, true);
  // Once unavailable, neither releasing nor holding again starts a new request.
  EXPECT_FALSE(inhibit.requestPending);
}

TEST(IdleInhibit, RecordGoneBeforeTheAnswerIsNoHarm) {
  FakeScreenSaver fake(fakeScreenSaverName());
  if (!fake.registered) GTEST_SKIP() << "no session bus";
  {
    IdleInhibit inhibit = inhibitFor(fake.service);
    setIdleInhibited(inhibit, true);
  }
  // The record was destroyed with its request in flight; the answer must arrive without touching
  // it, and exactly one inhibit call was made.
  QTest::qWait(200);  // the answer arrives with nobody to take it
  EXPECT_EQ(fake.inhibits, 1);
}

}  // namespace
