#pragma once
#include <QString>
#include <QStringList>

// The folder holding the running executable, without a trailing '/'. Uses the application
// object when there is one, /proc/self/exe otherwise.
QString programFolder();

// Working folders under the program folder, parents first, in the order they are created.
QStringList workingFolderNames();  // "folders", "folders/save states", ...
// Turns a program-relative folder written with backslashes ("\folders\save states\") into an
// absolute path under base with '/' ("<base>/folders/save states/").
QString programPath(const QString& base, const QString& windowsRelative);
// Creates the working folders that are missing, in order. False when any is still missing.
bool createWorkingFolders(const QString& base);

// False for an empty path; otherwise true when something of that name exists.
bool fileExists(const QString& path);
bool folderExists(const QString& path);
// Why the system cannot tell whether path exists (for example "permission denied" for a
// file in a folder without search permission); empty when it plainly exists or not.
QString pathLookupError(const QString& path);
// Deletes the files directly in folder (not subfolders or their contents). Returns the
// number of files deleted; a missing or empty folder is no error.
int deleteFilesInFolder(const QString& folder);
