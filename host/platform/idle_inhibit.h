#pragma once
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

// The desktop's idle inhibit through the freedesktop ScreenSaver D-Bus interface: while it
// is held the session neither blanks the screen nor locks for idleness. Calls are
// asynchronous, so a slow service never stalls a frame. Where there is no session bus or
// no such service, nothing happens and nothing is reported.
struct IdleInhibit {
  QString service = QStringLiteral("org.freedesktop.ScreenSaver");
  QString applicationName;  // shown by the desktop as who holds the inhibit
  QString reason;

  bool wanted = false;
  bool held = false;
  bool requestPending = false;  // an Inhibit call whose answer has not come yet
  bool unavailable = false;     // the service failed once: no further calls
  uint32_t cookie = 0;
  std::unique_ptr<QObject> replies;  // owns the pending-call watchers; gone with the record
};

// Asks for the inhibit to be held or released; does nothing when that is already so.
void setIdleInhibited(IdleInhibit& inhibit, bool wanted);
