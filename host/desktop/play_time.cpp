#include "host/desktop/play_time.h"

#include <QTimer>

#include "features/feature_messages.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"

// Two timers count a movie's play time in ticks into PlayTime's seconds and milliseconds fields.
// startPlayTime zeroes both counts and starts both timers, and stopPlayTime halts them.
// tellTimePlayed shows the counts in a message box. makePlayTimeTimers must run first, because
// start and stop use the timers without checking them.
void makePlayTimeTimers(PlayTime& time, QObject* owner) {
  PlayTime* t = &time;
  t->secondsTimer = new QTimer(owner);
  t->secondsTimer->setObjectName("Timer3");
  t->secondsTimer->setInterval(1000);
  QObject::connect(t->secondsTimer, &QTimer::timeout, t->secondsTimer, [t] { ++t->seconds; });
  t->millisecondsTimer = new QTimer(owner);
  t->millisecondsTimer->setObjectName("Timer4");
  t->millisecondsTimer->setInterval(1);
  QObject::connect(t->millisecondsTimer, &QTimer::timeout, t->millisecondsTimer, [t] {
    // At 1000 the count goes back to 0 and is raised to 1 at once, so after the first tick it
    // cycles through 1..1000.
    if (t->milliseconds == 1000) t->milliseconds = 0;
    ++t->milliseconds;
  });
}

void startPlayTime(PlayTime& time) {
  time.seconds = 0;
  time.milliseconds = 0;
  time.secondsTimer->start();
  time.millisecondsTimer->start();
}

void stopPlayTime(PlayTime& time) {
  time.secondsTimer->stop();
  time.millisecondsTimer->stop();
}

void tellTimePlayed(DesktopApp& app, PlayTime& time) {
  // A count left at a full 1000 is reported as 0.
  if (time.milliseconds == 1000) time.milliseconds = 0;
  // With no message hook nothing is shown, though the 1000 has still been reset.
  if (!app.dialogs.message) return;
  app.dialogs.message(app.window.get(),
                      QString::fromStdString(timePlayedMessage(time.seconds, time.milliseconds)),
                      programName(app), MessageIcon::Information, MessageButtons::Ok);
}
