/*
 * Builds Brannock+'s list of working folders and the per-game state and movie file paths.
 */
#include "editions/brannock_plus/brannock_files.h"

namespace {
// Adds '/' only when it is missing: "states" and "states/" with "game.os2" both give
// "states/game.os2".
QString inFolder(const QString& folder, const QString& name) {
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}
}  // namespace

QStringList brannockFolderNames() {
  return {"states", "movies", "screenshots", "bookmarks", "temporary"};
}

QString stateFilePath(const QString& folder, const QString& gameName, int slot) {
  return inFolder(folder, QStringLiteral("%1.os%2").arg(gameName).arg(slot));
}

QString movieFilePath(const QString& folder, const QString& gameName, int slot) {
  return inFolder(folder, QStringLiteral("%1.om%2").arg(gameName).arg(slot));
}
