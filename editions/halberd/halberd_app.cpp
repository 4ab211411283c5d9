/*
 * Ties a Machine to the Qt front end. The HalberdApp constructor installs the machine's host hooks
 * for event pumping, pending input, frame presentation and the clock, with the app as their
 * context, and the destructor clears them again. startHalberd reads the palette first and builds
 * no app when that fails; otherwise it sets the controller bytes to all released. runGame stays in
 * runFrameLoop until it returns, and the key handlers flip fixed bits in the controller bytes.
 */
#include "editions/halberd/halberd_app.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <array>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/machine.h"
#include "editions/halberd/halberd_window.h"
#include "editions/halberd/palette_file.h"
#include "editions/halberd/window_events.h"
#include "host/platform/host_clock.h"
#include "host/platform/program_folder.h"

namespace {

// One fixed key: which controller byte it drives and the bit it clears while held.
struct KeyBinding {
  int qtKey;
  int32_t ControllerState::*byte;
  int32_t bit;
};

// Fixed bindings: Return and the keypad Enter both drive Game Gear Start.
constexpr std::array<KeyBinding, 8> kKeys{{
    {Qt::Key_Up, &ControllerState::portDcValue, 0x01},
    {Qt::Key_Down, &ControllerState::portDcValue, 0x02},
    {Qt::Key_Left, &ControllerState::portDcValue, 0x04},
    {Qt::Key_Right, &ControllerState::portDcValue, 0x08},
    {Qt::Key_Z, &ControllerState::portDcValue, 0x10},
    {Qt::Key_X, &ControllerState::portDcValue, 0x20},
    {Qt::Key_Return, &ControllerState::ggPort0Value, 0x80},
    {Qt::Key_Enter, &ControllerState::ggPort0Value, 0x80},  // the keypad's Enter
}};

// Linear search that returns null for an unbound key, which both handlers then ignore.
const KeyBinding* bindingFor(int qtKey) {
  for (const KeyBinding& binding : kKeys) {
    if (binding.qtKey == qtKey) return &binding;
  }
  return nullptr;
}

// context is the HalberdApp the constructor stored in host.context.
HalberdApp& appOf(void* context) { return *static_cast<HalberdApp*>(context); }

void onProcessEvents(void*, Machine& machine) {
  // While paused nothing but an event can change anything, so wait for one.
  QCoreApplication::processEvents(machine.paused ? QEventLoop::WaitForMoreEvents
                                                 : QEventLoop::AllEvents);
}

// A caller-supplied check, when set, replaces the window's own.
bool onInputPending(void* context) {
  const HalberdApp& app = appOf(context);
  return app.options.inputPending ? app.options.inputPending() : windowEventsPending();
}

void onPresentFrame(void* context, Machine&) {
  HalberdApp& app = appOf(context);
  // repaint paints at once, so presenting is true for exactly that paint.
  app.presenting = true;
  app.window->picture()->repaint();
  app.presenting = false;
}

int64_t onNowMs(void*) { return hostMilliseconds(); }
void onSleepMs(void*, int64_t milliseconds) { sleepMilliseconds(milliseconds); }

}  // namespace

HalberdApp::HalberdApp(Machine& machine, HalberdOptions options)
    : machine(machine),
      options(std::move(options)),
      frameImage(reinterpret_cast<const uchar*>(machine.frame.pixels.data()), kScreenWidth,
                 kScreenHeight, kScreenWidth * 4, QImage::Format_RGB32) {
  HostHooks& host = machine.host;
  // Cleared first so that no hook from an earlier owner is left set.
  host = HostHooks{};
  host.context = this;
  host.processEvents = onProcessEvents;
  host.inputPending = onInputPending;
  host.presentFrame = onPresentFrame;
  host.nowMs = onNowMs;
  host.sleepMs = onSleepMs;
}

// Leaves no hook pointing at a destroyed app.
HalberdApp::~HalberdApp() { machine.host = HostHooks{}; }

std::unique_ptr<HalberdApp> startHalberd(Machine& machine, HalberdOptions options) {
  if (options.programFolder.isEmpty()) options.programFolder = programFolder();
  const QString path = QDir(options.programFolder).filePath(kPaletteFileName);
  std::string why;
  // On either failure a message is shown and no app is built, so the machine's hooks stay as they
  // were.
  switch (readPaletteFile(path.toStdString(), machine.smsColourTable, why)) {
    case PaletteStatus::Read: break;
    case PaletteStatus::Missing:
      options.dialogs.message(nullptr, kPaletteMissingMessage, "Error", MessageIcon::Critical,
                              MessageButtons::Ok);
      return nullptr;
    case PaletteStatus::Unreadable:
      // A file that is there but cannot be read would otherwise leave every colour black.
      options.dialogs.message(nullptr,
                              QString("Master System Color Palette File 'sms.pal' cannot be "
                                      "read: %1.")
                                  .arg(QString::fromStdString(why)),
                              "Error", MessageIcon::Critical, MessageButtons::Ok);
      return nullptr;
  }
  // 0xFF means every pad bit is released, since the bytes are active low.
  machine.controllers.portDcValue = 0xFF;
  machine.controllers.ggPort0Value = 0xFF;
  machine.memory.romInSlotTwo = -1;
  auto app = std::make_unique<HalberdApp>(machine, std::move(options));
  // The window is built after the app, which it is given.
  app->window = std::make_unique<HalberdWindow>(*app);
  return app;
}

void loadRom(HalberdApp& app) {
  const QString path = app.options.dialogs.openFile(app.window.get(), "load rom",
                                                    "supported files (*.gg;*.sms)|*.gg;*.sms", "");
  // An empty path loads nothing.
  if (path.isEmpty()) return;
  runGame(app, path);
}

void runGame(HalberdApp& app, const QString& path) {
  Machine& machine = app.machine;
  GameFile game;
  // A file gone since it was chosen leaves memory as it was; the game runs on that.
  prepareGame(machine, path.toStdString(), game);
  resetVdp(machine);
  resetCpu(machine);
  machine.running = -1;
  runFrameLoop(machine);
  // Reached only after runFrameLoop returns.
  app.window->picture()->update();
}

void closeRom(HalberdApp& app) {
  app.machine.running = 0;
  app.machine.paused = 0;
  app.window->pauseAction()->setChecked(false);
}

void resetConsole(HalberdApp& app) {
  resetVdp(app.machine);
  resetCpu(app.machine);
}

void togglePause(HalberdApp& app) {
  Machine& machine = app.machine;
  // The flags are 0 or -1, and any nonzero value counts as set.
  machine.paused = machine.paused ? 0 : -1;
  app.window->pauseAction()->setChecked(machine.paused != 0);
  // The stopped picture stays on screen. (No repaint on resuming: a paint while running
  // draws nothing, and the next frame comes within 19 ms.)
  if (machine.paused) app.window->picture()->update();
}

// With a game running, the first close only stops it and refuses; a second close, with nothing
// running, is allowed.
bool closeRequest(HalberdApp& app) {
  if (!app.machine.running) return true;
  closeRom(app);
  return false;
}

void halberdKeyDown(HalberdApp& app, int qtKey) {
  // Holding a key clears its bit: Z on 0xFF gives 0xEF.
  if (const KeyBinding* binding = bindingFor(qtKey))
    app.machine.controllers.*binding->byte &= ~binding->bit;
}

void halberdKeyUp(HalberdApp& app, int qtKey) {
  if (const KeyBinding* binding = bindingFor(qtKey))
    app.machine.controllers.*binding->byte |= binding->bit;
}
