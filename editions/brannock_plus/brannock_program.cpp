/*
 * Connects Brannock+ to the shared desktop program: makeProgram fills a DesktopProgram with
 * callbacks for menus, window size, pad keys, joysticks, full screen and closing. The per-app
 * BrannockState is made by makeBrannockState and reached through brannock(app). Settings are read
 * in build, where the background colour and sprite limit are copied into the machine's layers;
 * closing copies them back and writes the settings. Host hooks reach the movie through the
 * DesktopApp passed as context.
 */
#include "editions/brannock_plus/brannock_program.h"

#include <QDialog>

#include "core/machine.h"
#include "editions/brannock_plus/brannock_commands.h"
#include "editions/brannock_plus/brannock_plus_edition.h"
#include "editions/brannock_plus/full_screen_config_dialog.h"
#include "editions/brannock_plus/input_config_dialog.h"
#include "editions/brannock_plus/pad_keys.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"
#include "host/desktop/memory_tools_feature.h"
#include "host/platform/modeless_dialog.h"

// Closes a movie file still open when the state goes away; the shared_ptr<void> from
// makeBrannockState still runs this destructor.
BrannockState::~BrannockState() {
  if (movie.file) std::fclose(movie.file);
}

namespace {

void build(DesktopApp& app, QMenuBar* bar) {
  BrannockState& b = brannock(app);
  // A store passed in through the options is kept; only a missing one is opened here.
  if (!b.inputDialogStore.settings) {
    b.inputDialogStore = openSettingsStore(kInputDialogPositionApplication);
  }
  // Settings are read before the menus are built, and the layer switches keep these two values
  // until closing copies them back.
  b.settings = readBrannockSettings(app.store);
  LayerSwitches& layers = app.machine.layers;
  layers.backgroundColourIndex = b.settings.backgroundColour;
  layers.limitSprites = b.settings.limitSprites;
  buildBrannockMenus(app, bar);
  makePlayTimeTimers(b.playTime, app.window.get());
}

void sizeWindow(DesktopApp& app) { sizeBrannockWindow(app, brannock(app).settings.zoom); }

void preparePicture(DesktopApp& app) {
  if (app.machine.isGameGear && brannock(app).settings.gameGearBorder) {
    clearGgBorder(app.machine.frame);
  }
}

// Key-downs pass the movie to the pad code; key-ups do not.
void padKeyDown(DesktopApp& app, int code, int) {
  BrannockState& b = brannock(app);
  ::padKeyDown(app.machine, b.settings, code, &b.movie);
}
void padKeyUp(DesktopApp& app, int code, int) {
  ::padKeyUp(app.machine, brannock(app).settings, code);
}
void pollJoysticks(DesktopApp& app) {
  pollPadJoysticks(app.machine, brannock(app).settings, app.joysticks, &brannock(app).movie);
}
// Without a gamepad a poll reads nothing: Timer1 rests instead of waking the paused loop.
bool joysticksInUse(const DesktopApp& app) {
  const BrannockSettings& settings = brannock(app).settings;
  return settings.players[0].useGamepad || settings.players[1].useGamepad;
}

std::optional<DisplayMode> fullScreenMode(const DesktopApp& app) {
  const BrannockSettings& settings = brannock(app).settings;
  // No mode is returned when resolution changes are off; otherwise the configured width and height
  // are used.
  if (!settings.changeResolution) return std::nullopt;
  return DisplayMode{settings.fullScreenWidth, settings.fullScreenHeight};
}

bool fullScreenOnLoad(const DesktopApp& app) { return brannock(app).settings.fullScreenOnRom; }

void hostHooks(DesktopApp& app) {
  HostHooks& hooks = app.machine.host;
  // Captureless lambdas: the DesktopApp arrives as the context pointer and is cast back, so the
  // hooks must be given the app as context.
  hooks.recordOrReplayPortValue = [](void* context, Machine& machine, int32_t& value) {
    recordOrReplayPortValue(machine, brannock(*static_cast<DesktopApp*>(context)).movie, value);
  };
  hooks.stopMovies = [](void* context, Machine&) {
    stopMovies(*static_cast<DesktopApp*>(context));
  };
}

void closing(DesktopApp& app) {
  // Open configuration dialogs store their values on closing, before the settings go out.
  for (const char* name : {kFullScreenConfigName, kInputConfigName}) {
    if (QDialog* open = raiseOpenDialog(app.window.get(), name)) open->close();
  }
  BrannockState& b = brannock(app);
  // Layer switches changed through the menus are copied back before writing.
  b.settings.backgroundColour = app.machine.layers.backgroundColourIndex;
  b.settings.limitSprites = app.machine.layers.limitSprites;
  writeBrannockSettings(app.store, b.settings);
  syncSettings(app.store);
}

std::vector<DesktopFeature> features(const DesktopApp&) {
  // The movie's records reach the disk at each frame end, and a movie that ran out stops.
  DesktopFeature movies;
  movies.name = "movies";
  movies.frameEnd = [](DesktopApp& app, void*) { movieFrameEnd(app); };
  return {movies, memoryToolsFeature([](DesktopApp& app) { saveStateCommand(app); },
                                     [](DesktopApp& app) { loadStateCommand(app); }, false)};
}

DesktopProgram makeProgram() {
  DesktopProgram program{kBrannockPlusEdition};
  program.settingsApplication = "Halberd";
  program.loadingClearsPause = true;
  program.closeEndsProgram = true;
  program.features = features;
  program.build = build;
  program.sizeWindow = sizeWindow;
  program.preparePicture = preparePicture;
  program.padKeyDown = padKeyDown;
  program.padKeyUp = padKeyUp;
  program.commandKeyUp = runBrannockCommandKey;
  program.pollJoysticks = pollJoysticks;
  program.joysticksInUse = joysticksInUse;
  program.fullScreenMode = fullScreenMode;
  program.fullScreenOnLoad = fullScreenOnLoad;
  program.hostHooks = hostHooks;
  program.closing = closing;
  return program;
}

}  // namespace

// Built once, during static initialisation.
const DesktopProgram kBrannockProgram = makeProgram();

// Valid only when the app's program state was made by makeBrannockState.
BrannockState& brannock(DesktopApp& app) { return programStateOf<BrannockState>(app); }
const BrannockState& brannock(const DesktopApp& app) { return programStateOf<BrannockState>(app); }

std::shared_ptr<void> makeBrannockState(SettingsStore inputDialogStore) {
  auto state = std::make_shared<BrannockState>();
  state->inputDialogStore = std::move(inputDialogStore);
  return state;
}

QString brannockFolder(const DesktopApp& app, const char* name) { return workingFolder(app, name); }

void closeRom(DesktopApp& app) { unloadGame(app); }

// Goes through the window's close, the same path as its close box.
void quitBrannock(DesktopApp& app) { app.window->close(); }
