#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "host/platform/shell_open.h"
#include "scoped_environment.h"

namespace {

// What openDocument reports for a stand-in xdg-open: nothing when it opens (or is still busy
// with the program it started once the opening time has passed), the reason when it fails.
TEST(PlatformShellOpen, ReportsOnlyWhatXdgOpenCouldNotOpen) {
  struct Case {
    const char* script;
    const char* reason;  // null: nothing reported
    int openingTimeMs;
  };
  const Case cases[] = {
      {"exit 0", nullptr, 10000},
      {"exit 2", "xdg-open could not find it", 10000},
      {"exit 4", "the program chosen for it could not open it", 10000},
      {"exit 9", "xdg-open ended with status 9", 10000},
      // The program it started ran on until after the opening time.
      {"/bin/sleep 1; exit 4", nullptr, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    QTemporaryDir dir;
    QFile script(dir.path() + "/xdg-open");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QByteArray("#!/bin/sh\n") + c.script + "\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ScopedEnvironment path("PATH", dir.path().toUtf8());
    QObject owner;
    std::optional<QString> told;
    openDocument(
        "https://example.org/", &owner, [&](const QString& reason) { told = reason; }, 300);
    QTest::qWait(1500);
    if (c.reason) {
      ASSERT_TRUE(told.has_value());
      EXPECT_EQ(*told, c.reason);
    } else {
      EXPECT_FALSE(told.has_value()) << told->toStdString();
    }
  }
}

}  // namespace
