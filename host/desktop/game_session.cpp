// Loading and unloading games, and the calls the console makes into the program.
#include <QCoreApplication>
#include <QTimer>

#include "core/frame_loop.h"
#include "core/machine.h"
#include "host/desktop/commands.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"
#include "host/desktop/presentation.h"
#include "host/frontend/archive_game.h"
#include "host/platform/host_clock.h"
#include "host/platform/program_folder.h"

namespace {

DesktopApp& appOf(void* context) { return *static_cast<DesktopApp*>(context); }

}  // namespace

bool gameRuns(const DesktopApp& app) { return app.machine.running != 0; }

void installHostHooks(DesktopApp& app) {
  HostHooks& hooks = app.machine.host;
  hooks.context = &app;
  hooks.processEvents = [](void* context, Machine& machine) {
    featuresFrameEnd(appOf(context));
    // While paused the loop only waits for events; blocking here (Timer1 still wakes it
    // every millisecond) keeps the pause from spinning a core.
    QCoreApplication::processEvents(machine.paused ? QEventLoop::WaitForMoreEvents
                                                   : QEventLoop::AllEvents);
    // The desktop stays awake while a game plays, not while it is paused.
    setIdleInhibited(appOf(context).idleInhibit, machine.running && !machine.paused);
  };
  hooks.presentFrame = [](void* context, Machine&) { presentFrame(appOf(context)); };
  hooks.pushFrameSound = [](void* context, Machine& machine) {
    DesktopApp& app = appOf(context);
    if (machine.soundMuted || !machine.running) return;
    // As many samples as the frame lasted, each at the PSG's own rate: the pitch holds at any
    // frame pace.
    const double pacedMs = (machine.noThrottle ? 1.0 : machine.speedFactor) * kFramePeriodMs;
    std::vector<uint8_t>& samples = app.sound.frameSamples;
    samples.resize(size_t(frameSoundLength(app.sound, pacedMs)));
    if (samples.empty()) return;
    generateSamples(machine.psg, samples.data(), int(samples.size()));
    queueFrameSound(app.sound, samples.data(), int(samples.size()));
  };
  hooks.openWaveOut = [](void* context, Machine&) { openSoundDevice(appOf(context)); };
  hooks.nowMs = [](void*) { return hostMilliseconds(); };
  hooks.sleepMs = [](void*, int64_t milliseconds) { sleepMilliseconds(milliseconds); };
  hooks.portAInputStep = [](void* context, Machine&) { portAInputSteps(appOf(context).input); };
  hooks.portBInputStep = [](void* context, Machine&) { portBInputSteps(appOf(context).input); };
}

void loadGame(DesktopApp& app, const QString& chosenPath) {
  Machine& machine = app.machine;
  if (!chosenGameFound(chosenPath, app.dialogs, app.window.get(), productName())) return;
  machine.rewindCounter = 0;
  GameFile game;
  if (!prepareChosenGame(machine, chosenPath, workingFolder(app, "\\folders\\temporary\\"),
                         app.dialogs, app.window.get(), productName(), game)) {
    return;
  }
  app.game = game;
  app.idlePictureVisible = false;
  app.window->setWindowTitle(windowCaption(app));
  if (app.settings.fullScreenOnLoad) toggleFullScreen(app);
  featuresGameLoaded(app);
  machine.controllers.paddlePosition[0] = 0;
  machine.controllers.paddlePosition[1] = 0;
  resetMachine(machine);
  // A game loaded from inside another game's frame loop runs its own loop here; when it is
  // unloaded `running` is clear, so the outer loop ends too instead of resuming the old game.
  machine.running = -1;
  app.timers[0]->start();
  runFrameLoop(machine);
}

void unloadGame(DesktopApp& app) {
  Machine& machine = app.machine;
  resetMachine(machine);
  machine.running = 0;
  machine.paused = 0;
  app.timers[0]->stop();
  deleteFilesInFolder(workingFolder(app, "\\folders\\temporary\\"));
  featuresGameUnloaded(app);
  app.game.gameName.clear();
  machine.isGameGear = 0;
  app.idlePictureVisible = true;
  setIdleInhibited(app.idleInhibit, false);
  app.window->setWindowTitle(windowCaption(app));
  app.window->picScreen()->update();
  if (app.fullScreen) app.fullScreen->picScreen()->update();
}
