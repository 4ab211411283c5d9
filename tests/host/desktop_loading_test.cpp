/*
 * Tests loading games into the desktop app from files the test writes into the rig's temporary
 * folder. Each test loads a file with playGame, then checks the messages the rig's script
 * recorded, the window title and the machine's memory. playGame calls the callback on each pass
 * with the pass number and stops once it returns false; a result of 0 is what the tests expect
 * when no game starts. Archive tests build real zip files by running the zip program, and skip
 * when it is not on the path. damageEntry then corrupts stored bytes to reach the error paths.
 */
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "desktop_test_support.h"

namespace {

// Creates or truncates the file and writes content; an empty QByteArray gives the zero-length game
// the first test needs.
void writeFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(content);
}

// True when an executable named zip is on the search path; makeArchive runs it as a separate
// process.
bool haveZip() { return !QStandardPaths::findExecutable("zip").isEmpty(); }

// The demo runs first, so there is a loaded image and bank view to compare against. The empty file
// must then be refused with one message naming the file and the reason, and the earlier state must
// stay as it was.
TEST(DesktopLoading, AnEmptyGameIsRefusedByNameAndTheMachineKeepsItsState) {
  DesktopRig rig;
  DesktopApp& app = *rig.app;
  playGame(app, cartridgePath("demo.sms"), [](int pass) { return pass < 3; });
  // Copies are taken before the failed load so the last two checks can compare against them.
  const std::vector<uint8_t> image = rig.machine->memory.romImage;
  const auto shownBanks = rig.machine->memory.slotView;
  const QString empty = rig.dir.path() + "/Empty.sms";
  writeFile(empty, {});
  const int passes = playGame(app, empty, [](int) { return false; });
  EXPECT_EQ(passes, 0);
  ASSERT_EQ(rig.script.asked.size(), 1u);
  EXPECT_EQ(rig.script.asked[0].title, "Morvell");
  EXPECT_TRUE(rig.script.asked[0].text.contains("Empty.sms"))
      << rig.script.asked[0].text.toStdString();
  EXPECT_TRUE(rig.script.asked[0].text.contains("empty"));
  EXPECT_EQ(app.window->windowTitle(), "Morvell 3.2.1");
  EXPECT_FALSE(app.machine.running);
  EXPECT_EQ(rig.machine->memory.romImage, image);
  EXPECT_EQ(rig.machine->memory.slotView, shownBanks);
}

TEST(DesktopLoading, AFileTheSystemHidesIsReportedWithItsReason) {
  // Links that loop stand for any lookup the system refuses: a folder on the way that cannot
  // be passed (as one without search permission, which root passes anyway) or the file
  // itself.
  DesktopRig rig;
  const QString folder = rig.dir.path() + "/Loop";
  const QString file = rig.dir.path() + "/Loop.sms";
  // A link pointing at itself makes every lookup through it fail with too many levels of symbolic
  // links. One loop sits as a folder on the path and the other as the game file itself.
  ASSERT_TRUE(QFile::link(folder, folder));
  ASSERT_TRUE(QFile::link(file, file));
  for (const QString& path : {folder + "/Game.sms", file}) {
    // Cleared on each path so each case sees exactly its own message.
    rig.script.asked.clear();
    EXPECT_EQ(playGame(*rig.app, path, [](int) { return false; }), 0);
    ASSERT_EQ(rig.script.asked.size(), 1u);
    EXPECT_EQ(rig.script.asked[0].text, QFileInfo(path).fileName() +
                                            " could not be loaded: too many levels of "
                                            "symbolic links.");
  }
}

// Builds an archive of the given files (name, content) in the rig's folder.
QString makeArchive(DesktopRig& rig, const QString& archiveName,
                    const std::vector<std::pair<QString, QByteArray>>& files) {
  // The source folder is wiped and remade on each call, so files from an earlier archive are not
  // added to this one.
  const QString work = rig.dir.path() + "/zip-source";
  QDir(work).removeRecursively();
  QDir().mkpath(work);
  // -q keeps zip quiet and -0 stores entries uncompressed, so each file's content appears byte for
  // byte in the archive where damageEntry can search for it.
  QStringList arguments{"-q", "-0", rig.dir.path() + "/" + archiveName};
  for (const auto& [name, content] : files) {
    writeFile(work + "/" + name, content);
    // Names are given relative to the working folder, so entries carry no folder path.
    arguments << name;
  }
  QProcess zip;
  zip.setWorkingDirectory(work);
  zip.start("zip", arguments);
  zip.waitForFinished();
  return rig.dir.path() + "/" + archiveName;
}

// Flips one byte inside the stored content that starts with `marker`.
void damageEntry(const QString& archive, const QByteArray& marker) {
  QFile file(archive);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  // indexOf gives -1 when the marker is absent, so the check below also requires that it was
  // found.
  const qsizetype at = bytes.indexOf(marker);
  ASSERT_GT(at, 0);
  // XOR with 0x55 always changes the byte at the marker's middle. For example, a 200-byte marker
  // has its byte 100 flipped.
  bytes[at + marker.size() / 2] = char(bytes[at + marker.size() / 2] ^ 0x55);
  // The buffer is written back from the start at its old length, so nothing else in the archive
  // moves.
  file.seek(0);
  file.write(bytes);
}

QByteArray demoBytes() {
  QFile file(cartridgePath("demo.sms"));
  // Gives an empty array when the demo cartridge cannot be opened.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The entry's name differs from the archive's only in case. The callback records the machine type
// and the title while the game runs.
TEST(DesktopLoading, TheGameInAnArchiveIsFoundWhateverTheCaseOfItsName) {
  if (!haveZip()) GTEST_SKIP() << "zip is not installed";
  DesktopRig rig;
  const QString archive = makeArchive(rig, "Puzzle.zip", {{"PUZZLE.SMS", demoBytes()}});
  // Starts true, so the check below passes only if the callback ran and saw a machine that is not
  // a Game Gear.
  bool gameGear = true;
  QString caption;
  playGame(*rig.app, archive, [&](int pass) {
    gameGear = rig.machine->isGameGear;
    caption = rig.app->window->windowTitle();
    return pass < 3;
  });
  EXPECT_TRUE(rig.script.asked.empty());
  EXPECT_FALSE(gameGear);  // the .SMS game, not the archive's own bytes as a Game Gear image
  EXPECT_EQ(caption, "Morvell 3.2.1 - Puzzle");  // named by the archive, as its files are
}

TEST(DesktopLoading, ADamagedEntryBesideTheGameDoesNotStopIt) {
  if (!haveZip()) GTEST_SKIP() << "zip is not installed";
  DesktopRig rig;
  // A 4000-byte readme, damaged at byte 100, sits beside an intact game. The game must still load
  // with no message.
  const QByteArray readme(4000, 'r');
  const QString archive =
      makeArchive(rig, "Puzzle.zip", {{"readme.txt", readme}, {"Puzzle.sms", demoBytes()}});
  damageEntry(archive, readme.left(200));
  QString caption;
  playGame(*rig.app, archive, [&](int pass) {
    caption = rig.app->window->windowTitle();
    return pass < 3;
  });
  EXPECT_TRUE(rig.script.asked.empty());
  EXPECT_EQ(caption, "Morvell 3.2.1 - Puzzle");
}

TEST(DesktopLoading, ADamagedGameInAnArchiveIsReportedEvenWithAnOlderCopyLeftOver) {
  if (!haveZip()) GTEST_SKIP() << "zip is not installed";
  DesktopRig rig;
  QByteArray game = demoBytes();
  // 64 bytes taken 0x2000 into the demo locate the game's stored data, so only the game entry is
  // damaged.
  const QByteArray marker = game.mid(0x2000, 64);
  const QString archive =
      makeArchive(rig, "Puzzle.zip", {{"readme.txt", "hello"}, {"Puzzle.sms", game}});
  damageEntry(archive, marker);
  // A good copy with the game's name is left in the temporary folder. The load must still report
  // the damage rather than run that copy.
  writeFile(rig.folder("temporary") + "/Puzzle.sms", demoBytes());  // from an earlier load
  EXPECT_EQ(playGame(*rig.app, archive, [](int) { return false; }), 0);
  ASSERT_EQ(rig.script.asked.size(), 1u);
  EXPECT_TRUE(rig.script.asked[0].text.contains("Puzzle.sms is damaged"))
      << rig.script.asked[0].text.toStdString();
  EXPECT_EQ(rig.app->window->windowTitle(), "Morvell 3.2.1");
}

// An archive without a game named like it loads nothing (its own bytes are no game) and
// says which games it holds, if any.
TEST(DesktopLoading, AnArchiveWithoutItsNamesakeGameLoadsNothingAndNamesItsGames) {
  if (!haveZip()) GTEST_SKIP() << "zip is not installed";
  struct Case {
    const char* archive;
    std::vector<std::pair<QString, QByteArray>> files;
    const char* told;
  };
  // In the second case b.GG is stored first, yet the message must list a.sms first.
  const std::vector<Case> cases = {
      {"othername.zip", {{"inner.sms", demoBytes()}, {"notes.txt", "hi"}}, "inner.sms"},
      {"Two.zip", {{"b.GG", demoBytes()}, {"a.sms", demoBytes()}}, "a.sms, b.GG"},
      {"holiday-docs.zip", {{"notes.txt", "hi"}}, "no .gg or .sms game"},
  };
  for (const Case& c : cases) {
    // A fresh rig for each case, so messages and files do not carry over.
    DesktopRig rig;
    const QString archive = makeArchive(rig, c.archive, c.files);
    EXPECT_EQ(playGame(*rig.app, archive, [](int) { return false; }), 0) << c.archive;
    EXPECT_FALSE(rig.machine->running);
    ASSERT_EQ(rig.script.asked.size(), 1u) << c.archive;
    const QString text = rig.script.asked[0].text;
    // chopped(4) drops ".zip"; for example, Two.zip gives Two.
    const QString base = QString(c.archive).chopped(4);
    EXPECT_TRUE(text.contains(
        QStringLiteral("The archive %1 holds no game named %2.gg or %2.sms").arg(c.archive, base)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(c.told)) << text.toStdString();
    EXPECT_EQ(rig.script.asked[0].title, "Morvell");
    EXPECT_EQ(rig.app->window->windowTitle(), "Morvell 3.2.1");
  }
}

}  // namespace
