#pragma once
#include <cstdint>

struct DesktopApp;
class QObject;
class QTimer;

// A movie's playing time, counted by two timers while it plays: Timer3 adds a second every
// 1000 ms, Timer4 runs the milliseconds 1..1000 every 1 ms. They count ticks, which come
// only while the program yields to the window system, not exact time.
struct PlayTime {
  QTimer* secondsTimer = nullptr;       // Timer3
  QTimer* millisecondsTimer = nullptr;  // Timer4
  int32_t seconds = 0;
  int32_t milliseconds = 0;
};

// Makes both timers, stopped, owned by `owner`.
void makePlayTimeTimers(PlayTime& time, QObject* owner);
// Playback began: both counters from 0, both timers on.
void startPlayTime(PlayTime& time);
// Playback ended: both timers off, so that nothing after the last frame counts (a message
// box opened by the reset that follows runs their ticks too).
void stopPlayTime(PlayTime& time);
// "Time played: 12.5 seconds." in an information box titled with the program's name.
void tellTimePlayed(DesktopApp& app, PlayTime& time);
