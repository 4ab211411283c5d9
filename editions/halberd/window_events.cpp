#include "editions/halberd/window_events.h"

#include <glib.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

bool windowEventsPending() {
  const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  // Qt's GLib dispatchers keep window-system input, posted events and timers as sources of
  // the default main context, which GLib can poll without running them.
  if (dispatcher && dispatcher->inherits("QEventDispatcherGlib")) {
    return g_main_context_pending(nullptr);
  }
  return true;
}
