#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Asked once for each attempt at an encrypted entry; gets the entry's name and returns the
// password, or an empty text to cancel. After a cancel the same extraction asks no more and
// skips every further encrypted entry.
using ZipPasswordRequest = std::function<QString(const QString& entryName)>;

// The prompt the program shows in its input box for a password.
inline constexpr const char* zipPasswordPrompt = "Please Enter The Password!";

// Limits on what one extraction writes. No game is larger than the first; the second stops
// an archive that unpacks to far more than it holds (a "zip bomb") before it fills the disk.
struct ZipLimits {
  qint64 entryBytes = 64LL * 1024 * 1024;
  qint64 totalBytes = 384LL * 1024 * 1024;
};

// An entry that was left out, and why, worded to follow its name ("is damaged (CRC error)").
struct ZipEntryFault {
  QString name;
  QString reason;
};

struct ZipExtractResult {
  bool ok = false;        // false: unreadable archive, failed write or total limit; nothing kept
  QString errorText;      // why, when ok is false
  QStringList extracted;  // entry names written (files only)
  QStringList refused;    // names that would land outside the folder; skipped
  QStringList skipped;    // encrypted entries left out (cancelled or wrong password)
  QList<ZipEntryFault> damaged;  // entries whose content is damaged or over the entry limit
};

// Extracts every entry of the archive into folder, recreating the archive's folders and
// overwriting existing files. Names that are absolute, hold a ".." component, a backslash
// or a drive letter are refused and extraction goes on with the next entry. A file is
// replaced only once its whole content has been read and checked, so a failed entry never
// leaves a half-written file. A damaged entry, or one larger than the entry limit, is left
// out and extraction goes on. A failed write or passing the total limit stops it, and the
// files written so far are removed again.
ZipExtractResult extractZipArchive(const QString& archivePath, const QString& folder,
                                   const ZipPasswordRequest& askPassword,
                                   const ZipLimits& limits = {});

// True when an entry name stays inside the extraction folder and, for a file, names one.
bool isSafeEntryName(const QString& name);
