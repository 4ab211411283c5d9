#include "host/platform/zip_extract.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using EntryFile = std::unique_ptr<zip_file_t, EntryCloser>;

QString libzipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  QString text = QString::fromUtf8(zip_error_strerror(&error));
  zip_error_fini(&error);
  return text;
}

QString entryErrorText(zip_t* archive) {
  return QString::fromUtf8(zip_error_strerror(zip_get_error(archive)));
}

// How copying one entry into its file went.
enum class CopyOutcome {
  Written,
  NeedsPassword,
  WrongPassword,
  Damaged,
  TooLarge,
  OverTotal,
  WriteFailed
};

QString systemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The file an entry is written to before it replaces its target: hidden beside it, so the
// replacement is one rename, and removed again unless it took the target's place.
struct PendingFile {
  QFile file;
  bool created = false;
  bool placed = false;
  ~PendingFile() {
    if (created && !placed) file.remove();
  }
};

bool openPendingFile(PendingFile& pending, const QString& target, QString& errorText) {
  const QFileInfo info(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString path =
        info.dir().filePath(QStringLiteral(".%1.%2.part").arg(info.fileName()).arg(attempt));
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) continue;
    pending.file.setFileName(path);
    pending.created = pending.file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    if (pending.created) return true;
    errorText = pending.file.errorString();
    return false;
  }
  errorText = QStringLiteral("no free name for a temporary file");
  return false;
}

// Makes everything written into folder so far durable with one wait for the disk: syncing
// each file as it is placed cost a wait per entry (most of a minute for 10,000 entries).
QString syncFolderToDisk(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return systemErrorText(errno);
  const int synced = ::syncfs(fd);
  const int error = errno;
  ::close(fd);
  return synced == 0 ? QString() : systemErrorText(error);
}

// Streams the entry into target through a pending file that replaces target only when the
// whole entry has been read and its checksum verified. The sizes are counted as the data
// arrives: the size an archive declares may be a lie. Nothing here waits for the disk; the
// extraction syncs once when all entries are in place.
CopyOutcome copyEntry(zip_t* archive, zip_uint64_t index, const QByteArray* password,
                      const QString& target, qint64 entryLimit, qint64 totalRoom, qint64& written,
                      QString& errorText) {
  written = 0;
  zip_stat_t declared;
  zip_stat_init(&declared);
  if (zip_stat_index(archive, index, 0, &declared) == 0 && (declared.valid & ZIP_STAT_SIZE)) {
    if (declared.size > zip_uint64_t(entryLimit)) return CopyOutcome::TooLarge;
    if (declared.size > zip_uint64_t(totalRoom)) return CopyOutcome::OverTotal;
  }
  zip_error_clear(archive);
  // Opening an entry under a cipher libzip does not know (the "strong encryption" flag)
  // fails and leaks what libzip had set up for it: such entries are refused unopened.
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) &&
      stat.encryption_method != ZIP_EM_NONE &&
      !zip_encryption_method_supported(stat.encryption_method, 0)) {
    errorText = libzipErrorText(ZIP_ER_ENCRNOTSUPP);
    return CopyOutcome::Damaged;
  }
  EntryFile entry(password ? zip_fopen_index_encrypted(archive, index, 0, password->constData())
                           : zip_fopen_index(archive, index, 0));
  if (!entry) {
    int code = zip_error_code_zip(zip_get_error(archive));
    if (code == ZIP_ER_NOPASSWD) return CopyOutcome::NeedsPassword;
    if (code == ZIP_ER_WRONGPASSWD) return CopyOutcome::WrongPassword;
    errorText = entryErrorText(archive);
    return CopyOutcome::Damaged;
  }
  PendingFile pending;
  if (!openPendingFile(pending, target, errorText)) return CopyOutcome::WriteFailed;
  QFile& file = pending.file;
  char buffer[65536];
  for (;;) {
    zip_int64_t got = zip_fread(entry.get(), buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      int code = zip_error_code_zip(zip_file_get_error(entry.get()));
      // The traditional cipher's one check byte lets a wrong password through 1 time in
      // 256; the content's checksum then fails instead.
      if (password && code == ZIP_ER_CRC) return CopyOutcome::WrongPassword;
      errorText = QString::fromUtf8(zip_error_strerror(zip_file_get_error(entry.get())));
      return CopyOutcome::Damaged;
    }
    written += got;
    if (written > entryLimit) return CopyOutcome::TooLarge;
    if (written > totalRoom) return CopyOutcome::OverTotal;
    if (file.write(buffer, got) != got) {
      errorText = file.errorString();
      return CopyOutcome::WriteFailed;
    }
  }
  file.close();
  if (file.error() != QFileDevice::NoError) {
    errorText = file.errorString();
    return CopyOutcome::WriteFailed;
  }
  if (std::rename(QFile::encodeName(file.fileName()).constData(),
                  QFile::encodeName(target).constData()) != 0) {
    errorText = systemErrorText(errno);
    return CopyOutcome::WriteFailed;
  }
  pending.placed = true;
  return CopyOutcome::Written;
}

// True when path, once its folders exist, still resolves inside root (no folder on the way
// is a link leading elsewhere).
bool staysInside(const QString& canonicalRoot, const QString& folderPath) {
  QString canonical = QFileInfo(folderPath).canonicalFilePath();
  return !canonical.isEmpty() &&
         (canonical == canonicalRoot || canonical.startsWith(canonicalRoot + '/'));
}

QString sizeText(qint64 bytes) { return QLocale::c().formattedDataSize(bytes, 0); }

// Undoes an extraction that had to stop: its files go, and so do the folders it made once
// they are empty (rmdir leaves any folder that still holds something).
void removeExtracted(QDir root, const QStringList& names) {
  QStringList folders;
  for (const QString& name : names) {
    root.remove(name);
    for (QString folder = QFileInfo(name).path(); folder != QLatin1String(".");
         folder = QFileInfo(folder).path())
      folders << folder;
  }
  std::sort(folders.begin(), folders.end(),
            [](const QString& a, const QString& b) { return a.size() > b.size(); });
  for (const QString& folder : folders) root.rmdir(folder);
}

}  // namespace

bool isSafeEntryName(const QString& name) {
  if (name.isEmpty() || name.startsWith('/') || name.contains('\\') || name.contains(QChar(0)))
    return false;
  if (name.size() >= 2 && name[1] == ':' && name[0].isLetter()) return false;
  const QStringList parts = name.split('/');
  for (const QString& part : parts)
    if (part == QLatin1String("..")) return false;
  // A file entry needs a file name of its own: "." would name the folder it sits in.
  return parts.last() != QLatin1String(".");
}

ZipExtractResult extractZipArchive(const QString& archivePath, const QString& folder,
                                   const ZipPasswordRequest& askPassword, const ZipLimits& limits) {
  ZipExtractResult result;
  int openError = 0;
  Archive archive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &openError));
  if (!archive) {
    result.errorText = QStringLiteral("The archive %1 cannot be read: %2.")
                           .arg(QDir::toNativeSeparators(archivePath), libzipErrorText(openError));
    return result;
  }
  QDir root(folder);
  if (!root.mkpath(QStringLiteral("."))) {
    result.errorText =
        QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(folder));
    return result;
  }
  QString canonicalRoot = QFileInfo(root.absolutePath()).canonicalFilePath();

  // Stops the extraction: nothing it wrote is kept.
  QStringList folderEntries;
  auto abandon = [&](const QString& errorText) {
    removeExtracted(root, result.extracted + folderEntries);
    result.extracted.clear();
    result.errorText = errorText;
    return result;
  };
  qint64 totalWritten = 0;
  QByteArray password;
  bool havePassword = false;
  bool passwordCancelled = false;
  zip_int64_t entryCount = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < entryCount; ++i) {
    zip_uint64_t index = zip_uint64_t(i);
    const char* rawName = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
    if (!rawName) continue;  // a deleted or unnamed entry
    QString name = QString::fromUtf8(rawName);
    if (!isSafeEntryName(name)) {
      result.refused << name;
      continue;
    }
    QString target = root.absoluteFilePath(name);
    QString parent = name.endsWith('/') ? target : QFileInfo(target).absolutePath();
    if (!root.mkpath(parent) || !staysInside(canonicalRoot, parent)) {
      if (QFileInfo(parent).isDir()) {
        result.refused << name;
        continue;
      }
      return abandon(
          QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(parent)));
    }
    if (name.endsWith('/')) {
      folderEntries << name;
      continue;
    }

    // A link left in the folder would carry the write elsewhere: replace the link itself.
    if (QFileInfo(target).isSymLink()) QFile::remove(target);
    QString copyError;
    qint64 written = 0;
    auto copy = [&](const QByteArray* key) {
      return copyEntry(archive.get(), index, key, target, limits.entryBytes,
                       limits.totalBytes - totalWritten, written, copyError);
    };
    CopyOutcome outcome = copy(havePassword ? &password : nullptr);
    // An encrypted entry: try the password given earlier, then ask until one works or the
    // user gives up (an empty answer), after which no further entry asks.
    constexpr int mostAsks = 3;
    for (int asks = 0;
         outcome == CopyOutcome::NeedsPassword || outcome == CopyOutcome::WrongPassword;) {
      if (passwordCancelled || asks == mostAsks || !askPassword) break;
      ++asks;
      QString answer = askPassword(name);
      if (answer.isEmpty()) {
        passwordCancelled = true;
        break;
      }
      password = answer.toUtf8();
      havePassword = true;
      outcome = copy(&password);
    }
    if (outcome == CopyOutcome::NeedsPassword || outcome == CopyOutcome::WrongPassword) {
      result.skipped << name;
      continue;
    }
    switch (outcome) {
      case CopyOutcome::Damaged:
        result.damaged.append({name, QStringLiteral("is damaged (%1)").arg(copyError)});
        continue;
      case CopyOutcome::TooLarge:
        result.damaged.append(
            {name, QStringLiteral("is larger than %1").arg(sizeText(limits.entryBytes))});
        continue;
      case CopyOutcome::OverTotal:
        return abandon(
            QStringLiteral("The archive %1 unpacks to more than %2.")
                .arg(QDir::toNativeSeparators(archivePath), sizeText(limits.totalBytes)));
      case CopyOutcome::WriteFailed:
        return abandon(QStringLiteral("The file %1 cannot be written: %2.")
                           .arg(QDir::toNativeSeparators(target), copyError));
      default: break;
    }
    totalWritten += written;
    result.extracted << name;
  }
  if (!result.extracted.isEmpty()) {
    const QString syncError = syncFolderToDisk(root.absolutePath());
    if (!syncError.isEmpty())
      return abandon(QStringLiteral("The files extracted into %1 cannot be written: %2.")
                         .arg(QDir::toNativeSeparators(folder), syncError));
  }
  result.ok = true;
  return result;
}
