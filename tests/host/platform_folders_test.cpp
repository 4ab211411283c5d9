/*
 * Tests the program-folder helpers. programFolder is the running executable's folder. programPath
 * maps a Windows-style relative path under a base folder. createWorkingFolders makes whichever
 * working folders are missing. The existence and deletion helpers treat files and folders apart.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "host/platform/program_folder.h"

namespace {

void touch(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

TEST(ProgramFolder, IsTheExecutablesFolder) {
  // /proc/self/exe is a link to the running executable, so its target's folder is the one
  // expected.
  QString expected = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath();
  EXPECT_EQ(programFolder(), expected);
  // Canonical paths resolve links, so a build folder reached through a symlink still matches
  // MORVELL_BIN_DIR.
  EXPECT_EQ(QFileInfo(programFolder()).canonicalFilePath(),
            QFileInfo(MORVELL_BIN_DIR).canonicalFilePath());
}

TEST(ProgramFolder, WorkingFolderPaths) {
  struct Case {
    const char* windows;
    const char* linux;
  };
  // Backslashes become slashes and a leading one is dropped, while a trailing one is kept; the
  // base gives the same result with or without its own trailing slash.
  const Case cases[] = {{"\\folders\\save states\\", "/opt/m/folders/save states/"},
                        {"\\folders\\temporary\\", "/opt/m/folders/temporary/"},
                        {"folders\\rewinds", "/opt/m/folders/rewinds"},
                        {"\\changelog.txt", "/opt/m/changelog.txt"},
                        {"", "/opt/m/"}};
  for (const Case& c : cases) {
    EXPECT_EQ(programPath("/opt/m", c.windows), c.linux) << c.windows;
    EXPECT_EQ(programPath("/opt/m/", c.windows), c.linux) << c.windows;
  }
}

TEST(ProgramFolder, CreatesOnlyTheMissingWorkingFolders) {
  QTemporaryDir base;
  ASSERT_TRUE(createWorkingFolders(base.path()));
  for (const QString& name : workingFolderNames())
    EXPECT_TRUE(folderExists(base.filePath(name))) << name.toStdString();
  // "folders" comes first since the other working folders, such as folders/rewinds, sit inside it.
  EXPECT_EQ(workingFolderNames().size(), 8);
  EXPECT_EQ(workingFolderNames().first(), "folders");

  // A save state is placed in an existing folder to show that a second run keeps existing contents
  // while recreating the removed rewinds folder.
  touch(base.filePath("folders/save states/Game.vs0"));
  ASSERT_TRUE(QDir(base.filePath("folders/rewinds")).removeRecursively());
  ASSERT_TRUE(createWorkingFolders(base.path()));
  EXPECT_TRUE(folderExists(base.filePath("folders/rewinds")));
  EXPECT_TRUE(fileExists(base.filePath("folders/save states/Game.vs0")));
}

TEST(ProgramFolder, AFolderThatCannotBeMadeIsReported) {
  QTemporaryDir base;
  touch(base.filePath("folders"));  // a file where the parent folder belongs
  EXPECT_FALSE(createWorkingFolders(base.path()));
}

TEST(ProgramFolder, ExistenceTests) {
  QTemporaryDir base;
  touch(base.filePath("game.sms"));
  // An empty path is never an existing file.
  EXPECT_FALSE(fileExists(""));
  EXPECT_FALSE(fileExists(base.filePath("missing.sms")));
  EXPECT_TRUE(fileExists(base.filePath("game.sms")));
  EXPECT_TRUE(folderExists(base.path()));
  // A trailing slash on a folder path still counts as the folder.
  EXPECT_TRUE(folderExists(base.path() + "/"));
  EXPECT_FALSE(folderExists(base.filePath("game.sms")));
  EXPECT_FALSE(folderExists(base.filePath("missing")));
  EXPECT_FALSE(folderExists(""));
}

TEST(ProgramFolder, DeletingFilesLeavesFoldersAlone) {
  QTemporaryDir base;
  QString temporary = base.filePath("temporary");
  QDir().mkpath(temporary + "/sub");
  touch(temporary + "/game.sms");
  touch(temporary + "/.hidden");
  touch(temporary + "/no extension");
  touch(temporary + "/sub/inner.gg");
  QString outside = base.filePath("keep.txt");
  touch(outside);
  // A link inside the folder points at a file outside it; deleting the link must not delete its
  // target.
  ASSERT_TRUE(QFile::link(outside, temporary + "/link"));

  // Four entries go: game.sms, .hidden, the extensionless file and the link. The sub folder and
  // the file inside it are left alone.
  EXPECT_EQ(deleteFilesInFolder(temporary), 4);
  EXPECT_TRUE(QDir(temporary).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
  EXPECT_TRUE(fileExists(temporary + "/sub/inner.gg"));
  EXPECT_TRUE(fileExists(outside));
  EXPECT_EQ(deleteFilesInFolder(temporary), 0);
  // A folder that does not exist deletes nothing and reports 0 rather than an error.
  EXPECT_EQ(deleteFilesInFolder(base.filePath("missing")), 0);
}

}  // namespace
