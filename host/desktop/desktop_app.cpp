#include "host/desktop/desktop_app.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>

#include "core/frame_loop.h"
#include "core/machine.h"
#include "core/vdp.h"
#include "host/desktop/archive_game.h"
#include "host/desktop/game_drop.h"
#include "host/desktop/keyboard_watch.h"
#include "host/desktop/main_window.h"
#include "host/desktop/presentation.h"
#include "host/platform/host_clock.h"
#include "host/platform/program_folder.h"
#include "host/platform/screen_saver.h"

DesktopApp::DesktopApp(const DesktopProgram& program, Machine& machine)
    : program(program), machine(machine) {}

DesktopApp::~DesktopApp() {
  // The console outlives the windows: leave it calling nothing of ours.
  if (machine.host.context == this) machine.host = HostHooks{};
  stopX11Picture(x11Picture);
  // The program's record may hold widgets owned by the main window: it goes first.
  programState.reset();
}

namespace {

// Joystick polling while paused: the frame period.
constexpr int kPausedJoystickIntervalMs = 19;

DesktopApp& appOf(void* context) { return *static_cast<DesktopApp*>(context); }

void padKeyUp(DesktopApp& app, int code, int shift) {
  if (app.program.padKeyUp) app.program.padKeyUp(app, code, shift);
}

PictureHooks makePictureHooks(DesktopApp& app) {
  DesktopApp* a = &app;
  PictureHooks hooks;
  hooks.paint = [a](QPainter& painter, const QRect& area, bool inMainWindow) {
    DesktopApp& app = *a;
    Machine& machine = app.machine;
    if (!machine.running) {
      if (app.program.paintIdle) {
        app.program.paintIdle(app, painter, area, inMainWindow);
      } else {
        painter.fillRect(area, Qt::black);
      }
      return;
    }
    // A repaint the window system asks for while paused stands for a presented frame.
    if (!app.presenting && machine.paused && machine.quirks.halfRatePresent) {
      app.presentToggle = !app.presentToggle;
    }
    if (app.program.preparePicture) app.program.preparePicture(app);
    paintScaledPicture(painter, area, app.frameImage, app.scaledFrame);
  };
  hooks.keyDown = [a](int code, int shift) {
    if (a->program.padKeyDown) a->program.padKeyDown(*a, code, shift);
  };
  hooks.keyUp = [a](int code, int shift) {
    if (a->program.commandKeyUp && !a->program.commandKeyUp(*a, code, shift)) return;
    padKeyUp(*a, code, shift);
  };
  hooks.strayKeyUp = [a](int code, int shift) { padKeyUp(*a, code, shift); };
  hooks.character = [a](int character) {
    if (a->program.character) a->program.character(*a, character);
  };
  hooks.keysDown = &app.keysDownInPicture;
  return hooks;
}

void makeTimers(DesktopApp& app) {
  DesktopApp* a = &app;
  app.joystickTimer = new QTimer(app.window.get());
  app.joystickTimer->setObjectName("Timer1");
  app.joystickTimer->setInterval(1);
  // Started by a game load: a 1 ms timer ticking with nothing to do costs a few percent of
  // a core.
  QObject::connect(app.joystickTimer, &QTimer::timeout, app.joystickTimer, [a] {
    if (a->machine.running && !a->machine.moviePlaying && a->program.pollJoysticks) {
      a->program.pollJoysticks(*a);
    }
  });
  app.screenSaverTimer = new QTimer(app.window.get());
  app.screenSaverTimer->setObjectName("Timer5");
  app.screenSaverTimer->setInterval(59000);
  // The X server's own screen saver knows nothing of the idle inhibit.
  QObject::connect(app.screenSaverTimer, &QTimer::timeout, app.screenSaverTimer, [a] {
    if (a->machine.running && !a->machine.paused) keepScreenSaverOff();
  });
  app.screenSaverTimer->start();
}

}  // namespace

const char* programName(const DesktopApp& app) { return app.program.edition.name; }

QString windowCaption(const DesktopApp& app) {
  if (app.program.caption) return app.program.caption(app);
  return programName(app);
}

QString workingFolder(const DesktopApp& app, const char* relative) {
  QString path = programPath(app.folders.data, relative);
  if (!path.endsWith('/')) path += '/';
  return path;
}

QString shippedFile(const DesktopApp& app, const char* name) {
  return app.folders.shipped + '/' + name;
}

QString commandLineGamePath(const QStringList& arguments) {
  QString line = arguments.mid(1).join(QLatin1Char(' '));
  return line.remove(QLatin1Char('"'));
}

bool gameRuns(const DesktopApp& app) { return app.machine.running != 0; }

PictureArea* pictureInUse(DesktopApp& app) {
  return app.fullScreenActive ? app.fullScreen->picScreen() : app.window->picScreen();
}

void tellUser(DesktopApp& app, const QString& text) {
  if (text.isEmpty() || !app.dialogs.message) return;
  app.dialogs.message(app.window.get(), text, programName(app), MessageIcon::Exclamation,
                      MessageButtons::Ok);
}

std::unique_ptr<DesktopApp> createDesktopApp(const DesktopProgram& program, Machine& machine,
                                             DesktopOptions options) {
  auto owned = std::make_unique<DesktopApp>(program, machine);
  DesktopApp& app = *owned;
  const EditionDescription& edition = program.edition;
  const QString folder = options.programFolder.isEmpty() ? programFolder() : options.programFolder;
  const QString name = options.programName.isEmpty()
                           ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                           : options.programName;
  if (options.store.settings) {
    app.store = std::move(options.store);
  } else if (*program.settingsApplication) {
    app.store = openSettingsStore(program.settingsApplication);
  }
  app.dialogs = options.dialogs.message ? options.dialogs : qtDialogs();
  app.displayModes = options.displayModes.listModes || options.displayModes.currentMode
                         ? options.displayModes
                         : systemDisplayModes();
  app.joysticks = options.joysticks;
  app.programState = std::move(options.programState);
  QStringList workingFolders;
  for (const char* working : edition.workingFolders) workingFolders << working;
  // Before the features, which take their folders from it.
  app.folders = settleProgramFolders(folder, name, edition.name, workingFolders);
  if (program.features) app.seam.features = program.features(app);
  for (DesktopFeature& feature : options.extraFeatures) app.seam.features.push_back(feature);
  app.frameImage = QImage(reinterpret_cast<uchar*>(machine.frame.pixels.data()), kScreenWidth,
                          kScreenHeight, kScreenWidth * 4, QImage::Format_RGB32);
  const DisplayMode desktop = desktopDisplayMode(app.displayModes);
  app.screenWidthPixels = desktop.width;
  app.screenHeightPixels = desktop.height;

  app.pictureHooks = makePictureHooks(app);
  app.window = std::make_unique<MainWindow>(app);
  DesktopApp* a = &app;
  app.fullScreen = std::make_unique<FullScreenWindow>(app.pictureHooks, edition.name, [a] {
    if (!a->fullScreenActive) return false;
    toggleFullScreen(*a);
    return true;
  });
  watchKeyboardFocus(app);
  if (*edition.temporaryFolder) takeGameDrops(app.window.get(), desktopGameDrop(app));
  makeTimers(app);
  program.build(app, app.window->menuBar());
  app.window->setWindowTitle(windowCaption(app));
  installHostHooks(app);
  startFeatures(app);
  if (program.sizeWindow) {
    program.sizeWindow(app);
  } else {
    app.window->setPictureSize(kScreenWidth, kScreenHeight);
  }
  app.idleInhibit.applicationName = edition.name;
  app.idleInhibit.reason = QStringLiteral("A game is running");
  return owned;
}

void startUp(DesktopApp& app, const QString& commandLine) {
  app.window->show();
  app.window->picScreen()->setFocus();
  // Until the window manager has placed the window, its position is not yet known, and a
  // message about the game on the command line would be centred on the wrong place.
  waitUntilExposed(app.window.get());
  tellUser(app, folderFailureMessage(app.folders));
  QString path = commandLine;
  path.remove(QLatin1Char('"'));
  if (!path.isEmpty()) loadGame(app, path);
}

void installHostHooks(DesktopApp& app) {
  HostHooks& hooks = app.machine.host;
  hooks = HostHooks{};
  hooks.context = &app;
  hooks.processEvents = [](void* context, Machine& machine) {
    DesktopApp& app = appOf(context);
    featuresFrameEnd(app);
    // Playing, Timer1 ticks once per frame end whatever its interval. Paused, the loop waits
    // for events and a 1 ms Timer1 would wake it a thousand times a second for a few percent
    // of a core: joysticks are then polled at the frame pace, as often as while playing.
    const int joystickInterval = machine.paused ? kPausedJoystickIntervalMs : 1;
    if (app.joystickTimer->interval() != joystickInterval) {
      app.joystickTimer->setInterval(joystickInterval);
    }
    // With no joystick to read, a tick would do nothing but wake the paused loop.
    // Programs without joysticks never run it.
    const bool polling = machine.running && app.program.pollJoysticks &&
                         (!app.program.joysticksInUse || app.program.joysticksInUse(app));
    if (polling != app.joystickTimer->isActive()) {
      if (polling) {
        app.joystickTimer->start();
      } else {
        app.joystickTimer->stop();
      }
    }
    QCoreApplication::processEvents(machine.paused ? QEventLoop::WaitForMoreEvents
                                                   : QEventLoop::AllEvents);
    // The desktop stays awake while a game plays, not while it is paused.
    setIdleInhibited(app.idleInhibit, machine.running && !machine.paused);
  };
  hooks.presentFrame = [](void* context, Machine&) { presentFrame(appOf(context)); };
  hooks.nowMs = [](void*) { return hostMilliseconds(); };
  hooks.sleepMs = [](void*, int64_t milliseconds) { sleepMilliseconds(milliseconds); };
  if (app.program.hostHooks) app.program.hostHooks(app);
}

void loadGame(DesktopApp& app, const QString& chosenPath) {
  if (app.program.runGame) {
    app.program.runGame(app, chosenPath);
    return;
  }
  Machine& machine = app.machine;
  const char* name = programName(app);
  if (!chosenGameFound(chosenPath, app.dialogs, app.window.get(), name)) return;
  GameFile game;
  if (!prepareChosenGame(machine, chosenPath,
                         workingFolder(app, app.program.edition.temporaryFolder), app.dialogs,
                         app.window.get(), name, game)) {
    return;
  }
  app.game = game;
  app.window->setWindowTitle(windowCaption(app));
  if (app.program.fullScreenOnLoad && app.program.fullScreenOnLoad(app) && !app.fullScreenActive)
    toggleFullScreen(app);
  if (app.program.gameLoading) app.program.gameLoading(app);
  featuresGameLoaded(app);
  resetMachine(machine);
  if (app.program.loadingClearsPause) machine.paused = 0;
  // A game loaded from inside another game's frame loop runs its own loop here; when it is
  // unloaded `running` is clear, so the outer loop ends too instead of resuming the old game.
  machine.running = -1;
  app.joystickTimer->start();
  runFrameLoop(machine);
}

void unloadGame(DesktopApp& app) {
  if (app.program.stopGame) {
    app.program.stopGame(app);
    return;
  }
  Machine& machine = app.machine;
  resetMachine(machine);
  machine.running = 0;
  machine.paused = 0;
  app.joystickTimer->stop();
  if (*app.program.edition.temporaryFolder)
    deleteFilesInFolder(workingFolder(app, app.program.edition.temporaryFolder));
  featuresGameUnloaded(app);
  app.game.gameName.clear();
  machine.isGameGear = 0;
  setIdleInhibited(app.idleInhibit, false);
  app.window->setWindowTitle(windowCaption(app));
  app.window->picScreen()->update();
  if (app.fullScreen) app.fullScreen->picScreen()->update();
}

bool closeRequest(DesktopApp& app) {
  if (app.exitRequested) return true;
  if (gameRuns(app)) {
    unloadGame(app);
    if (!app.program.closeEndsProgram) return false;
  }
  if (app.fullScreenActive) toggleFullScreen(app);  // give the desktop its own mode back
  if (app.program.closing) app.program.closing(app);
  app.exitRequested = true;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window != app.window.get() && window->isVisible()) window->close();
  }
  QCoreApplication::quit();
  return true;
}

QString chooseGameFile(DesktopApp& app, const QString& title, const QString& filter) {
  if (!app.dialogs.openFile) return {};
  // Named always, so the dialog never starts where Qt's own memory of another run left it.
  const QString start = app.lastGameFolder.isEmpty() ? QDir::currentPath() : app.lastGameFolder;
  const QString path = app.dialogs.openFile(app.window.get(), title, filter, start);
  if (!path.isEmpty()) app.lastGameFolder = QFileInfo(path).absolutePath();
  return path;
}
