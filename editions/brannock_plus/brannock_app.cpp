/*
 * Sets up and drives the desktop front end around a Machine. createBrannockApp fills a BrannockApp
 * from its options, falling back to system defaults, then reads the settings and wraps the
 * machine's frame buffer in a QImage. It goes on to create the main and full-screen windows, the
 * memory tools and two timers, and finally installs HostHooks whose context points back at the
 * app. loadRom prepares a game, resets the machine and enters runFrameLoop, which calls back into
 * processEvents and presentFrame once per frame. closeRom clears running so that loop ends, and
 * quitBrannock closes any game, saves the settings and quits Qt.
 */
#include "editions/brannock_plus/brannock_app.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "core/frame_loop.h"
#include "core/machine.h"
#include "editions/brannock_plus/brannock_commands.h"
#include "editions/brannock_plus/brannock_files.h"
#include "editions/brannock_plus/brannock_window.h"
#include "editions/brannock_plus/full_screen_config_dialog.h"
#include "editions/brannock_plus/input_config_dialog.h"
#include "editions/brannock_plus/pad_keys.h"
#include "host/frontend/archive_game.h"
#include "host/frontend/keyboard_watch.h"
#include "host/platform/host_clock.h"
#include "host/platform/modeless_dialog.h"
#include "host/platform/program_folder.h"
#include "host/platform/screen_saver.h"
#include "tools/memory_tools.h"

BrannockApp::BrannockApp(Machine& machine) : machine(machine) {}

BrannockApp::~BrannockApp() {
  // The console outlives the windows: leave it calling nothing of ours.
  if (machine.host.context == this) machine.host = HostHooks{};
  // A movie stream still open at teardown is closed here.
  if (movie.file) std::fclose(movie.file);
}

namespace {

// Recovers the app from the void* context in HostHooks. This is valid only while hooks.context is
// this app, which the destructor checks before leaving.
BrannockApp& appOf(void* context) { return *static_cast<BrannockApp*>(context); }

void showError(BrannockApp& app, const QString& text) {
  // With no message hook there is nowhere to show the error, so it is dropped.
  if (!app.dialogs.message) return;
  app.dialogs.message(app.window.get(), text, kBrannockName, MessageIcon::Exclamation,
                      MessageButtons::Ok);
}

// Picks the full-screen picture while full screen is active and the window's picture otherwise, so
// repaints go to the one on display.
PictureArea* pictureInUse(BrannockApp& app) {
  return app.fullScreenActive ? app.fullScreen->picScreen() : app.window->picScreen();
}

PictureHooks brannockPictureHooks(BrannockApp& app) {
  BrannockApp* a = &app;
  PictureHooks hooks;
  hooks.paint = [a](QPainter& painter, const QRect& area, bool) {
    Machine& machine = a->machine;
    // Without a running game the area is painted black rather than showing frameImage.
    if (!machine.running) {
      painter.fillRect(area, Qt::black);
      return;
    }
    // The border is cleared in the machine's frame buffer itself, which frameImage shares, so it
    // must happen before the image is drawn.
    if (machine.isGameGear && a->settings.gameGearBorder) clearGgBorder(machine.frame);
    painter.drawImage(area, a->frameImage);
  };
  hooks.keyDown = [a](int code, int shift) { brannockKeyDown(*a, code, shift); };
  hooks.keyUp = [a](int code, int shift) { brannockKeyUp(*a, code, shift); };
  hooks.strayKeyUp = [a](int code, int) { padKeyUp(a->machine, a->settings, code); };
  hooks.keysDown = &app.keysDown;
  return hooks;
}

void installHostHooks(BrannockApp& app) {
  HostHooks& hooks = app.machine.host;
  // Resetting to defaults first leaves no hook from an earlier installation in place.
  hooks = HostHooks{};
  hooks.context = &app;
  hooks.processEvents = [](void* context, Machine& machine) {
    BrannockApp& app = appOf(context);
    // This runs each time the frame loop calls processEvents, and movieFrameEnd goes before any
    // events are handled.
    movieFrameEnd(app);
    // The memory editor is refreshed only when its window exists and is visible.
    if (app.memoryTools && app.memoryTools->editor.window &&
        app.memoryTools->editor.window->isVisible()) {
      refreshMemoryEditor(*app.memoryTools);
    }
    // While paused the loop only waits for events, without spinning a core.
    QCoreApplication::processEvents(machine.paused ? QEventLoop::WaitForMoreEvents
                                                   : QEventLoop::AllEvents);
    // The desktop stays awake while a game plays, not while it is paused.
    setIdleInhibited(app.idleInhibit, machine.running && !machine.paused);
  };
  hooks.presentFrame = [](void* context, Machine& machine) {
    BrannockApp& app = appOf(context);
    if (!machine.running) return;  // the last frame end of a loop that is ending
    if (machine.isGameGear && app.settings.gameGearBorder) clearGgBorder(machine.frame);
    pictureInUse(app)->repaint();
  };
  hooks.nowMs = [](void*) { return hostMilliseconds(); };
  hooks.sleepMs = [](void*, int64_t milliseconds) { sleepMilliseconds(milliseconds); };
  hooks.recordOrReplayPortValue = [](void* context, Machine& machine, int32_t& value) {
    recordOrReplayPortValue(machine, appOf(context).movie, value);
  };
  hooks.stopMovies = [](void* context, Machine&) { stopMovies(appOf(context)); };
}

void applySettingsToMachine(BrannockApp& app) {
  // Only the background colour and the sprite limit are pushed into the machine. quitBrannock
  // reads both back before saving, because the machine's copies may change while it runs.
  LayerSwitches& layers = app.machine.layers;
  layers.backgroundColourIndex = app.settings.backgroundColour;
  layers.limitSprites = app.settings.limitSprites;
}

}  // namespace

// Builds the data folder plus name, with a trailing slash: data "/x" and name "temporary" give
// "/x/temporary/".
QString brannockFolder(const BrannockApp& app, const char* name) {
  return app.folders.data + '/' + name + '/';
}

// running is an int truth value, so any non-zero value counts as running.
bool gameRuns(const BrannockApp& app) { return app.machine.running != 0; }

std::unique_ptr<BrannockApp> createBrannockApp(Machine& machine, BrannockOptions options) {
  auto owned = std::make_unique<BrannockApp>(machine);
  BrannockApp& app = *owned;
  // Each empty option, or one whose hook is missing, falls back to a system default. This covers
  // the folder, the executable name, both settings stores, the dialogs and the display modes.
  const QString folder = options.programFolder.isEmpty() ? programFolder() : options.programFolder;
  const QString name = options.programName.isEmpty()
                           ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                           : options.programName;
  app.store = options.store.settings ? std::move(options.store)
                                     : openSettingsStore(kBrannockSettingsApplication);
  app.inputDialogStore = options.inputDialogStore.settings
                             ? std::move(options.inputDialogStore)
                             : openSettingsStore(kInputDialogPositionApplication);
  app.dialogs = options.dialogs.message ? options.dialogs : qtDialogs();
  // The given display modes are kept if either of their hooks is set.
  app.displayModes = options.displayModes.listModes || options.displayModes.currentMode
                         ? options.displayModes
                         : systemDisplayModes();
  app.joysticks = options.joysticks;
  app.folders = settleProgramFolders(folder, name, kBrannockName, brannockFolderNames());
  app.settings = readBrannockSettings(app.store);
  applySettingsToMachine(app);
  // Records the desktop's display mode before any switch to full screen can change it.
  app.startupMode = desktopDisplayMode(app.displayModes);

  // The QImage wraps the machine's pixel buffer without copying it, at 4 bytes per pixel in RGB32,
  // so a repaint shows whatever the core last wrote. The buffer must outlive the image.
  app.frameImage = QImage(reinterpret_cast<uchar*>(machine.frame.pixels.data()), kScreenWidth,
                          kScreenHeight, kScreenWidth * 4, QImage::Format_RGB32);
  app.pictureHooks = brannockPictureHooks(app);
  app.window = std::make_unique<BrannockWindow>(app);
  BrannockApp* a = &app;
  // The callback toggles out of full screen when full screen is active, and returns whether it
  // handled the request.
  app.fullScreen = std::make_unique<FullScreenWindow>(app.pictureHooks, kBrannockName, [a] {
    if (!a->fullScreenActive) return false;
    toggleFullScreenCommand(*a);
    return true;
  });
  // Keyboard input is routed to whichever window and picture are on display, and key releases that
  // arrive without a press go to the pad.
  watchKeyboardHome(app.window.get(),
                    KeyboardHome{[a]() -> QWidget* {
                                   if (a->fullScreenActive) return a->fullScreen.get();
                                   return a->window.get();
                                 },
                                 [a]() -> QWidget* { return pictureInUse(*a); }, &app.keysDown,
                                 [a](int code) { padKeyUp(a->machine, a->settings, code); }});
  MemoryToolsHooks toolHooks;
  toolHooks.saveState = [a] { saveStateCommand(*a); };
  toolHooks.loadState = [a] { loadStateCommand(*a); };
  toolHooks.dialogs = app.dialogs;
  toolHooks.bookmarksChanged = [a](const std::vector<std::string>& entries) {
    writeGameBookmarks(*a, entries);
  };
  app.memoryTools = createMemoryTools(machine, toolHooks, app.window.get(),
                                      MemoryToolsOptions{.bookmarks = true});

  // Qt parenting gives ownership to the main window. loadRom starts the timer and closeRom stops
  // it.
  app.joystickTimer = new QTimer(app.window.get());
  app.joystickTimer->setObjectName("Timer1");
  // With a 1 ms interval the joysticks are polled as often as the event loop allows. Polling is
  // skipped while no game runs or a movie plays.
  app.joystickTimer->setInterval(1);
  QObject::connect(app.joystickTimer, &QTimer::timeout, app.joystickTimer, [a] {
    if (a->machine.running && !a->machine.moviePlaying) {
      pollPadJoysticks(a->machine, a->settings, a->joysticks);
    }
  });
  // The X server's own screen saver knows nothing of the idle inhibit.
  auto* screenSaverTimer = new QTimer(app.window.get());
  // Every 59 seconds the screen saver is kept off, but only while a game runs unpaused.
  screenSaverTimer->setInterval(59000);
  QObject::connect(screenSaverTimer, &QTimer::timeout, screenSaverTimer, [a] {
    if (a->machine.running && !a->machine.paused) keepScreenSaverOff();
  });
  screenSaverTimer->start();
  app.idleInhibit.applicationName = kBrannockName;
  app.idleInhibit.reason = QStringLiteral("A game is running");
  // Hooks are installed only after everything they reach (windows, memory tools, movie state) is
  // built.
  installHostHooks(app);
  sizeBrannockWindow(app, app.settings.zoom);
  return owned;
}

void startBrannock(BrannockApp& app, const QString& commandLineGame) {
  app.window->show();
  app.window->picScreen()->setFocus();
  const QString folderMessage = folderFailureMessage(app.folders);
  if (!folderMessage.isEmpty()) showError(app, folderMessage);
  QString path = commandLineGame;
  // Quotes are stripped, so a quoted command-line path containing spaces still loads.
  path.remove(QLatin1Char('"'));
  if (!path.isEmpty()) loadRom(app, path);
}

void loadRom(BrannockApp& app, const QString& chosenPath) {
  Machine& machine = app.machine;
  // A failed check returns before app.game or the machine's run state are touched.
  if (!chosenGameFound(chosenPath, app.dialogs, app.window.get(), kBrannockName)) return;
  GameFile game;
  if (!prepareChosenGame(machine, chosenPath, brannockFolder(app, "temporary"), app.dialogs,
                         app.window.get(), kBrannockName, game)) {
    return;
  }
  app.game = game;
  readGameBookmarks(app);
  if (app.settings.fullScreenOnRom && !app.fullScreenActive) toggleFullScreenCommand(app);
  resetMachine(machine);
  machine.paused = 0;
  // A game loaded from inside another game's loop runs its own loop here; once it is closed
  // `running` is clear, so the outer loop ends too instead of resuming the old game.
  machine.running = -1;
  app.joystickTimer->start();
  // runFrameLoop returns only when the loop ends, so this call lasts for the game's whole run.
  runFrameLoop(machine);
}

void closeRom(BrannockApp& app) {
  Machine& machine = app.machine;
  resetMachine(machine);
  // Clearing running ends any frame loop still on the stack once control returns to it.
  machine.running = 0;
  machine.paused = 0;
  app.joystickTimer->stop();
  // Files prepared into the temporary folder are deleted when the game closes.
  deleteFilesInFolder(brannockFolder(app, "temporary"));
  app.game.gameName.clear();
  // The list goes with the game; its file stays as the last change left it.
  clearGameBookmarks(app);
  // With isGameGear clear, the paint and present hooks no longer clear a Game Gear border.
  machine.isGameGear = 0;
  setIdleInhibited(app.idleInhibit, false);
  // Both pictures are updated so that the paint hook, which now sees running clear, paints them
  // black.
  app.window->picScreen()->update();
  app.fullScreen->picScreen()->update();
}

void quitBrannock(BrannockApp& app) {
  // exitRequested makes the quit run only once, even if it is requested again while in progress.
  if (app.exitRequested) return;
  app.exitRequested = true;
  if (gameRuns(app)) closeRom(app);
  if (app.fullScreenActive) toggleFullScreenCommand(app);  // the desktop's own mode back
  // Open configuration dialogs store their values on closing, before the settings go out.
  for (const char* name : {kFullScreenConfigName, kInputConfigName}) {
    if (QDialog* open = raiseOpenDialog(app.window.get(), name)) open->close();
  }
  // The machine's current layer switches are copied back into the settings before they are
  // written.
  app.settings.backgroundColour = app.machine.layers.backgroundColourIndex;
  app.settings.limitSprites = app.machine.layers.limitSprites;
  writeBrannockSettings(app.store, app.settings);
  syncSettings(app.store);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible()) window->hide();
  }
  QCoreApplication::quit();
}
