#pragma once
#include <QString>
#include <QStringList>

// Where a program keeps its working folders (save states, screenshots, temporary files...)
// and finds the files it ships (changelog.txt, a palette). A program run from a folder it
// can write to (a build tree, a portable copy) keeps everything in that folder. An installed
// program (<prefix>/bin with <prefix>/share/<program>/ beside it), or one whose folder cannot
// take the working folders, keeps them in the per-user data folder instead, with the same
// sub-folders and file names.
struct ProgramFolders {
  QString program;  // the executable's folder
  QString shipped;  // share/<program> of an installed program, else the program folder
  QString data;     // the working folders' parent
  bool perUser = false;
  // The first working folder that could not be created, and why; empty when all exist.
  QString failedFolder;
  QString failureReason;
};

// The per-user data folder of an application: $XDG_DATA_HOME/<name>, or
// ~/.local/share/<name> when that is unset, empty or not an absolute path.
QString userDataFolder(const QString& name);
// True for <prefix>/bin/<program> with a folder <prefix>/share/<program>.
bool isInstalledProgram(const QString& programFolder, const QString& programName);
// Where the program's shipped files are: <prefix>/share/<program> when installed, else the
// program folder.
QString shippedFolder(const QString& programFolder, const QString& programName);

// Chooses the folders and creates the working folders (names relative to the data folder,
// parents first) that are missing. programName names the share/ folder; userFolderName the
// per-user folder ("Morvell").
ProgramFolders settleProgramFolders(const QString& programFolder, const QString& programName,
                                    const QString& userFolderName,
                                    const QStringList& workingFolders);
// The one message for a working folder that could not be created; empty when there is none.
QString folderFailureMessage(const ProgramFolders& folders);
