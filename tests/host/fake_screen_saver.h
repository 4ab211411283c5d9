#pragma once
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QString>

// A stand-in for the desktop's org.freedesktop.ScreenSaver service, under a name of the
// test's own so it never meets the real one. Needs a session bus (dbus-run-session).
class FakeScreenSaver : public QDBusVirtualObject {
 public:
  explicit FakeScreenSaver(const QString& serviceName)
      : service(serviceName),
        connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, serviceName)) {
    registered = connection.isConnected() &&
                 connection.registerVirtualObject("/org/freedesktop/ScreenSaver", this) &&
                 connection.registerService(service);
  }
  ~FakeScreenSaver() override {
    connection.unregisterService(service);
    connection.unregisterObject("/org/freedesktop/ScreenSaver");
    QDBusConnection::disconnectFromBus(service);
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
    if (message.interface() != "org.freedesktop.ScreenSaver") return false;
    if (message.member() == "Inhibit") {
      ++inhibits;
      if (!message.arguments().isEmpty()) holder = message.arguments().first().toString();
      const uint32_t cookie = nextCookie++;
      active.append(cookie);
      bus.send(message.createReply(QVariant::fromValue(cookie)));
      return true;
    }
    if (message.member() == "UnInhibit" && !message.arguments().isEmpty()) {
      active.removeAll(message.arguments().first().toUInt());
      bus.send(message.createReply());
      return true;
    }
    return false;
  }
  QString introspect(const QString&) const override { return {}; }

  QString service;
  QDBusConnection connection;
  bool registered = false;
  int inhibits = 0;
  QString holder;  // the application name of the last Inhibit
  uint32_t nextCookie = 7;
  QList<uint32_t> active;  // cookies not yet released
};

// A service name of this process's own.
inline QString fakeScreenSaverName() {
  return QStringLiteral("org.morvell.test.ScreenSaver.p%1").arg(QCoreApplication::applicationPid());
}
