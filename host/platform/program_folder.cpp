/*
 * Finds the program's folder, builds paths under it and creates its working folders there. It also
 * answers existence questions, with the system's reason when a lookup itself fails, and empties a
 * folder of its files. Paths are plain text with '/' separators; an empty path counts as absent
 * throughout.
 */
#include "host/platform/program_folder.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

QString programFolder() {
  // applicationDirPath needs an application object; without one the executable's link is resolved,
  // and the current folder is used when that fails.
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  QFileInfo executable(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
  if (!executable.exists()) return QDir::currentPath();
  return executable.absolutePath();
}

QStringList workingFolderNames() {
  return {QStringLiteral("folders"),
          QStringLiteral("folders/save states"),
          QStringLiteral("folders/movie states"),
          QStringLiteral("folders/screenshots"),
          QStringLiteral("folders/bookmarks"),
          QStringLiteral("folders/temporary"),
          QStringLiteral("folders/pro action replay"),
          QStringLiteral("folders/rewinds")};
}

QString programPath(const QString& base, const QString& windowsRelative) {
  QString relative = windowsRelative;
  // For example, base "/opt/m/" and "\folders\save states\" give "folders/save states/" here, then
  // "/opt/m/folders/save states/"; an empty relative part gives "/opt/m/".
  relative.replace('\\', '/');
  while (relative.startsWith('/')) relative.remove(0, 1);
  QString root = base.endsWith('/') ? base.left(base.size() - 1) : base;
  return relative.isEmpty() ? root + '/' : root + '/' + relative;
}

bool createWorkingFolders(const QString& base) {
  bool allPresent = true;
  QDir root(base);
  for (const QString& name : workingFolderNames()) {
    // One level at a time, so a missing parent is not quietly made by a later entry.
    if (!root.exists(name) && !root.mkdir(name)) allPresent = false;
  }
  // A failed entry does not stop the later ones from being tried.
  return allPresent;
}

bool fileExists(const QString& path) {
  if (path.isEmpty()) return false;
  QFileInfo info(path);
  // isSymLink makes a dangling link count as existing.
  return info.exists() || info.isSymLink();
}

QString pathLookupError(const QString& path) {
  struct stat status;
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) == 0) return {};
  const int error = errno;
  // A missing entry or a non-folder on the way means the path plainly does not exist, so there is
  // nothing to explain.
  if (error == ENOENT || error == ENOTDIR) return {};
  QString text = QString::fromLocal8Bit(std::strerror(error));
  // "Permission denied" becomes "permission denied", to sit inside a sentence.
  if (!text.isEmpty()) text[0] = text[0].toLower();
  return text;
}

bool folderExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

int deleteFilesInFolder(const QString& folder) {
  if (folder.isEmpty()) return 0;
  QDir dir(folder);
  if (!dir.exists()) return 0;
  int deleted = 0;
  // Hidden and system files are included; Files leaves out subfolders and NoDotAndDotDot the "."
  // and ".." entries.
  const QStringList names =
      dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& name : names)
    if (dir.remove(name)) ++deleted;
  return deleted;
}
