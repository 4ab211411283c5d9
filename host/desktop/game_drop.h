#pragma once
#include <QString>
#include <functional>

class QMimeData;
class QWidget;
struct DesktopApp;

// A game dropped onto a program's main window loads as the program's own load command would
// after its file dialog, and only while that command may run.
struct GameDrop {
  std::function<bool()> accepting;           // a drop would be taken now
  std::function<void(const QString&)> load;  // runs once the drop has been answered
};

// The first local .sms, .gg or .zip file (any case) among the dropped items; empty if none.
QString droppedGamePath(const QMimeData* data);
bool acceptsGameDrop(const GameDrop& drop, const QMimeData* data);
// Makes window take game drops for as long as it lives. Refused drags show the desktop's
// no-drop cursor. The load waits until the drop has been answered: the window system's drag
// ends first and the game's frame loop runs from the program's own event handling, as after
// a menu command.
void takeGameDrops(QWidget* window, GameDrop drop);

// A dropped game loads as the program's load command would load it, and only while no game
// runs.
GameDrop desktopGameDrop(DesktopApp& app);
