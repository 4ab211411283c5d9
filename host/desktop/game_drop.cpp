#include "host/desktop/game_drop.h"

#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "host/desktop/commands.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"

QString droppedGamePath(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    for (const char* extension : {".sms", ".gg", ".zip"}) {
      if (path.endsWith(QLatin1String(extension), Qt::CaseInsensitive)) return path;
    }
  }
  return {};
}

bool acceptsGameDrop(const DesktopApp& app, const QMimeData* data) {
  return !gameRuns(app) && !droppedGamePath(data).isEmpty();
}

void dropGame(DesktopApp& app, const QString& path) {
  DesktopApp* target = &app;
  QTimer::singleShot(0, app.window.get(), [target, path] {
    if (gameRuns(*target)) return;
    addRecentGame(target->store, path);
    loadGame(*target, path);
  });
}
