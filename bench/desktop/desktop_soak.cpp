// Soak measurement of the desktop programs: resident memory over many game loads and over
// an hour's worth of frames, the host work at each frame end at zoom 3, and how much of a
// core a program takes playing at 100%, paused and idle. It reports figures and never fails
// on them.
//   morvell_soak [--program NAME] [--paced SECONDS] [GAME] [FRAMES]
// (default: Morvell, the demo cartridge, 187,000 frames = one hour). --paced measures only
// the processor share, SECONDS each of playing at 100%, paused and without a game.
#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/desktop/soak_program.h"
#include "core/machine.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"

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

// Runs the soak binary of another program, found beside this one, with the same arguments.
int runOtherSoak(const char* self, const char* program, int argc, char** argv) {
  const char* names[][2] = {{"morvell", "morvell_soak"},
                            {"brannock-plus", "brannock_plus_soak"},
                            {"halberd", "halberd_soak"}};
  for (const auto& [name, binary] : names) {
    if (std::strcmp(program, name) != 0) continue;
    const QString path = QFileInfo(QString::fromLocal8Bit(self)).absolutePath() + '/' + binary;
    const QByteArray file = path.toLocal8Bit();
    std::vector<char*> arguments(argv, argv + argc);
    arguments[0] = const_cast<char*>(file.constData());
    arguments.push_back(nullptr);
    execv(file.constData(), arguments.data());
    std::fprintf(stderr, "%s: cannot run %s\n", self, file.constData());
    return 1;
  }
  std::fprintf(stderr, "%s: unknown program %s (morvell, brannock-plus or halberd)\n", self,
               program);
  return 2;
}

// Processor seconds of each of the process's threads by name (from the scheduler's own
// count, finer than the tick counts of stat).
std::vector<std::pair<std::string, double>> threadTimes() {
  std::vector<std::pair<std::string, double>> times;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString folder = tasks.filePath(task);
    char name[64] = {};
    double nanoseconds = 0;
    if (FILE* comm = std::fopen((folder + "/comm").toLocal8Bit().constData(), "r")) {
      if (!std::fgets(name, sizeof name, comm)) name[0] = 0;
      std::fclose(comm);
    }
    if (FILE* stat = std::fopen((folder + "/schedstat").toLocal8Bit().constData(), "r")) {
      if (std::fscanf(stat, "%lf", &nanoseconds) != 1) nanoseconds = 0;
      std::fclose(stat);
    }
    name[std::strcspn(name, "\n")] = 0;
    times.emplace_back(name, nanoseconds / 1e9);
  }
  return times;
}

double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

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
  void (*sleep)(void*, int64_t) = nullptr;
  // The main thread's processor seconds in each frame-end piece, for the paced split. A
  // thread's clock is a system call (about 2 us in a virtual machine, seven a frame end), so
  // only one frame end in kSplitEvery is split: the measurement would otherwise add a tenth
  // of a point to the share it measures.
  static constexpr long kSplitEvery = 8;
  bool splitting = false;  // the current frame end is split
  long splitFrames = 0;
  long frameEnds = 0;
  double eventsSeconds = 0;
  double pictureSeconds = 0;
  double soundSeconds = 0;
  double sleepSeconds = 0;
  void clearSplit() {
    eventsSeconds = pictureSeconds = soundSeconds = sleepSeconds = 0;
    splitFrames = 0;
  }
  // A piece's share of `wall` seconds, from the frame ends split since the mark.
  double splitShare(double seconds, long frames, double wall) const {
    return splitFrames ? 100 * seconds * frames / splitFrames / wall : 0;
  }
  long framesLeft = 0;
  long framesDone = 0;
  long sampleEvery = 0;
  long markFrame = 0;  // frame end whose time and processor use are noted
  Clock::time_point markTime;
  double markProcessor = 0;
  double markThread = 0;
  std::vector<std::pair<std::string, double>> markThreads;
  std::vector<std::pair<std::string, double>> endThreads;
  Clock::time_point endTime;
  double endProcessor = 0;
  double endThread = 0;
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
  if (soak.splitting) {
    const double processor = threadSeconds();
    soak.events(context, machine);
    soak.eventsSeconds += threadSeconds() - processor;
  } else {
    soak.events(context, machine);
  }
  soak.currentMicroseconds +=
      std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Every frame end presents (events may be skipped where the program only takes them when
// input waits), so frames are counted here.
void timedPresent(void* context, Machine& machine) {
  const auto start = Clock::now();
  if (soak.splitting) {
    const double processor = threadSeconds();
    soak.present(context, machine);
    const double presented = threadSeconds();
    soak.pictureSeconds += presented - processor;
    if (soak.sound) soak.sound(context, machine);
    soak.soundSeconds += threadSeconds() - presented;
    ++soak.splitFrames;
  } else {
    soak.present(context, machine);
    if (soak.sound) soak.sound(context, machine);
  }
  // The next frame end is split or not as a whole, from its sleep on.
  soak.splitting = ++soak.frameEnds % Soak::kSplitEvery == 0;
  soak.currentMicroseconds +=
      std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  soak.record();
  soak.currentMicroseconds = 0;
  if (!machine.running) return;
  ++soak.framesDone;
  if (soak.framesDone == soak.markFrame) {
    soak.markTime = Clock::now();
    soak.markProcessor = processorSeconds();
    soak.markThread = threadSeconds();
    soak.markThreads = threadTimes();
    soak.clearSplit();
  }
  if (soak.sampleEvery && soak.framesDone % soak.sampleEvery == 0) {
    std::printf("  after %7ld frames: %.1f MB resident\n", soak.framesDone, residentMegabytes());
  }
  if (--soak.framesLeft <= 0) {
    // Before the unloading reset, which opens a new sound device (and thread).
    soak.endThreads = threadTimes();
    soak.endTime = Clock::now();
    soak.endProcessor = processorSeconds();
    soak.endThread = threadSeconds();
    unloadGame(*soak.app);
  }
}

void timedSleep(void* context, int64_t milliseconds) {
  if (!soak.splitting) {
    soak.sleep(context, milliseconds);
    return;
  }
  const double processor = threadSeconds();
  soak.sleep(context, milliseconds);
  soak.sleepSeconds += threadSeconds() - processor;
}

void play(const QString& game, long frames, long sampleEvery) {
  soak.framesLeft = frames;
  soak.sampleEvery = sampleEvery;
  loadGame(*soak.app, game);
}

// Zoom 3 through the program's own menu entry (Halberd has none: its picture is 1:1).
void zoomThree(DesktopApp& app) {
  if (!kSoakProgram.zoomEntry) return;
  for (QAction* action : app.window->findChildren<QAction*>()) {
    if (action->text() == kSoakProgram.zoomEntry) {
      action->trigger();
      return;
    }
  }
}

// The share of one core the process takes while `run` runs.
template <typename Run>
double coreShare(Run run) {
  const auto wallStart = Clock::now();
  const double processorStart = processorSeconds();
  run();
  const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
  return 100 * (processorSeconds() - processorStart) / wall;
}

// Processor shares at 100%: playing, paused and with no game, each for `seconds`.
void measurePaced(DesktopApp& app, const QString& game, double seconds) {
  Machine& machine = app.machine;
  machine.noThrottle = 0;
  const long frames = std::lround(seconds * 1000 / 19);
  // The first frames (the game's start, the sound device's start) are left out.
  constexpr long kSettling = 50;
  soak.framesLeft = kSettling + frames;
  soak.markFrame = kSettling;
  soak.framesDone = 0;
  loadGame(app, game);
  // Up to the last frame end: the unloading after it (the sound device waits for its thread
  // to finish a block) is no part of playing.
  const double wall = std::chrono::duration<double>(soak.endTime - soak.markTime).count();
  const double playing = 100 * (soak.endProcessor - soak.markProcessor) / wall;
  const double mainThread = 100 * (soak.endThread - soak.markThread) / wall;
  std::printf("at 100%%, playing: %.2f ms per frame over %ld frames, %.2f%% of one core\n",
              wall * 1000 / frames, frames, playing);
  // Where the main thread's share goes; the rest of the process is other threads (sound,
  // the window system's event reader).
  const double events = soak.splitShare(soak.eventsSeconds, frames, wall);
  const double picture = soak.splitShare(soak.pictureSeconds, frames, wall);
  const double sound = soak.splitShare(soak.soundSeconds, frames, wall);
  const double sleep = soak.splitShare(soak.sleepSeconds, frames, wall);
  std::printf(
      "  main thread %.2f%%: emulation %.2f%%, events %.2f%%, picture %.2f%%, sound %.2f%%, "
      "sleep %.2f%%; other threads %.2f%%\n",
      mainThread, mainThread - events - picture - sound - sleep, events, picture, sound, sleep,
      playing - mainThread);
  // Threads that lived through the whole measurement, main thread first.
  std::string others;
  const double threadWall = std::chrono::duration<double>(soak.endTime - soak.markTime).count();
  for (const auto& [name, seconds] : soak.endThreads) {
    for (const auto& [markName, markSeconds] : soak.markThreads) {
      if (markName != name || seconds < markSeconds) continue;
      char share[96];
      std::snprintf(share, sizeof share, " %s %.2f%%", name.c_str(),
                    100 * (seconds - markSeconds) / threadWall);
      others += share;
      break;
    }
  }
  std::printf("  by thread:%s\n", others.c_str());

  // Paused: the game stays loaded while the loop waits for events.
  soak.framesLeft = kSettling + 1000000;
  soak.markFrame = 0;
  soak.framesDone = 0;
  // Marked and ended by timers, which run inside the paused loop's own event processing.
  Clock::time_point pauseStart;
  double pauseProcessor = 0;
  double paused = 0;
  const int pausedMs = static_cast<int>(std::lround(seconds * 1000));
  QTimer::singleShot(0, [&] {
    machine.paused = -1;
    QTimer::singleShot(500, [&] {
      pauseStart = Clock::now();
      pauseProcessor = processorSeconds();
      QTimer::singleShot(pausedMs, [&] {
        const double wall = std::chrono::duration<double>(Clock::now() - pauseStart).count();
        paused = 100 * (processorSeconds() - pauseProcessor) / wall;
        unloadGame(app);
      });
    });
  });
  loadGame(app, game);
  std::printf("at 100%%, paused: %.2f%% of one core\n", paused);

  const double idle = coreShare([&] {
    QEventLoop wait;
    QTimer::singleShot(std::lround(seconds * 1000), &wait, &QEventLoop::quit);
    wait.exec();
  });
  std::printf("no game: %.2f%% of one core\n", idle);
}

}  // namespace

int main(int argc, char** argv) {
  double pacedSeconds = 0;
  int first = 1;
  while (first < argc && argv[first][0] == '-') {
    const char* option = argv[first];
    if (std::strcmp(option, "--program") == 0 && first + 1 < argc) {
      // Each program's soak is a binary of its own (their command sets cannot share one):
      // another program's is run in place of this one.
      if (std::strcmp(argv[first + 1], kSoakProgram.name) != 0) {
        return runOtherSoak(argv[0], argv[first + 1], argc, argv);
      }
      first += 2;
    } else if (std::strcmp(option, "--paced") == 0 && first + 1 < argc &&
               std::atof(argv[first + 1]) > 0) {
      pacedSeconds = std::atof(argv[first + 1]);
      first += 2;
    } else {
      std::printf(
          "usage: %s [--program morvell|brannock-plus|halberd] [--paced SECONDS]\n"
          "       [GAME] [FRAMES]\n"
          "Loads GAME (default: the demo) 100 times, plays FRAMES unthrottled frames\n"
          "(default 187000, an hour) and then paced ones, and reports memory and times.\n"
          "With --paced, only the share of a core at 100%%, paused and with no game,\n"
          "SECONDS each.\n",
          kSoakProgram.soakName);
      return std::strcmp(option, "--help") == 0 ? 0 : 2;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  QApplication application(argc, argv);
  const QString game = argc > first && argv[first][0]
                           ? QString::fromLocal8Bit(argv[first])
                           : QStringLiteral(MORVELL_CARTRIDGE_DIR "/demo.sms");
  const long hourOfFrames = argc > first + 1 ? std::max(1L, std::atol(argv[first + 1])) : 187000;

  QTemporaryDir folder;
  auto machine = createMachine(kSoakProgram.coreEdition);
  auto app = kSoakProgram.makeApp(*machine, folder.path());
  if (!app) return 1;
  startUp(*app, QString());
  zoomThree(*app);

  soak.app = app.get();
  soak.events = machine->host.processEvents;
  soak.present = machine->host.presentFrame;
  soak.sound = machine->host.pushFrameSound;
  machine->host.processEvents = timedEvents;
  machine->host.presentFrame = timedPresent;
  machine->host.pushFrameSound = nullptr;  // timed together with the picture
  soak.sleep = machine->host.sleepMs;
  if (soak.sleep) machine->host.sleepMs = timedSleep;

  if (pacedSeconds > 0) {
    std::printf("%s, zoom %s, %s:\n", programName(*app),
                kSoakProgram.zoomEntry ? "3" : "1 (its only size)",
                QFileInfo(game).fileName().toLocal8Bit().constData());
    measurePaced(*app, game, pacedSeconds);
    return 0;
  }
  machine->noThrottle = -1;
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
