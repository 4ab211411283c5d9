#include "host/desktop/archive_game.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "core/cartridge.h"
#include "host/platform/dialogs.h"
#include "host/platform/program_folder.h"

namespace {

// The game an archive holds is named like the archive, with either extension in any case:
// the file system these archives come from ignores case. A file this extraction wrote is
// preferred to one an earlier archive left behind.
bool isGameOfArchive(const QString& entryName, const QString& baseName) {
  return entryName.compare(baseName + ".gg", Qt::CaseInsensitive) == 0 ||
         entryName.compare(baseName + ".sms", Qt::CaseInsensitive) == 0;
}

QString findArchiveGame(const QString& folder, const QString& baseName,
                        const QStringList& extracted) {
  const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  QString found;
  for (const char* extension : {".gg", ".sms"}) {  // the .sms file wins when both exist
    const QString wanted = baseName + extension;
    QStringList matches;
    for (const QString& name : names)
      if (name.compare(wanted, Qt::CaseInsensitive) == 0) matches << name;
    if (matches.isEmpty()) continue;
    const auto fresh = std::find_if(matches.begin(), matches.end(),
                                    [&](const QString& name) { return extracted.contains(name); });
    found = folder + (fresh != matches.end()     ? *fresh
                      : matches.contains(wanted) ? wanted
                                                 : matches.first());
  }
  return found;
}

ArchiveGame failure(const QString& message) { return ArchiveGame{false, QString(), message}; }

bool isGameFileName(const QString& name) {
  return name.endsWith(".gg", Qt::CaseInsensitive) || name.endsWith(".sms", Qt::CaseInsensitive);
}

// An archive that holds no game named like it: its own bytes are no game either, so the
// user is told which games it does hold.
QString noGameOfThatNameMessage(const QString& archiveName, const QString& baseName,
                                const QStringList& extracted) {
  QStringList games;
  for (const QString& name : extracted)
    if (isGameFileName(name)) games << name;
  games.sort(Qt::CaseInsensitive);
  QString text = QStringLiteral("The archive %1 holds no game named %2.gg or %2.sms.")
                     .arg(archiveName, baseName);
  if (games.isEmpty()) return text + QStringLiteral("\n\nIt holds no .gg or .sms game at all.");
  return text + QStringLiteral(
                    "\n\nThe games it holds: %1.\n\nAn archive loads the game named "
                    "like the archive itself.")
                    .arg(games.join(", "));
}

}  // namespace

ArchiveGame extractArchiveGame(const QString& archivePath, const QString& folderPath,
                               const ZipPasswordRequest& askPassword) {
  const QString folder = folderPath.endsWith('/') ? folderPath : folderPath + '/';
  const ZipExtractResult result = extractZipArchive(archivePath, folder, askPassword);
  const QString archiveName = QFileInfo(archivePath).fileName();
  if (!result.ok) {
    return failure(QStringLiteral("The archive %1 could not be extracted.\n\n%2")
                       .arg(archiveName, result.errorText));
  }
  const QString baseName = QString::fromStdString(gameBaseName(archivePath.toStdString()));
  // Other entries may be damaged without harm; the game itself must have come out whole
  // (an older copy of it in the folder is no substitute).
  for (const ZipEntryFault& fault : result.damaged) {
    if (!isGameOfArchive(fault.name, baseName)) continue;
    return failure(QStringLiteral("The archive %1 could not be extracted: %2 %3.")
                       .arg(archiveName, fault.name, fault.reason));
  }
  const QString game = findArchiveGame(folder, baseName, result.extracted);
  // A game that was in it but stayed locked (password cancelled or wrong) is a failed
  // extraction.
  if (game.isEmpty() && !result.skipped.isEmpty()) {
    return failure(QStringLiteral("The archive %1 could not be extracted: %2 was not unlocked.")
                       .arg(archiveName, result.skipped.join(", ")));
  }
  if (game.isEmpty())
    return failure(noGameOfThatNameMessage(archiveName, baseName, result.extracted));
  return ArchiveGame{true, game, QString()};
}

bool openArchiveGame(QString& path, const QString& folder, const Dialogs& dialogs, QWidget* parent,
                     const QString& title) {
  const ZipPasswordRequest askPassword = [&](const QString&) {
    return dialogs.input ? dialogs.input(parent, zipPasswordPrompt, title, QString()) : QString();
  };
  const ArchiveGame archive = extractArchiveGame(path, folder, askPassword);
  if (!archive.ok) {
    if (dialogs.message) {
      dialogs.message(parent, archive.message, title, MessageIcon::Exclamation, MessageButtons::Ok);
    }
    return false;
  }
  path = archive.path;
  return true;
}

bool chosenGameFound(const QString& chosenPath, const Dialogs& dialogs, QWidget* parent,
                     const QString& title) {
  if (fileExists(chosenPath)) return true;
  const QString reason = pathLookupError(chosenPath);
  if (!reason.isEmpty() && dialogs.message) {
    dialogs.message(
        parent,
        QStringLiteral("%1 could not be loaded: %2.").arg(QFileInfo(chosenPath).fileName(), reason),
        title, MessageIcon::Exclamation, MessageButtons::Ok);
  }
  return false;
}

bool prepareChosenGame(Machine& machine, const QString& chosenPath, const QString& folder,
                       const Dialogs& dialogs, QWidget* parent, const QString& title,
                       GameFile& game) {
  QString path = chosenPath;
  if (path.right(3).toLower() == QLatin1String("zip") &&
      !openArchiveGame(path, folder, dialogs, parent, title)) {
    return false;
  }
  const std::string error = prepareGame(machine, path.toStdString(), game);
  if (!error.empty()) {
    if (dialogs.message) {
      dialogs.message(parent,
                      QStringLiteral("%1 could not be loaded: %2.")
                          .arg(QFileInfo(path).fileName(), QString::fromStdString(error)),
                      title, MessageIcon::Exclamation, MessageButtons::Ok);
    }
    return false;
  }
  // A game found in an archive is named by the archive, whatever the case of its entry.
  if (path != chosenPath) game.gameName = gameBaseName(chosenPath.toStdString());
  return true;
}
