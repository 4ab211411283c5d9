#pragma once
#include <QString>

#include "host/platform/zip_extract.h"

struct GameFile;
struct Machine;

struct Dialogs;
class QWidget;

// A game archive opened for loading: extracted into a folder the program names, and the game
// named like the archive picked from what came out. An archive without such a game loads
// nothing; the message names the games it holds.
struct ArchiveGame {
  bool ok = false;  // false: the load is abandoned, for the reason in message
  QString path;     // the game to load
  QString message;  // the user's message when ok is false
};

ArchiveGame extractArchiveGame(const QString& archivePath, const QString& folder,
                               const ZipPasswordRequest& askPassword);

// The same for a program's game loading: a password is asked for in an input box and a
// failure told in a message box, both titled `title`. Returns false when the load is
// abandoned; otherwise path becomes the game to load.
bool openArchiveGame(QString& path, const QString& folder, const Dialogs& dialogs, QWidget* parent,
                     const QString& title);

// Whether the chosen game file is there. A missing file is no error and is passed over in
// silence, but one the system hides (a folder without search permission) is told, with the
// system's reason, in a message box titled `title`.
bool chosenGameFound(const QString& chosenPath, const Dialogs& dialogs, QWidget* parent,
                     const QString& title);

// A game chosen by the user made ready to run: an archive is opened as above, then the
// game file prepared, named by the archive when it came from one. Returns false when the
// load is abandoned; a preparation failure is then told in a message box titled `title`.
bool prepareChosenGame(Machine& machine, const QString& chosenPath, const QString& folder,
                       const Dialogs& dialogs, QWidget* parent, const QString& title,
                       GameFile& game);
