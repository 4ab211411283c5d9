#include "host/platform/host_clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

int64_t hostMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void sleepMilliseconds(int64_t milliseconds) {
  if (milliseconds <= 0) return;
  using namespace std::chrono;
  // The system wakes us a little late every time; left alone, that lateness adds up to a
  // slower frame pace (the throttle never catches up). Waking early by the recent average
  // lateness keeps the whole sleep at the asked length on average.
  static double averageLateness = 0;  // microseconds
  const auto wake =
      steady_clock::now() + milliseconds * 1ms -
      duration_cast<steady_clock::duration>(duration<double, std::micro>(averageLateness));
  std::this_thread::sleep_until(wake);
  const double lateness = duration<double, std::micro>(steady_clock::now() - wake).count();
  // A rare long stall (the process was not scheduled) says nothing about the usual
  // lateness; counting it in full would make the next sleeps end early.
  averageLateness = averageLateness * 0.9 + std::clamp(lateness, 0.0, 1000.0) * 0.1;
}
