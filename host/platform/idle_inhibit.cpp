/*
 * Holds or releases the desktop's idle inhibit through asynchronous ScreenSaver calls on the
 * session bus, keeping the record in step with what the caller wants. setIdleInhibited stores the
 * wish and starts a request or release only when nothing is in flight; while an Inhibit answer is
 * pending, later wishes are only recorded, and the reply handler reconciles them. A failed bus or
 * reply sets unavailable, after which setIdleInhibited makes no further calls.
 */
#include "host/platform/idle_inhibit.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

// Clears held and the cookie at once instead of waiting for the answer, so a later request can
// start straight away.
void release(IdleInhibit& inhibit) {
  QDBusMessage call = QDBusMessage::createMethodCall(inhibit.service, kPath, kInterface,
                                                     QStringLiteral("UnInhibit"));
  call << inhibit.cookie;
  QDBusConnection::sessionBus().asyncCall(call);  // the answer carries nothing we need
  inhibit.held = false;
  inhibit.cookie = 0;
}

void request(IdleInhibit& inhibit) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // With no session bus the record is marked unavailable, so setIdleInhibited makes no further
  // calls.
  if (!bus.isConnected()) {
    inhibit.unavailable = true;
    return;
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(inhibit.service, kPath, kInterface, QStringLiteral("Inhibit"));
  call << inhibit.applicationName << inhibit.reason;
  // Made on the first request; destroying it with the record deletes any watcher still waiting, so
  // the lambda never sees a dead record.
  if (!inhibit.replies) inhibit.replies = std::make_unique<QObject>();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), inhibit.replies.get());
  inhibit.requestPending = true;
  IdleInhibit* target = &inhibit;
  // The watcher dies with `replies`, so the record it points at is still there when it fires.
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [target](QDBusPendingCallWatcher* finished) {
                     finished->deleteLater();
                     target->requestPending = false;
                     // The answer to Inhibit is the uint32 cookie that UnInhibit later needs.
                     const QDBusPendingReply<uint32_t> reply = *finished;
                     if (reply.isError()) {
                       target->unavailable = true;
                       return;
                     }
                     target->held = true;
                     target->cookie = reply.value();
                     // For example, wanted goes true and then false before the answer: the cookie
                     // is handed straight back and held ends false.
                     if (!target->wanted) release(*target);  // released while asking
                   });
}

}  // namespace

void setIdleInhibited(IdleInhibit& inhibit, bool wanted) {
  // A repeated wish sends nothing.
  if (inhibit.wanted == wanted) return;
  inhibit.wanted = wanted;
  if (inhibit.unavailable || inhibit.requestPending) return;  // the answer settles it
  if (wanted && !inhibit.held) request(inhibit);
  if (!wanted && inhibit.held) release(inhibit);
}
