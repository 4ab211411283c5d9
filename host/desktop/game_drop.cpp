/*
 * Lets a window take dragged-in game files. An event filter installed on the window answers
 * drag-enter and drag-move by looking for a local .sms, .gg or .zip file while the GameDrop's
 * accepting test holds. On a drop it queues the load to run from the event loop once the drop has
 * been answered. desktopGameDrop ties both tests to a DesktopApp: drops count only while no game
 * runs, and a load runs the program's gameChosen callback, when set, before loadGame.
 */
#include "host/desktop/game_drop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "host/desktop/desktop_app.h"

namespace {

class GameDropFilter : public QObject {
 public:
  // Parented to the window, so the filter is deleted with it.
  GameDropFilter(QWidget* window, GameDrop drop) : QObject(window), drop_(std::move(drop)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (acceptsGameDrop(drop_, drag->mimeData())) {
          drag->acceptProposedAction();
        } else {
          drag->ignore();
        }
        // The drag events are consumed either way; accept or ignore alone tells the window system
        // whether the drop is wanted.
        return true;
      }
      case QEvent::Drop: {
        auto* dropped = static_cast<QDropEvent*>(event);
        if (!acceptsGameDrop(drop_, dropped->mimeData())) {
          dropped->ignore();
          return true;
        }
        dropped->acceptProposedAction();
        // A game may have started by the time the queued load runs.
        QTimer::singleShot(0, this, [this, path = droppedGamePath(dropped->mimeData())] {
          if (drop_.accepting()) drop_.load(path);
        });
        return true;
      }
      default: return QObject::eventFilter(watched, event);
    }
  }

 private:
  GameDrop drop_;
};

}  // namespace

QString droppedGamePath(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    // The match is on the path's ending, ignoring case, so "Game.SMS" is taken; the first matching
    // local file wins and any others are ignored.
    for (const char* extension : {".sms", ".gg", ".zip"}) {
      if (path.endsWith(QLatin1String(extension), Qt::CaseInsensitive)) return path;
    }
  }
  return {};
}

bool acceptsGameDrop(const GameDrop& drop, const QMimeData* data) {
  return drop.accepting() && !droppedGamePath(data).isEmpty();
}

void takeGameDrops(QWidget* window, GameDrop drop) {
  window->setAcceptDrops(true);
  window->installEventFilter(new GameDropFilter(window, std::move(drop)));
}

GameDrop desktopGameDrop(DesktopApp& app) {
  // The lambdas keep a pointer to app, so app must outlive the returned GameDrop.
  DesktopApp* target = &app;
  return GameDrop{[target] { return !gameRuns(*target); },
                  [target](const QString& path) {
                    if (target->program.gameChosen) target->program.gameChosen(*target, path);
                    loadGame(*target, path);
                  }};
}
