/*
 * Decides where a program keeps its working folders and creates them with POSIX mkdir, stopping at
 * the first failure. settleProgramFolders goes per-user for an installed program, or when the
 * program folder cannot hold the first working folder. In that case makeFolderPath builds the
 * per-user path part by part before createFolders makes the working folders in the given order.
 * The failed path and its reason stay in the returned ProgramFolders, and folderFailureMessage
 * turns them into one message.
 */
#include "host/platform/data_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace {

QString errorText(int error) {
  QString text = QString::fromLocal8Bit(std::strerror(error));
  // strerror text starts with a capital; lowering it lets it follow the colon in
  // folderFailureMessage.
  if (!text.isEmpty()) text[0] = text[0].toLower();
  return text;
}

bool isWritableFolder(const QString& path) {
  return QFileInfo(path).isDir() && ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// Creates path unless it is a folder already; on failure returns why.
QString makeFolder(const QString& path) {
  if (QFileInfo(path).isDir()) return {};
  // The process umask narrows mode 0777 further.
  if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0) return {};
  const int error = errno;
  // A folder was ruled out just above, so EEXIST means a non-folder already holds the name.
  if (error == EEXIST) return QStringLiteral("a file of that name is in the way");
  return errorText(error);
}

// Creates each missing folder in order; records the first that could not be made.
void createFolders(ProgramFolders& folders, const QStringList& names) {
  for (const QString& name : names) {
    const QString path = folders.data + '/' + name;
    const QString reason = makeFolder(path);
    if (!reason.isEmpty()) {
      folders.failedFolder = path;
      folders.failureReason = reason;
      return;  // the rest sit below it or would fail for the same reason
    }
  }
}

// The per-user folder and the parents it needs.
QString makeFolderPath(const QString& path, QString& failedFolder) {
  QString built;
  // built always starts with a slash, so the path is taken as absolute. Each part that is already
  // a folder passes at once.
  for (const QString& part : path.split('/', Qt::SkipEmptyParts)) {
    built += '/' + part;
    const QString reason = makeFolder(built);
    if (!reason.isEmpty()) {
      failedFolder = built;
      return reason;
    }
  }
  return {};
}

}  // namespace

QString userDataFolder(const QString& name) {
  QString home = qEnvironmentVariable("XDG_DATA_HOME");
  if (home.isEmpty() || !QDir::isAbsolutePath(home)) {
    home = QDir::homePath() + QStringLiteral("/.local/share");
  }
  return QDir::cleanPath(home + '/' + name);
}

bool isInstalledProgram(const QString& programFolder, const QString& programName) {
  const QDir folder(programFolder);
  return folder.dirName() == QLatin1String("bin") && !programName.isEmpty() &&
         QFileInfo(folder.absoluteFilePath("../share/" + programName)).isDir();
}

QString shippedFolder(const QString& programFolder, const QString& programName) {
  return QDir::cleanPath(isInstalledProgram(programFolder, programName)
                             ? programFolder + "/../share/" + programName
                             : programFolder);
}

ProgramFolders settleProgramFolders(const QString& programFolder, const QString& programName,
                                    const QString& userFolderName,
                                    const QStringList& workingFolders) {
  ProgramFolders folders;
  folders.program = QDir::cleanPath(programFolder);
  folders.shipped = shippedFolder(programFolder, programName);
  folders.data = folders.program;
  if (isInstalledProgram(programFolder, programName)) {
    folders.perUser = true;
  } else if (!workingFolders.isEmpty()) {
    // The program folder serves when the working folders' top can be had there and written.
    const QString top = folders.program + '/' + workingFolders.first();
    // makeFolder runs here for its effect as well: the top working folder is created in the
    // program folder when possible. Per-user is chosen when that fails or this process cannot
    // write there.
    folders.perUser = !(makeFolder(top).isEmpty() && isWritableFolder(top));
  }
  if (folders.perUser) {
    folders.data = userDataFolder(userFolderName);
    folders.failureReason = makeFolderPath(folders.data, folders.failedFolder);
    // When the per-user folder itself cannot be made, the working folders are not tried;
    // failedFolder already names the part that failed.
    if (!folders.failureReason.isEmpty()) return folders;
  }
  createFolders(folders, workingFolders);
  return folders;
}

QString folderFailureMessage(const ProgramFolders& folders) {
  if (folders.failedFolder.isEmpty()) return {};
  return QStringLiteral(
             "The folder %1 could not be created: %2.\n\n"
             "Save states, screenshots and the other files kept there cannot be written.")
      .arg(QDir::toNativeSeparators(folders.failedFolder), folders.failureReason);
}
