#pragma once
#include <QString>

struct DesktopApp;
class QMimeData;

// A game dropped onto the main window loads as "&Load game..." would load it (the recent
// list first), and only while that entry is enabled: while no game runs.

// The first local .sms, .gg or .zip file (any case) among the dropped items; empty if none.
QString droppedGamePath(const QMimeData* data);
bool acceptsGameDrop(const DesktopApp& app, const QMimeData* data);
// Loads the game once the drop has been answered: the window system's drag ends first and
// the game's frame loop runs from the program's own event handling, as after a menu command.
void dropGame(DesktopApp& app, const QString& path);
