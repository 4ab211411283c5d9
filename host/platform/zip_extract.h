#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// Asked once for each attempt at an encrypted entry; gets the entry's name and returns the
// password, or an empty text to cancel. After a cancel the same extraction asks no more and
// skips every further encrypted entry.
using ZipPasswordRequest = std::function<QString(const QString& entryName)>;

// The prompt the program shows in its input box for a password.
inline constexpr const char* zipPasswordPrompt = "Please Enter The Password!";

struct ZipExtractResult {
  bool ok = false;        // false: the archive is unreadable or a file could not be written
  QString errorText;      // why, when ok is false
  QStringList extracted;  // entry names written (files only)
  QStringList refused;    // names that would land outside the folder; skipped
  QStringList skipped;    // encrypted entries left out (cancelled or wrong password)
};

// Extracts every entry of the archive into folder, recreating the archive's folders and
// overwriting existing files. Names that are absolute, hold a ".." component, a backslash
// or a drive letter are refused and extraction goes on with the next entry. A file is
// replaced only once its whole content has been read and checked, so a failed entry never
// leaves a half-written file. Extraction stops at the first damaged entry or failed write.
ZipExtractResult extractZipArchive(const QString& archivePath, const QString& folder,
                                   const ZipPasswordRequest& askPassword);

// True when an entry name stays inside the extraction folder and, for a file, names one.
bool isSafeEntryName(const QString& name);
