/*
 * Puts Halberd on the shared desktop front end: makeProgram fills a DesktopProgram with this
 * file's hooks for building the menus, the pad keys, host hooks and starting and stopping a game,
 * and kHalberdProgram holds the result. Halberd's own state is a HalberdState, made by
 * makeHalberdState, handed to the front end as programState and reached again through halberd().
 * prepareHalberd must run before any window is made: it loads the colour table from the first
 * sms.pal found in paletteLocations and sets the pad bytes and slot 2. startHalberd runs it and
 * only then calls createDesktopApp.
 */
#include "editions/halberd/halberd_program.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenuBar>
#include <QSettings>
#include <array>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/machine.h"
#include "editions/halberd/halberd_edition.h"
#include "editions/halberd/window_events.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"
#include "host/palette/palette_file.h"
#include "host/platform/data_folders.h"
#include "host/platform/dialogs.h"

namespace {

// Windows virtual-key codes of the pad keys.
enum KeyCode {
  kEnter = 0x0D,
  kLeft = 0x25,
  kUp = 0x26,
  kRight = 0x27,
  kDown = 0x28,
  kX = 0x58,
  kZ = 0x5A
};

// One pad key: its code, a member pointer to the ControllerState byte it drives, and the single
// bit it owns in that byte.
struct KeyBinding {
  int code;
  int32_t ControllerState::*byte;
  int32_t bit;
};

// Six keys share portDcValue, each with its own bit, and Enter alone drives ggPort0Value; a held
// key has its bit clear, so 0xFF in a byte means no key of that byte is held.
constexpr std::array<KeyBinding, 7> kKeys{{
    {kUp, &ControllerState::portDcValue, 0x01},
    {kDown, &ControllerState::portDcValue, 0x02},
    {kLeft, &ControllerState::portDcValue, 0x04},
    {kRight, &ControllerState::portDcValue, 0x08},
    {kZ, &ControllerState::portDcValue, 0x10},
    {kX, &ControllerState::portDcValue, 0x20},
    {kEnter, &ControllerState::ggPort0Value, 0x80},  // both Enter keys
}};

// Linear search over the seven bindings; it returns null for any unbound key, and padKeyDown and
// padKeyUp then do nothing.
const KeyBinding* bindingFor(int code) {
  for (const KeyBinding& binding : kKeys) {
    if (binding.code == code) return &binding;
  }
  return nullptr;
}

// Held keys clear their bit, released keys set it again.
void padKeyDown(DesktopApp& app, int code, int) {
  // Example: Left held turns portDcValue 0xFF into 0xFB by clearing bit 0x04; a repeated press
  // leaves 0xFB as it is.
  if (const KeyBinding* binding = bindingFor(code))
    app.machine.controllers.*binding->byte &= ~binding->bit;
}

// Setting a bit is idempotent, so a release with no press before it leaves the byte unchanged.
void padKeyUp(DesktopApp& app, int code, int) {
  if (const KeyBinding* binding = bindingFor(code))
    app.machine.controllers.*binding->byte |= binding->bit;
}

// The command is connected with the action itself as context object, so Qt drops the connection
// when the action is destroyed.
QAction* addEntry(QMenu* menu, const char* caption, const char* shortcut, auto command) {
  QAction* action = menu->addAction(caption);
  action->setShortcut(QKeySequence(shortcut));
  QObject::connect(action, &QAction::triggered, action, command);
  return action;
}

// Each action is kept in HalberdState so that stopGame and togglePause can reach the pause check
// mark. The lambdas hold the app by pointer, so the app must outlive its menus.
void build(DesktopApp& app, QMenuBar* bar) {
  HalberdState& h = halberd(app);
  DesktopApp* a = &app;
  QMenu* file = bar->addMenu("file");
  h.loadRom = addEntry(file, "load rom...", "Ctrl+L", [a] { loadRom(*a); });
  h.closeRom = addEntry(file, "close rom", "Ctrl+C", [a] { unloadGame(*a); });
  file->addSeparator();
  h.quit = addEntry(file, "quit", "Ctrl+Q", [a] { a->window->close(); });
  QMenu* vm = bar->addMenu("vm");
  h.reset = addEntry(vm, "reset", "Ctrl+R", [a] { resetConsole(*a); });
  h.pause = addEntry(vm, "pause", "Ctrl+P", [a] { togglePause(*a); });
  h.pause->setCheckable(true);
  // The picture is shown 1:1 and the window keeps its size.
  app.window->picScreen()->setFixedSize(kScreenWidth, kScreenHeight);
}

// The machine passes the app as context; a function given to makeHalberdState takes precedence,
// and without one the window system is asked through windowEventsPending.
void hostHooks(DesktopApp& app) {
  HostHooks& hooks = app.machine.host;
  hooks.inputPending = [](void* context) {
    const HalberdState& h = halberd(*static_cast<DesktopApp*>(context));
    return h.inputPending ? h.inputPending() : windowEventsPending();
  };
}

// Loads the file, resets the video processor and CPU, marks the machine running and stays inside
// runFrameLoop until running is cleared; only then is one repaint of the picture area asked for.
void runGame(DesktopApp& app, const QString& path) {
  Machine& machine = app.machine;
  GameFile game;
  // A file gone since it was chosen leaves memory as it was; the game runs on that.
  prepareGame(machine, path.toStdString(), game);
  resetVdp(machine);
  resetCpu(machine);
  // -1 is the true value, the same one togglePause gives paused.
  machine.running = -1;
  runFrameLoop(machine);
  app.window->picScreen()->update();
}

// Clearing running ends runFrameLoop; paused and the menu tick are cleared as well, so the next
// game does not start paused.
void stopGame(DesktopApp& app) {
  app.machine.running = 0;
  app.machine.paused = 0;
  halberd(app).pause->setChecked(false);
}

// Only these six hooks are set here; every other member keeps what DesktopProgram's constructor
// gives it.
DesktopProgram makeProgram() {
  DesktopProgram program{kHalberdEdition};
  program.build = build;
  program.padKeyDown = padKeyDown;
  program.padKeyUp = padKeyUp;
  program.hostHooks = hostHooks;
  program.runGame = runGame;
  program.stopGame = stopGame;
  return program;
}

}  // namespace

const DesktopProgram kHalberdProgram = makeProgram();

HalberdState& halberd(DesktopApp& app) { return programStateOf<HalberdState>(app); }

// Type-erased into a shared_ptr<void> for DesktopOptions::programState; halberd() reads it back as
// a HalberdState.
std::shared_ptr<void> makeHalberdState(bool (*inputPending)()) {
  auto state = std::make_shared<HalberdState>();
  state->inputPending = inputPending;
  return state;
}

// Not installed: one path, beside the program. Installed: the per-user copy comes first, then the
// shipped one, so a user's own sms.pal wins.
QStringList paletteLocations(const QString& programFolder) {
  const QString name = QString::fromLatin1(kPaletteFileName);
  if (!isInstalledProgram(programFolder, kHalberdEdition.commandName)) {
    return {QDir(programFolder).filePath(name)};
  }
  return {QDir(userDataFolder(kHalberdEdition.name)).filePath(name),
          QDir(shippedFolder(programFolder, kHalberdEdition.commandName)).filePath(name)};
}

bool prepareHalberd(Machine& machine, const QString& programFolder, const Dialogs& dialogs) {
  // Halberd keeps no settings, yet a Qt file dialog writes its history and last folder into
  // the user's QtProject.conf whenever it closes. Qt's own per-user store is pointed where
  // no file can ever be, so nothing is written there (nor read).
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
  // The error lambda always returns false, so each failing branch can return its result directly.
  const QStringList locations = paletteLocations(programFolder);
  auto error = [&dialogs](const QString& text) {
    dialogs.message(nullptr, text, "Error", MessageIcon::Critical, MessageButtons::Ok);
    return false;
  };
  bool found = false;
  for (const QString& path : locations) {
    std::string why;
    const PaletteStatus status = readPaletteFile(path.toStdString(), machine.smsColourTable, why);
    // Missing only moves on to the next location.
    if (status == PaletteStatus::Missing) continue;
    // A damaged file is told, not passed over for the next one: its colours were wanted.
    if (status == PaletteStatus::Unreadable) {
      return error(QStringLiteral("Master System Color Palette File '%1' cannot be read: %2.")
                       .arg(QDir::toNativeSeparators(path), QString::fromStdString(why)));
    }
    // Any other status means the colours are now in smsColourTable; later locations are not tried.
    found = true;
    break;
  }
  // Every location was missing: the message lists each path tried, one per line.
  if (!found) {
    QStringList places;
    for (const QString& path : locations) places << QDir::toNativeSeparators(path);
    return error(QStringLiteral("%1\n\nLooked for it as:\n%2")
                     .arg(kPaletteMissingMessage, places.join('\n')));
  }
  // 0xFF leaves every pad bit set, so the game starts with no key held.
  machine.controllers.portDcValue = 0xFF;
  machine.controllers.ggPort0Value = 0xFF;
  machine.memory.romInSlotTwo = -1;
  return true;
}

// Returns null when the palette step fails, before any window exists; otherwise the HalberdState
// carries inputPending, so a test can replace the window-system check.
std::unique_ptr<DesktopApp> startHalberd(Machine& machine, const QString& folder,
                                         const Dialogs& dialogs, bool (*inputPending)()) {
  if (!prepareHalberd(machine, folder, dialogs)) return nullptr;
  DesktopOptions options;
  options.programFolder = folder;
  options.programName = "halberd";
  options.dialogs = dialogs;
  options.programState = makeHalberdState(inputPending);
  return createDesktopApp(kHalberdProgram, machine, std::move(options));
}

// An empty path ends the command with the current game left as it is.
void loadRom(DesktopApp& app) {
  const QString path = chooseGameFile(app, "load rom", "supported files (*.gg;*.sms)|*.gg;*.sms");
  if (path.isEmpty()) return;
  loadGame(app, path);
}

// No file is reloaded: only the video processor and the CPU are reset.
void resetConsole(DesktopApp& app) {
  resetVdp(app.machine);
  resetCpu(app.machine);
}

// Flips paused between 0 and -1 and mirrors it in the checkable pause action, so the menu tick
// matches the machine.
void togglePause(DesktopApp& app) {
  Machine& machine = app.machine;
  machine.paused = machine.paused ? 0 : -1;
  halberd(app).pause->setChecked(machine.paused != 0);
  // The stopped picture stays on screen.
  if (machine.paused) app.window->picScreen()->update();
}
