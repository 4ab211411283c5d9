/*
 * Tests extractZipArchive against archives built by the zip command, some of them then changed
 * byte by byte. The cases cover entry names that climb out of the output folder, links already
 * inside it, encrypted entries whose password comes through a scripted dialog layer, damaged or
 * oversized entries, and a write that fails. ZipRig gives each test a temporary folder holding a
 * source tree, an archive path and a nested output folder, and PasswordRig adds the dialog script.
 * The fsync family is defined here so that one test can count how often extraction waits on the
 * disk. Each test checks the result's extracted, refused, skipped and damaged lists against the
 * files left on disk.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>

#include "host/platform/dialogs.h"
#include "host/platform/zip_extract.h"

// Counts the calls anywhere in this program (Qt's file classes included) that wait for data
// to reach the disk: definitions in the program are found before the C library's.
static std::atomic<int> diskSyncs{0};
using SyncCall = int (*)(int);
// Counts the call first. It then looks up the real function with RTLD_NEXT, the next definition
// after this program's, and stores it in the pointer passed by reference so later calls skip the
// lookup.
static int countedSync(SyncCall& real, const char* name, int fd) {
  ++diskSyncs;
  if (!real) real = reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, name));
  return real(fd);
}
// These have static storage, so they start null, and that null is what tells countedSync a lookup
// is still needed.
static SyncCall realFsync, realFdatasync, realSyncfs;
// extern "C" gives these the C library's unmangled names, so calls from Qt and from the code under
// test land here.
extern "C" int fsync(int fd) { return countedSync(realFsync, "fsync", fd); }
extern "C" int fdatasync(int fd) { return countedSync(realFdatasync, "fdatasync", fd); }
extern "C" int syncfs(int fd) { return countedSync(realSyncfs, "syncfs", fd); }

namespace {

// Missing parent folders are made first, so a test can write a deep path such as
// docs/deep/readme.txt in one call. An ASSERT failing here returns only from this helper, not from
// the test.
void writeFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(content);
}

// An unopenable file gives the marker "<missing>" rather than an empty array, so comparisons still
// tell an absent file from an empty one.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Runs the zip command in folder; archives are built the way users' archives are.
void runZip(const QString& folder, const QStringList& arguments) {
  QProcess zip;
  zip.setWorkingDirectory(folder);
  // -q keeps zip quiet, so standard error holds only what the exit-code check prints when zip
  // fails.
  zip.start("zip", QStringList{"-q"} + arguments);
  ASSERT_TRUE(zip.waitForFinished(30000));
  ASSERT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString();
}

// Renames an entry in place, in its local header and the central directory alike: the zip
// command will not store some names, but archives from elsewhere can hold them.
void renameEntry(const QString& archive, const QByteArray& from, const QByteArray& to) {
  // Keeping the name's length unchanged keeps every offset and size field in the archive valid
  // after the swap.
  ASSERT_EQ(from.size(), to.size());
  QByteArray bytes = readFile(archive);
  // The two matches are the local header and the central directory. Any other count means the
  // bytes occur somewhere else too, and replace would change those as well.
  ASSERT_EQ(bytes.count(from), 2) << from.toStdString();
  bytes.replace(from, to);
  writeFile(archive, bytes);
}

struct ZipRig {
  // dir is declared first, so it exists before the paths built from it. The output folder is left
  // for extraction to create. It sits two levels down (out/folders/temporary), so names that climb
  // one or two levels land somewhere the tests can check.
  QTemporaryDir dir;
  QString source = dir.filePath("source");
  QString output = dir.filePath("out/folders/temporary");
  QString archive = dir.filePath("game.zip");
  // The source folder must exist because runZip uses it as zip's working directory.
  ZipRig() { QDir().mkpath(source); }
};

TEST(ZipExtract, RecreatesFoldersAndOverwritesFiles) {
  ZipRig rig;
  writeFile(rig.source + "/Puzzle.sms", QByteArray(16384, '\x5A'));
  writeFile(rig.source + "/docs/deep/readme.txt", "read me");
  // The .keep file makes zip record a folder that would otherwise be empty, and the test expects
  // that folder to be recreated.
  writeFile(rig.source + "/Empty folder/.keep", "");
  runZip(rig.source, {"-r", rig.archive, "."});
  // The older file is longer than nothing, so finding exactly the new bytes afterwards shows the
  // old file was replaced, not written over from its start.
  writeFile(rig.output + "/Puzzle.sms", "an older file, longer than nothing");

  ZipExtractResult result = extractZipArchive(rig.archive, rig.output, nullptr);
  ASSERT_TRUE(result.ok) << result.errorText.toStdString();
  EXPECT_EQ(readFile(rig.output + "/Puzzle.sms"), QByteArray(16384, '\x5A'));
  EXPECT_EQ(readFile(rig.output + "/docs/deep/readme.txt"), "read me");
  EXPECT_TRUE(QFileInfo(rig.output + "/Empty folder").isDir());
  EXPECT_TRUE(result.extracted.contains("Puzzle.sms"));
  EXPECT_TRUE(result.extracted.contains("docs/deep/readme.txt"));
  EXPECT_TRUE(result.refused.isEmpty());
  // No temporary files are left beside the extracted ones.
  EXPECT_EQ(QDir(rig.output).entryList(QDir::Files | QDir::Hidden), QStringList{"Puzzle.sms"});
}

// A sync per entry made an archive of 10,000 small files take most of a minute to load.
TEST(ZipExtract, ManyEntriesReachTheDiskWithOneSync) {
  ZipRig rig;
  // i % 3 spreads the 40 files over d0, d1 and d2. d1 gets i = 1, 4, …, 37, which is 13 files, the
  // count checked at the end.
  for (int i = 0; i < 40; ++i)
    writeFile(rig.source + QStringLiteral("/d%1/part%2.bin").arg(i % 3).arg(i),
              QByteArray::number(i));
  runZip(rig.source, {"-r", rig.archive, "."});
  // This puts an overwrite among the entries, and the count below still expects one sync in all.
  writeFile(rig.output + "/d1/part1.bin", "an older file");
  // The counter is reset just before the call, so syncs made while writing the sources or the
  // older file are not counted.
  diskSyncs = 0;
  ZipExtractResult result = extractZipArchive(rig.archive, rig.output, nullptr);
  ASSERT_TRUE(result.ok) << result.errorText.toStdString();
  EXPECT_EQ(result.extracted.size(), 40);
  EXPECT_EQ(diskSyncs.load(), 1);
  EXPECT_EQ(readFile(rig.output + "/d1/part1.bin"), "1");
  EXPECT_EQ(readFile(rig.output + "/d0/part39.bin"), "39");
  // Exactly 13 entries with hidden ones included: no temporary file remains in d1.
  EXPECT_EQ(QDir(rig.output + "/d1").entryList(QDir::Files | QDir::Hidden).size(), 13);
}

TEST(ZipExtract, NamesLeavingTheFolderAreRefusedAndTheRestExtracted) {
  ZipRig rig;
  // zip runs inside source/a/b, so ../evil.txt and ../../evil2.txt reach files one and two levels
  // up, and zip stores those names as written.
  QString inner = rig.source + "/a/b";
  writeFile(rig.source + "/a/evil.txt", "up one");
  writeFile(rig.source + "/evil2.txt", "up two");
  writeFile(inner + "/good.txt", "stays");
  // These names have the same lengths as /abs.txt, a\b.txt and C:drive.txt, which renameEntry
  // gives them later, because the zip command will not store those names.
  writeFile(inner + "/Xabs.txt", "absolute");
  writeFile(inner + "/aXb.txt", "backslash");
  writeFile(inner + "/XXdrive.txt", "drive");
  runZip(inner, {rig.archive, "../evil.txt", "../../evil2.txt", "good.txt", "Xabs.txt", "aXb.txt",
                 "XXdrive.txt"});
  renameEntry(rig.archive, "Xabs.txt", "/abs.txt");
  renameEntry(rig.archive, "aXb.txt", "a\\b.txt");
  renameEntry(rig.archive, "XXdrive.txt", "C:drive.txt");

  ZipExtractResult result = extractZipArchive(rig.archive, rig.output, nullptr);
  ASSERT_TRUE(result.ok) << result.errorText.toStdString();
  EXPECT_EQ(result.extracted, QStringList{"good.txt"});
  // Refused names come back in archive order, exactly as stored.
  EXPECT_EQ(result.refused,
            (QStringList{"../evil.txt", "../../evil2.txt", "/abs.txt", "a\\b.txt", "C:drive.txt"}));
  EXPECT_EQ(readFile(rig.output + "/good.txt"), "stays");
  // Where the climbing names would have landed: output is out/folders/temporary, so one level up
  // is out/folders and two levels up is out.
  EXPECT_FALSE(QFile::exists(rig.dir.filePath("out/folders/evil.txt")));
  EXPECT_FALSE(QFile::exists(rig.dir.filePath("out/evil2.txt")));
  EXPECT_FALSE(QFile::exists("/abs.txt"));
}

TEST(ZipExtract, EntryNameSafety) {
  struct Case {
    const char* name;
    bool safe;
  };
  // "..game.sms" and "a/..b/c" pass because only a whole ".." component climbs. A lone "." is
  // refused when it is the last component ("a/.", ".") but passes elsewhere ("./game.sms",
  // "a/./"). A backslash anywhere is refused, and so is a drive prefix in either letter case.
  const Case cases[] = {{"game.sms", true}, {"sub/dir/game.gg", true},
                        {"dir/", true},     {"..game.sms", true},
                        {"a/..b/c", true},  {"./game.sms", true},
                        {"", false},        {"..", false},
                        {"../x", false},    {"a/../b", false},
                        {"a/..", false},    {"/etc/passwd", false},
                        {"a\\b", false},    {"..\\x", false},
                        {"C:x", false},     {"c:/x", false},
                        {"a/.", false},     {".", false},
                        {"a/./", true}};
  for (const Case& c : cases) EXPECT_EQ(isSafeEntryName(c.name), c.safe) << c.name;
}

TEST(ZipExtract, ALinkInTheFolderDoesNotCarryFilesOutside) {
  ZipRig rig;
  QString outside = rig.dir.filePath("outside");
  QDir().mkpath(outside);
  QDir().mkpath(rig.output);
  // The output folder now holds a folder link whose name matches the first part of an entry, and a
  // file link whose name matches a whole entry. Both point outside.
  ASSERT_TRUE(QFile::link(outside, rig.output + "/link"));
  ASSERT_TRUE(QFile::link(outside + "/victim.txt", rig.output + "/victim.txt"));
  writeFile(outside + "/victim.txt", "untouched");
  writeFile(rig.source + "/link/x.txt", "escaped");
  writeFile(rig.source + "/victim.txt", "replaced");
  // Only these two entries go in, so the archive holds the plain names link/x.txt and victim.txt.
  runZip(rig.source, {"-r", rig.archive, "link/x.txt", "victim.txt"});

  ZipExtractResult result = extractZipArchive(rig.archive, rig.output, nullptr);
  ASSERT_TRUE(result.ok) << result.errorText.toStdString();
  // Only the entry passing through the folder link is refused. victim.txt is extracted.
  EXPECT_EQ(result.refused, QStringList{"link/x.txt"});
  EXPECT_FALSE(QFile::exists(outside + "/x.txt"));
  // The link is replaced by the entry; the file it pointed at is not written.
  EXPECT_EQ(readFile(outside + "/victim.txt"), "untouched");
  EXPECT_EQ(readFile(rig.output + "/victim.txt"), "replaced");
}

// Password requests go through the dialog layer as the program wires them.
struct PasswordRig : ZipRig {
  ScriptedDialogs script;
  // This is declared after script, so script exists by the time it is handed to scriptedDialogs.
  Dialogs dialogs = scriptedDialogs(script);
  // The entry name is ignored. Each request reaches the scripted dialogs, so the tests can read
  // every question back from script.asked.
  ZipPasswordRequest ask = [this](const QString&) {
    return dialogs.input(nullptr, zipPasswordPrompt, "Morvell", "");
  };
  PasswordRig() {
    writeFile(source + "/one.sms", "first secret");
    writeFile(source + "/two.gg", "second secret");
    writeFile(dir.filePath("plain/open.txt"), "not encrypted");
    // -P encrypts both entries with one password. The second run adds an unencrypted entry to the
    // same archive, so extraction meets encrypted and plain entries together.
    runZip(source, {"-P", "s3cret", archive, "one.sms", "two.gg"});
    runZip(dir.filePath("plain"), {archive, "open.txt"});
  }
};

TEST(ZipExtract, PasswordIsAskedOnceAndUsedForLaterEntries) {
  PasswordRig rig;
  rig.script.inputAnswers = {"s3cret"};
  ZipExtractResult result = extractZipArchive(rig.archive, rig.output, rig.ask);
  ASSERT_TRUE(result.ok) << result.errorText.toStdString();
  EXPECT_EQ(readFile(rig.output + "/one.sms"), "first secret");
  EXPECT_EQ(readFile(rig.output + "/two.gg"), "second secret");
  EXPECT_EQ(readFile(rig.output + "/open.txt"), "not encrypted");
  // Two encrypted entries but only one question: the accepted password is reused for the second
  // entry.
  ASSERT_EQ(rig.script.asked.size(), 1u);
  EXPECT_EQ(rig.script.asked[0].kind, DialogKind::Input);
  EXPECT_EQ(rig.script.asked[0].text, "Please Enter The Password!");
}

TEST(ZipExtract, AWrongPasswordIsAskedAgain) {
  PasswordRig rig;
  // The first answer is wrong, so a second question follows. Once "s3cret" works, no third
  // question is asked and nothing is skipped.
  rig.script.inputAnswers = {"guess", "s3cret"};
  ZipExtractResult result = extractZipArchive(rig.archive, rig.output, rig.ask);
  ASSERT_TRUE(result.ok) << result.errorText.toStdString();
  EXPECT_EQ(readFile(rig.output + "/one.sms"), "first secret");
  EXPECT_EQ(readFile(rig.output + "/two.gg"), "second secret");
  EXPECT_EQ(rig.script.asked.size(), 2u);
  EXPECT_TRUE(result.skipped.isEmpty());
}

TEST(ZipExtract, AnEmptyAnswerCancelsEveryLaterPasswordRequest) {
  PasswordRig rig;
  // The empty first answer cancels. "s3cret" is never used because no later request is made, yet
  // the unencrypted entry is still written.
  rig.script.inputAnswers = {"", "s3cret"};
  ZipExtractResult result = extractZipArchive(rig.archive, rig.output, rig.ask);
  ASSERT_TRUE(result.ok) << result.errorText.toStdString();
  EXPECT_EQ(rig.script.asked.size(), 1u);
  EXPECT_EQ(result.skipped, (QStringList{"one.sms", "two.gg"}));
  EXPECT_FALSE(QFile::exists(rig.output + "/one.sms"));
  EXPECT_FALSE(QFile::exists(rig.output + "/two.gg"));
  EXPECT_EQ(readFile(rig.output + "/open.txt"), "not encrypted");
}

TEST(ZipExtract, WrongPasswordsEndAfterAFewAttemptsWithoutAFile) {
  PasswordRig rig;
  // Seven wrong answers are ready but only six are asked for, so the attempts stop without running
  // out of answers, and both encrypted entries end up skipped.
  rig.script.inputAnswers = {"a", "b", "c", "d", "e", "f", "g"};
  ZipExtractResult result = extractZipArchive(rig.archive, rig.output, rig.ask);
  ASSERT_TRUE(result.ok) << result.errorText.toStdString();
  EXPECT_EQ(result.skipped, (QStringList{"one.sms", "two.gg"}));
  EXPECT_EQ(rig.script.asked.size(), 6u);
  EXPECT_FALSE(QFile::exists(rig.output + "/one.sms"));
}

TEST(ZipExtract, DamagedArchivesGiveAnErrorText) {
  ZipRig rig;
  writeFile(rig.source + "/game.sms", QByteArray(50000, '\x11') + QByteArray(50000, '\x22'));
  // -0 stores the data without compression, so one flipped byte lands in the content while the
  // headers and directory stay intact.
  runZip(rig.source, {"-0", rig.archive, "game.sms"});
  QByteArray whole = readFile(rig.archive);

  QString truncated = rig.dir.filePath("truncated.zip");
  // Half of a roughly 100,000-byte archive cuts off everything after the middle of the data, the
  // central directory at the end included.
  writeFile(truncated, whole.left(whole.size() / 2));
  QString notZip = rig.dir.filePath("notzip.zip");
  writeFile(notZip, "this is not an archive at all");
  QString missing = rig.dir.filePath("missing.zip");
  // Stored data with one byte changed: the directory is sound but the content's checksum not.
  QString corrupt = rig.dir.filePath("corrupt.zip");
  QByteArray changed = whole;
  // Byte 200 lies past the short header and name and well inside the stored data. XOR with 0x40
  // changes a single bit.
  changed[200] = char(changed[200] ^ 0x40);
  writeFile(corrupt, changed);

  // missing.zip is never written. The three paths cover a cut file, bytes that are not an archive,
  // and no file at all.
  for (const QString& path : {truncated, notZip, missing}) {
    ZipExtractResult result = extractZipArchive(path, rig.output, nullptr);
    EXPECT_FALSE(result.ok) << path.toStdString();
    EXPECT_FALSE(result.errorText.isEmpty());
    EXPECT_FALSE(QFile::exists(rig.output + "/game.sms")) << path.toStdString();
  }
  // A sound directory with a damaged entry: the entry is named with the reason, not written.
  ZipExtractResult result = extractZipArchive(corrupt, rig.output, nullptr);
  EXPECT_TRUE(result.ok);
  ASSERT_EQ(result.damaged.size(), 1);
  EXPECT_EQ(result.damaged[0].name, "game.sms");
  EXPECT_FALSE(result.damaged[0].reason.isEmpty());
  EXPECT_FALSE(QFile::exists(rig.output + "/game.sms"));
}

TEST(ZipExtract, ADamagedEntryIsLeftOutAndTheOthersExtracted) {
  ZipRig rig;
  writeFile(rig.source + "/readme.txt", QByteArray(3000, 'r'));
  writeFile(rig.source + "/Puzzle.sms", QByteArray(16384, '\x33'));
  runZip(rig.source, {"-0", rig.archive, "readme.txt", "Puzzle.sms"});
  QByteArray bytes = readFile(rig.archive);
  // A run of 100 'r's occurs only in the readme's stored data; -0 keeps that run uncompressed so
  // it can be found.
  const qsizetype inReadme = bytes.indexOf(QByteArray(100, 'r'));
  ASSERT_GT(inReadme, 0);
  bytes[inReadme + 50] = 'R';  // the readme's checksum no longer matches
  writeFile(rig.archive, bytes);
  ZipExtractResult result = extractZipArchive(rig.archive, rig.output, nullptr);
  EXPECT_TRUE(result.ok) << result.errorText.toStdString();
  EXPECT_EQ(result.extracted, QStringList{"Puzzle.sms"});
  ASSERT_EQ(result.damaged.size(), 1);
  EXPECT_EQ(result.damaged[0].name, "readme.txt");
  EXPECT_EQ(readFile(rig.output + "/Puzzle.sms"), QByteArray(16384, '\x33'));
  EXPECT_FALSE(QFile::exists(rig.output + "/readme.txt"));
}

TEST(ZipExtract, EntriesOverTheLimitAreLeftOutAndTooMuchInAllStopsCleanly) {
  ZipRig rig;
  // This file exists before any extraction, and the failing run below must leave it alone.
  writeFile(rig.output + "/earlier.sms", "from an earlier game");
  writeFile(rig.source + "/game.sms", QByteArray(900, 'g'));
  writeFile(rig.source + "/huge.bin", QByteArray(5000, 0));
  writeFile(rig.source + "/more/one.bin", QByteArray(900, 1));
  writeFile(rig.source + "/more/two.bin", QByteArray(900, 2));
  runZip(rig.source, {"-r", rig.archive, "game.sms", "huge.bin", "more"});
  const QStringList before = QDir(rig.output).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

  // Each entry at most 1000 bytes: the one entry over it is not written, the rest are.
  ZipExtractResult single = extractZipArchive(rig.archive, rig.output, nullptr, {1000, 100000});
  EXPECT_TRUE(single.ok) << single.errorText.toStdString();
  ASSERT_EQ(single.damaged.size(), 1);
  EXPECT_EQ(single.damaged[0].name, "huge.bin");
  EXPECT_TRUE(single.damaged[0].reason.contains("larger than"))
      << single.damaged[0].reason.toStdString();
  EXPECT_FALSE(QFile::exists(rig.output + "/huge.bin"));
  EXPECT_TRUE(QFile::exists(rig.output + "/more/two.bin"));
  // What this run wrote is removed, so the next run starts from the same listing as before.
  QDir(rig.output + "/more").removeRecursively();
  QFile::remove(rig.output + "/game.sms");

  // At most 2000 bytes in all: the third file passes it; everything written goes again.
  ZipExtractResult total = extractZipArchive(rig.archive, rig.output, nullptr, {1000, 2000});
  EXPECT_FALSE(total.ok);
  EXPECT_TRUE(total.errorText.contains("unpacks to more than")) << total.errorText.toStdString();
  EXPECT_TRUE(total.extracted.isEmpty());
  EXPECT_EQ(QDir(rig.output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            before);
  EXPECT_EQ(readFile(rig.output + "/earlier.sms"), "from an earlier game");
}

TEST(ZipExtract, AnEntryThatUnderstatesItsSizeIsCutOffAtTheLimit) {
  ZipRig rig;
  // 50000 zero bytes deflate to very little, so a small archive carries content far over the
  // 1000-byte limit.
  writeFile(rig.source + "/bomb.bin", QByteArray(50000, 0));
  runZip(rig.source, {rig.archive, "bomb.bin"});
  // The archive claims 100 bytes, in the entry's own header and in the directory alike.
  QByteArray bytes = readFile(rig.archive);
  // A little-endian 32-bit 100.
  const char claimed[4] = {100, 0, 0, 0};
  const qsizetype local = bytes.indexOf("PK\x03\x04");
  const qsizetype central = bytes.indexOf("PK\x01\x02");
  ASSERT_GE(local, 0);
  ASSERT_GT(central, local);
  // In a zip local file header the uncompressed size sits at offset 22, and in a central directory
  // header at offset 24. Both now claim 100 bytes, under the 1000 limit.
  bytes.replace(local + 22, 4, claimed, 4);
  bytes.replace(central + 24, 4, claimed, 4);
  writeFile(rig.archive, bytes);
  ZipExtractResult result = extractZipArchive(rig.archive, rig.output, nullptr, {1000, 100000});
  EXPECT_TRUE(result.extracted.isEmpty());
  ASSERT_EQ(result.damaged.size(), 1);
  EXPECT_EQ(result.damaged[0].name, "bomb.bin");
  // Nothing is left in the output, hidden files included, not even the bytes written before the
  // cut-off.
  EXPECT_TRUE(
      QDir(rig.output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST(ZipExtract, AFailedWriteStopsWithAnErrorText) {
  ZipRig rig;
  writeFile(rig.source + "/sub/game.sms", "data");
  runZip(rig.source, {"-r", rig.archive, "sub"});
  // A plain file named sub sits where the entry needs a folder, so writing sub/game.sms fails, and
  // the error text is expected to name sub.
  writeFile(rig.output + "/sub", "a file where the folder should go");
  ZipExtractResult result = extractZipArchive(rig.archive, rig.output, nullptr);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.errorText.contains("sub")) << result.errorText.toStdString();
}

}  // namespace
