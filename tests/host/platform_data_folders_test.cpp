/*
 * Tests where the program keeps its working folders. settleProgramFolders tries the program's own
 * folder first. It moves the data to the per-user folder under XDG_DATA_HOME, or HOME/.local/share
 * when that is unset or relative, if the program folder is read-only, blocked by a file, or an
 * installed bin folder. shipped stays wherever the program's own files are. Each test builds a
 * throwaway tree in a QTemporaryDir and points environment variables into it through
 * ScopedEnvironment. folderFailureMessage turns the folder that could not be made into a message
 * naming it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "host/platform/data_folders.h"
#include "host/platform/program_folder.h"
#include "scoped_environment.h"

namespace {

// A failed ASSERT here returns only from this helper, not from the calling test; the test still
// reports the failure.
void touch(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// A file standing where a working folder belongs counts as missing, since isDir is false for it.
bool allWorkingFoldersUnder(const QString& base) {
  for (const QString& name : workingFolderNames())
    if (!QFileInfo(base + '/' + name).isDir()) return false;
  return true;
}

// The program and application names are fixed, so every test settles the same layout: data/Morvell
// for the per-user case.
ProgramFolders settleMorvell(const QString& programFolder) {
  return settleProgramFolders(programFolder, "morvell", "Morvell", workingFolderNames());
}

struct Layout {
  QTemporaryDir dir;
  QString path(const char* relative) const { return dir.path() + '/' + relative; }
};

TEST(DataFolders, UserDataFolderFollowsXdgDataHome) {
  Layout layout;
  // HOME points into the temporary tree, so the fallback path (home/.local/share/Morvell) lands
  // there and not in the real home folder.
  ScopedEnvironment home("HOME", layout.path("home").toUtf8());
  struct Case {
    QByteArray xdgDataHome;
    QString expected;
  };
  const Case cases[] = {
      {layout.path("data").toUtf8(), layout.path("data/Morvell")},
      {layout.path("data/").toUtf8(), layout.path("data/Morvell")},
      {"", layout.path("home/.local/share/Morvell")},
      {"relative/data", layout.path("home/.local/share/Morvell")},  // only absolute paths count
  };
  for (const Case& c : cases) {
    // A new ScopedEnvironment is made on each pass, so each case sees only its own XDG_DATA_HOME;
    // the trailing-slash case must still give a single slash before Morvell.
    ScopedEnvironment xdg("XDG_DATA_HOME", c.xdgDataHome);
    EXPECT_EQ(userDataFolder("Morvell"), c.expected) << c.xdgDataHome.toStdString();
  }
}

TEST(DataFolders, WritableProgramFolderKeepsEverything) {
  Layout layout;
  ScopedEnvironment xdg("XDG_DATA_HOME", layout.path("data").toUtf8());
  QDir().mkpath(layout.path("portable"));
  const ProgramFolders folders = settleMorvell(layout.path("portable"));
  EXPECT_FALSE(folders.perUser);
  EXPECT_EQ(folders.data, layout.path("portable"));
  EXPECT_EQ(folders.shipped, layout.path("portable"));
  EXPECT_TRUE(allWorkingFoldersUnder(layout.path("portable")));
  // When the portable folder serves, nothing is created under the per-user location at all.
  EXPECT_FALSE(QFileInfo::exists(layout.path("data")));
  EXPECT_TRUE(folderFailureMessage(folders).isEmpty());
}

TEST(DataFolders, ProgramFolderThatCannotHoldThemSendsThemToTheUser) {
  Layout layout;
  ScopedEnvironment xdg("XDG_DATA_HOME", layout.path("data").toUtf8());
  QDir().mkpath(layout.path("program"));
  touch(layout.path("program/folders"));  // a file where the working folders belong
  const ProgramFolders folders = settleMorvell(layout.path("program"));
  EXPECT_TRUE(folders.perUser);
  EXPECT_EQ(folders.data, layout.path("data/Morvell"));
  EXPECT_EQ(folders.shipped, layout.path("program"));
  EXPECT_TRUE(allWorkingFoldersUnder(layout.path("data/Morvell")));
  EXPECT_TRUE(folderFailureMessage(folders).isEmpty());  // the user's folder served
}

TEST(DataFolders, ReadOnlyProgramFolderSendsThemToTheUser) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into a read-only folder";
  Layout layout;
  ScopedEnvironment xdg("XDG_DATA_HOME", layout.path("data").toUtf8());
  QDir().mkpath(layout.path("program"));
  // Owner read and execute only, so making the working folders inside fails and settling falls
  // back to the user.
  QFile::setPermissions(layout.path("program"), QFile::ReadOwner | QFile::ExeOwner);
  const ProgramFolders folders = settleMorvell(layout.path("program"));
  // Write permission is given back before any expectation, so QTemporaryDir can remove the folder
  // even if a check fails.
  QFile::setPermissions(layout.path("program"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_TRUE(folders.perUser);
  EXPECT_TRUE(allWorkingFoldersUnder(layout.path("data/Morvell")));
}

TEST(DataFolders, InstalledProgramUsesItsShareFolderAndTheUsersFolder) {
  Layout layout;
  ScopedEnvironment xdg("XDG_DATA_HOME", layout.path("data").toUtf8());
  QDir().mkpath(layout.path("usr/bin"));
  QDir().mkpath(layout.path("usr/share/morvell"));
  // Installed means the bin folder has a sibling share/<program name> folder; another program's
  // name, or a folder other than bin, does not match.
  EXPECT_TRUE(isInstalledProgram(layout.path("usr/bin"), "morvell"));
  EXPECT_FALSE(isInstalledProgram(layout.path("usr/bin"), "halberd"));
  EXPECT_FALSE(isInstalledProgram(layout.path("usr/share"), "morvell"));
  EXPECT_EQ(shippedFolder(layout.path("usr/bin"), "morvell"), layout.path("usr/share/morvell"));
  EXPECT_EQ(shippedFolder(layout.path("usr/bin"), "halberd"), layout.path("usr/bin"));

  // Even where the bin folder is writable (root, or an install under the home folder).
  const ProgramFolders folders = settleMorvell(layout.path("usr/bin"));
  EXPECT_TRUE(folders.perUser);
  EXPECT_EQ(folders.shipped, layout.path("usr/share/morvell"));
  EXPECT_EQ(folders.data, layout.path("data/Morvell"));
  EXPECT_TRUE(allWorkingFoldersUnder(layout.path("data/Morvell")));
  // Even with bin writable, no working folder is made beside the executable.
  EXPECT_FALSE(QFileInfo::exists(layout.path("usr/bin/folders")));

  // A second start finds them all and reports nothing.
  const ProgramFolders again = settleMorvell(layout.path("usr/bin"));
  EXPECT_TRUE(again.failedFolder.isEmpty());
}

TEST(DataFolders, AFolderThatCannotBeCreatedIsNamedOnce) {
  Layout layout;
  QDir().mkpath(layout.path("usr/bin"));
  QDir().mkpath(layout.path("usr/share/morvell"));
  // portable/folders already exists, so the portable copy is chosen; its rewinds entry is then
  // made a file so that one sub-folder cannot be created.
  QDir().mkpath(layout.path("portable/folders"));
  touch(layout.path("blocked"));
  touch(layout.path("portable/folders/rewinds"));

  struct Case {
    const char* what;
    QString programFolder;
    QString expectedFailure;
  };
  const Case cases[] = {
      {"per-user folder blocked by a file", layout.path("usr/bin"), layout.path("blocked")},
      {"one working folder blocked", layout.path("portable"),
       layout.path("portable/folders/rewinds")},
  };
  // XDG_DATA_HOME names a file, so the per-user folder cannot be made; the reported failure is
  // that file's own path, not the Morvell folder below it.
  ScopedEnvironment xdg("XDG_DATA_HOME", layout.path("blocked").toUtf8());
  for (const Case& c : cases) {
    const ProgramFolders folders = settleMorvell(c.programFolder);
    EXPECT_EQ(folders.failedFolder, c.expectedFailure) << c.what;
    const QString message = folderFailureMessage(folders);
    EXPECT_TRUE(message.contains(c.expectedFailure)) << message.toStdString();
    EXPECT_TRUE(message.contains("a file of that name is in the way")) << message.toStdString();
  }
  // The blocked sub-folder does not move the portable copy's files elsewhere.
  EXPECT_TRUE(QFileInfo(layout.path("portable/folders/save states")).isDir());
}

}  // namespace
