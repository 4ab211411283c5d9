#pragma once
#include <QString>
#include <QStringList>

// Brannock+'s working folders under its data folder, created at start-up when missing.
QStringList brannockFolderNames();  // "states", "movies", "screenshots", "bookmarks", "temporary"

// Per-game files: "<folder>/<game>.os<slot>", "<folder>/<game>.om<slot>";
// folder may or may not end in '/'. (The bookmark file's name is the bookmarks' own.)
QString stateFilePath(const QString& folder, const QString& gameName, int slot);
QString movieFilePath(const QString& folder, const QString& gameName, int slot);
