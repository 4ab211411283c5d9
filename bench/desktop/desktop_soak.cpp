// Soak measurement of the desktop program: resident memory over many game loads and over
// an hour's worth of frames, and the host work at each frame end at zoom 3. It reports
// figures and never fails on them.
//   morvell_soak [GAME] [FRAMES]   (default: the demo cartridge, 187,000 frames = one hour)
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/machine.h"
#include "editions/morvell/commands.h"
#include "editions/morvell/morvell_program.h"
#include "host/desktop/desktop_app.h"
#include "host/platform/dialogs.h"

namespace {

double residentMegabytes() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

using Clock = std::chrono::steady_clock;

double processorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Unloads the game after a number of frames and times each frame end's host work.
struct Soak {
  DesktopApp* app = nullptr;
  void (*events)(void*, Machine&) = nullptr;
  void (*present)(void*, Machine&) = nullptr;
  void (*sound)(void*, Machine&) = nullptr;
  long framesLeft = 0;
  long framesDone = 0;
  long sampleEvery = 0;
  long markFrame = 0;  // frame end whose time and processor use are noted
  Clock::time_point markTime;
  double markProcessor = 0;
  double currentMicroseconds = 0;
  // Frame-end times in whole microseconds (the last bucket takes everything longer). A
  // fixed table, so the measurement itself never adds to the memory being watched.
  std::array<long, 20001> histogram{};
  double maxMicroseconds = 0;
  void record() {
    ++histogram[std::min<size_t>(static_cast<size_t>(currentMicroseconds), histogram.size() - 1)];
    maxMicroseconds = std::max(maxMicroseconds, currentMicroseconds);
  }
  void clear() {
    histogram.fill(0);
    maxMicroseconds = 0;
  }
  double percentile(double share) const {
    long total = 0;
    for (long count : histogram) total += count;
    long seen = 0;
    for (size_t us = 0; us < histogram.size(); ++us) {
      seen += histogram[us];
      if (seen > 0 && seen >= share * total) return static_cast<double>(us);
    }
    return 0;
  }
};
Soak soak;

void timedEvents(void* context, Machine& machine) {
  const auto start = Clock::now();
  soak.events(context, machine);
  if (!machine.running) return;
  ++soak.framesDone;
  if (soak.framesDone == soak.markFrame) {
    soak.markTime = Clock::now();
    soak.markProcessor = processorSeconds();
  }
  if (soak.sampleEvery && soak.framesDone % soak.sampleEvery == 0) {
    std::printf("  after %7ld frames: %.1f MB resident\n", soak.framesDone, residentMegabytes());
  }
  if (--soak.framesLeft <= 0) unloadGame(*soak.app);
  soak.currentMicroseconds =
      std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void timedPresent(void* context, Machine& machine) {
  const auto start = Clock::now();
  soak.present(context, machine);
  if (soak.sound) soak.sound(context, machine);
  soak.currentMicroseconds +=
      std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  soak.record();
}

void play(const QString& game, long frames, long sampleEvery) {
  soak.framesLeft = frames;
  soak.sampleEvery = sampleEvery;
  loadGame(*soak.app, game);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && argv[1][0] == '-') {
    std::printf(
        "usage: morvell_soak [GAME] [FRAMES]\n"
        "Loads GAME (default: the demo) 100 times, plays FRAMES unthrottled frames\n"
        "(default 187000, an hour) and then paced ones, and reports memory and times.\n");
    return std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  QApplication application(argc, argv);
  const QString game = argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1])
                                              : QStringLiteral(MORVELL_CARTRIDGE_DIR "/demo.sms");
  const long hourOfFrames = argc > 2 ? std::max(1L, std::atol(argv[2])) : 187000;

  QTemporaryDir folder;
  auto machine = createMachine();
  DesktopOptions options;
  options.programState = makeMorvellState(*machine, Edition::Morvell321);
  options.programFolder = folder.path();
  options.store = openSettingsStoreAt(folder.path() + "/Morvell.ini");
  options.dialogs = qtDialogs();
  auto app = createDesktopApp(morvellProgram(Edition::Morvell321), *machine, std::move(options));
  startUp(*app, QString());
  zoomCommand(*app, 3);
  machine->noThrottle = -1;

  soak.app = app.get();
  soak.events = machine->host.processEvents;
  soak.present = machine->host.presentFrame;
  soak.sound = machine->host.pushFrameSound;
  machine->host.processEvents = timedEvents;
  machine->host.presentFrame = timedPresent;
  machine->host.pushFrameSound = nullptr;  // timed together with the picture

  std::printf("resident at start: %.1f MB\n", residentMegabytes());
  for (int load = 1; load <= 100; ++load) {
    play(game, 30, 0);
    if (load == 1 || load == 10 || load == 100)
      std::printf("after %3d game loads: %.1f MB resident\n", load, residentMegabytes());
  }
  soak.clear();
  soak.framesDone = 0;
  std::printf("one hour of frames (%ld), unthrottled, zoom 3:\n", hourOfFrames);
  play(game, hourOfFrames, hourOfFrames / 10);
  std::printf("frame-end host work (events, picture, sound): median %.0f us, 95th %.0f us\n",
              soak.percentile(0.5), soak.percentile(0.95));
  std::printf("resident at the end: %.1f MB\n", residentMegabytes());

  // At 100%: the pace the throttle holds and how much of a core that takes.
  // Measured from frame 50 on, so loading and the sound device's start are left out.
  constexpr long kPacedFrames = 550;
  machine->noThrottle = 0;
  soak.framesDone = 0;
  soak.markFrame = 50;
  play(game, kPacedFrames, 0);
  const double wall = std::chrono::duration<double>(Clock::now() - soak.markTime).count();
  std::printf("at 100%%: %.2f ms per frame over %ld frames, %.0f%% of one core\n",
              wall * 1000 / (kPacedFrames - soak.markFrame), kPacedFrames - soak.markFrame,
              100 * (processorSeconds() - soak.markProcessor) / wall);

  // Rewinding on: Timer2 writes a snapshot a second inside one frame end. The frames that
  // carry one show in the top percent and the maximum, beside the same run with it off.
  for (const bool rewinding : {false, true}) {
    machine->rewindEnabled = rewinding ? -1 : 0;
    soak.clear();
    soak.framesDone = 0;
    play(game, kPacedFrames, 0);
    std::printf(
        "at 100%%, rewinding %s: frame-end host work median %.0f us, 99th %.0f us, "
        "max %.0f us\n",
        rewinding ? "on " : "off", soak.percentile(0.5), soak.percentile(0.99),
        soak.maxMicroseconds);
  }
  const QDir rewinds(folder.path() + "/folders/rewinds");
  std::printf("rewind snapshots written: %lld\n",
              static_cast<long long>(rewinds.entryList(QDir::Files).size()));
  return 0;
}
