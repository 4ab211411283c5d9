/*
 * Assembles the desktop program of each Morvell release. programOf fills a DesktopProgram with
 * this file's callbacks, and the two results are built once and picked by edition. The callbacks
 * reach Morvell's own state through morvell(app), the state that makeMorvellState creates. build
 * wires input, display modes, timers, menus and settings in that order, and closing closes the
 * sound device and saves the settings.
 */
#include "editions/morvell/morvell_program.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

#include "core/frame_loop.h"
#include "core/machine.h"
#include "editions/morvell/about_dialog.h"
#include "editions/morvell/commands.h"
#include "editions/morvell/key_commands.h"
#include "editions/morvell/morvell_edition.h"
#include "editions/morvell/morvell_features.h"
#include "editions/morvell/pro_action_replay.h"
#include "editions/morvell/time_features.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"
#include "host/desktop/presentation.h"

// The release is held by reference; makeMorvellState passes one of the two file-level release
// constants, which outlive any state.
MorvellState::MorvellState(Machine& machine, const MorvellRelease& release)
    : release(release), input(machine) {}

MorvellState::~MorvellState() { closeWaveOut(sound); }

namespace {

// Fields in order: edition, changelog entry, mute caption, No throttle needing a game, and a
// too-large zoom stepping down one size. 3.2.1 has the changelog entry; 3.2.0 has the last two.
constexpr MorvellRelease kRelease321{kMorvellEdition, true, "&Sound disabled", false, false};
constexpr MorvellRelease kRelease320{kMorvell320Edition, false, "&Disable audio", true, true};

void startTimers(DesktopApp& app) {
  MorvellState& m = morvell(app);
  // Slots 0 and 4 hold the shared front end's timers and are not created here; Timer2 is parented
  // to the window, which deletes it.
  m.timers[0] = app.joystickTimer;
  m.timers[4] = app.screenSaverTimer;
  m.timers[1] = new QTimer(app.window.get());
  m.timers[1]->setObjectName("Timer2");
  m.timers[1]->setInterval(1000);
  // Timer2's rewind snapshots belong to a feature, which connects to it. Timer3 and Timer4
  // count a movie's playing time and run only while one plays.
  makePlayTimeTimers(m.playTime, app.window.get());
  m.timers[2] = m.playTime.secondsTimer;
  m.timers[3] = m.playTime.millisecondsTimer;
  m.timers[1]->start();
}

void build(DesktopApp& app, QMenuBar* bar) {
  MorvellState& m = morvell(app);
  m.input.joysticks = app.joysticks;
  m.input.callbackContext = &app;
  // The callback captures nothing; the app comes back through callbackContext, set just above.
  m.input.runCommandKeyUp = [](void* context, int code, int shift) {
    return runCommandKeyUp(*static_cast<DesktopApp*>(context), code, shift);
  };
  m.idlePicture = makeIdlePicture();
  enumerateDisplayModes(app);
  startTimers(app);
  buildMainMenus(app, bar);
  buildResolutionMenu(app);
  // The modes are listed before the menu is built, and the last one is selected before
  // loadSettings, so a store with no full-screen size keeps that last mode.
  selectResolution(app, static_cast<int>(m.resolutions.size()) - 1);
  loadSettings(app.store, m.settings, app.machine, m.input.bindings);
  colourTables();
}

void sizeMainWindow(DesktopApp& app) { sizeWindow(app, morvell(app).settings.zoomSetting); }

QString caption(const DesktopApp& app) {
  QString caption = QStringLiteral("%1 %2").arg(productName(), app.program.edition.versionText);
  // The game name is appended only when one is known.
  if (!app.game.gameName.empty()) caption += " - " + QString::fromStdString(app.game.gameName);
  return caption;
}

void paintIdle(DesktopApp& app, QPainter& painter, const QRect& area, bool inMainWindow) {
  if (inMainWindow) {
    painter.drawImage(area, morvell(app).idlePicture);
  } else {
    painter.fillRect(area, Qt::black);
  }
}

void preparePicture(DesktopApp& app) {
  if (app.machine.isGameGear) clearGgBorder(app.machine.frame);
}

void padKeyDown(DesktopApp& app, int code, int shift) { onKeyDown(app, code, shift); }
// Pad releases go straight to the input layer, without the command part; commands have their own
// entry, program.commandKeyUp.
void padKeyUp(DesktopApp& app, int code, int shift) {
  handlePadKeyUp(morvell(app).input, code, shift);
}
void character(DesktopApp& app, int character) { onKeyPress(app, character); }
void pollJoysticks(DesktopApp& app) { pollJoysticks(morvell(app).input); }
bool joysticksInUse(const DesktopApp& app) {
  const InputBindings& bindings = morvell(app).input.bindings;
  return bindings[0].joystickEnabled || bindings[1].joystickEnabled;
}

std::optional<DisplayMode> fullScreenMode(const DesktopApp& app) {
  const HostSettings& settings = morvell(app).settings;
  // Always a mode: build selects one before the settings load, so both sizes are set.
  return DisplayMode{settings.fullScreenWidth, settings.fullScreenHeight};
}

bool fullScreenOnLoad(const DesktopApp& app) { return morvell(app).settings.fullScreenOnLoad; }

void hostHooks(DesktopApp& app) {
  HostHooks& hooks = app.machine.host;
  hooks.pushFrameSound = [](void* context, Machine& machine) {
    MorvellState& m = morvell(*static_cast<DesktopApp*>(context));
    // Nothing is generated while muted or with no game running.
    if (machine.soundMuted || !machine.running) return;
    // As many samples as the frame lasted, each at the PSG's own rate: the pitch holds at any
    // frame pace.
    const double pacedMs = (machine.noThrottle ? 1.0 : machine.speedFactor) * kFramePeriodMs;
    std::vector<uint8_t>& samples = m.sound.frameSamples;
    samples.resize(size_t(frameSoundLength(m.sound, pacedMs)));
    // With a zero length, the PSG is not run for this frame.
    if (samples.empty()) return;
    generateSamples(machine.psg, samples.data(), int(samples.size()));
    queueFrameSound(m.sound, samples.data(), int(samples.size()));
  };
  hooks.openWaveOut = [](void* context, Machine&) {
    openSoundDevice(*static_cast<DesktopApp*>(context));
  };
  hooks.portAInputStep = [](void* context, Machine&) {
    portAInputSteps(morvell(*static_cast<DesktopApp*>(context)).input);
  };
  hooks.portBInputStep = [](void* context, Machine&) {
    portBInputSteps(morvell(*static_cast<DesktopApp*>(context)).input);
  };
}

void closing(DesktopApp& app) {
  MorvellState& m = morvell(app);
  closeWaveOut(m.sound);
  saveSettings(app.store, m.settings, app.machine, m.input.bindings);
}

void gameChosen(DesktopApp& app, const QString& path) { addRecentGame(app.store, path); }

void gameLoading(DesktopApp& app) {
  Machine& machine = app.machine;
  // Each load starts with the rewind counter and both paddle positions at 0.
  machine.rewindCounter = 0;
  machine.controllers.paddlePosition[0] = 0;
  machine.controllers.paddlePosition[1] = 0;
}

// Unloading resets the machine, which opens the sound device (and says so if it cannot).
// With no game it has nothing to play, yet its thread would wake every block until the next
// load opens it again: it is closed once the game is gone.
std::vector<DesktopFeature> features(const DesktopApp& app) {
  std::vector<DesktopFeature> all = morvellFeatures(app);
  DesktopFeature sound;
  // Appended after Morvell's own features, with only a name and the unload handler.
  sound.name = "sound device";
  sound.gameUnloaded = [](DesktopApp& app, void*) { closeWaveOut(morvell(app).sound); };
  all.push_back(sound);
  return all;
}

DesktopProgram programOf(const MorvellRelease& release) {
  DesktopProgram program{release.edition};
  program.settingsApplication = "Morvell";
  program.features = features;
  program.build = build;
  program.sizeWindow = sizeMainWindow;
  program.caption = caption;
  program.paintIdle = paintIdle;
  program.preparePicture = preparePicture;
  program.padKeyDown = padKeyDown;
  program.padKeyUp = padKeyUp;
  program.commandKeyUp = runCommandKeyUp;
  program.character = character;
  program.pollJoysticks = pollJoysticks;
  program.joysticksInUse = joysticksInUse;
  program.fullScreenMode = fullScreenMode;
  program.fullScreenOnLoad = fullScreenOnLoad;
  program.hostHooks = hostHooks;
  program.closing = closing;
  program.gameChosen = gameChosen;
  program.gameLoading = gameLoading;
  return program;
}

// These are initialised after the release constants above them in the same file, so programOf sees
// those already filled in.
const DesktopProgram kProgram321 = programOf(kRelease321);
const DesktopProgram kProgram320 = programOf(kRelease320);

}  // namespace

const MorvellRelease& morvellRelease(Edition edition) {
  // Any edition other than Morvell320 gets the 3.2.1 release.
  return edition == Edition::Morvell320 ? kRelease320 : kRelease321;
}

const DesktopProgram& morvellProgram(Edition edition) {
  return edition == Edition::Morvell320 ? kProgram320 : kProgram321;
}

// programStateOf gives the front end's per-program state as a MorvellState; it must be the one
// makeMorvellState made.
MorvellState& morvell(DesktopApp& app) { return programStateOf<MorvellState>(app); }
const MorvellState& morvell(const DesktopApp& app) { return programStateOf<MorvellState>(app); }

std::shared_ptr<void> makeMorvellState(Machine& machine, Edition edition) {
  return std::make_shared<MorvellState>(machine, morvellRelease(edition));
}

const char* productName() { return "Morvell"; }

void sizeWindow(DesktopApp& app, int zoom) {
  MorvellState& m = morvell(app);
  // chooseZoom picks the applied zoom from the request, the screen height and the release's rule.
  // Each step is 256x192, so zoom 3 gives 768x576, and the applied z is stored back in
  // zoomSetting.
  const int z = chooseZoom(zoom, screenHeightLogical(app), m.release.zoomTooLargeStepsDown);
  app.window->setPictureSize(256 * z, 192 * z);
  m.settings.zoomSetting = z;
}

void enumerateDisplayModes(DesktopApp& app) {
  std::vector<DisplayMode>& resolutions = morvell(app).resolutions;
  resolutions.clear();
  // listModes may be absent; distinctDisplayModes drops repeated modes.
  if (app.displayModes.listModes) resolutions = distinctDisplayModes(app.displayModes.listModes());
  // A layer that lists nothing still has the desktop it runs on.
  if (resolutions.empty()) {
    resolutions.push_back(DisplayMode{app.screenWidthPixels, app.screenHeightPixels});
  }
}

void selectResolution(DesktopApp& app, int index) {
  MorvellState& m = morvell(app);
  // Out-of-range indexes leave the full-screen size as it was.
  if (index < 0 || index >= static_cast<int>(m.resolutions.size())) return;
  m.settings.fullScreenWidth = m.resolutions[index].width;
  m.settings.fullScreenHeight = m.resolutions[index].height;
}

QImage makeIdlePicture() {
  QImage image(256, 192, QImage::Format_RGB32);
  QPainter painter(&image);
  // The sky fills rows 0 to 117; the horizon is at y 118, where the floor begins.
  QLinearGradient sky(0, 0, 0, 118);
  sky.setColorAt(0.0, QColor(12, 16, 48));
  sky.setColorAt(1.0, QColor(150, 50, 110));
  painter.fillRect(QRect(0, 0, 256, 118), sky);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 196, 80));
  painter.setClipRect(QRect(0, 0, 256, 118));
  // The sun, radius 34, is centred on the horizon and clipped to the sky, so only its upper half
  // shows.
  painter.drawEllipse(QPointF(128, 118), 34, 34);
  painter.setClipping(false);
  // A floor of tiles running to the horizon, the console's own building blocks.
  painter.fillRect(QRect(0, 118, 256, 74), QColor(24, 8, 40));
  painter.setPen(QColor(240, 110, 170));
  // Lines fan from the middle of the horizon to bottom-edge points every 48 pixels from x -384 to
  // 640, well past both sides, so the fan covers the floor.
  for (int x = -384; x <= 640; x += 48) painter.drawLine(QPointF(128, 118), QPointF(x, 192));
  // Horizontal lines with widening gaps fall at y 120, 123, 129, 138, 150, 165 and 183; the next
  // would be 204, past the bottom.
  for (int y = 120, step = 3; y < 192; y += step, step += 3) painter.drawLine(0, y, 256, y);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(28);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 18, 256, 40), Qt::AlignCenter, productName());
  font.setBold(false);
  font.setPixelSize(10);
  painter.setFont(font);
  painter.setPen(QColor(210, 210, 235));
  painter.drawText(QRect(0, 52, 256, 16), Qt::AlignCenter, "Game > Load game... (F1)");
  return image;
}
