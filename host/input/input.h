#pragma once
#include <array>
#include <cstdint>

struct Machine;
struct SettingsStore;
class QAction;
class QDialog;
class QMenu;
class QWidget;

// One player's controls. Every pad control is a key code (Windows virtual-key numbering);
// the joystick is read by turning its stick and buttons into those same key codes.
struct PlayerBindings {
  int32_t controllerType = 0;  // 0 control pad, 1 paddle; anything else: ignored by the keys
  int32_t upKey = 0;
  int32_t downKey = 0;
  int32_t leftKey = 0;     // also turns the paddle left
  int32_t rightKey = 0;    // also turns the paddle right
  int32_t button1Key = 0;  // also the paddle's button
  int32_t button2Key = 0;
  int32_t rapidFire1Key = 0;
  int32_t rapidFire2Key = 0;
  int32_t pauseKey = 0;         // Master System Pause, Game Gear Start
  int32_t joystickEnabled = 0;  // truth value, -1 or 0
  int32_t joystickId = 0;       // host joystick 0 or 1
  // Joystick button bits (button n is bit n-1).
  int32_t button1Mask = 4;
  int32_t button2Mask = 2;
  int32_t rapidFire1Mask = 8;
  int32_t rapidFire2Mask = 1;
  int32_t pauseMask = 512;
};

using InputBindings = std::array<PlayerBindings, 2>;

// The bindings a fresh user gets, player 0 or 1.
PlayerBindings defaultBindings(int player);
InputBindings defaultInputBindings();

// Settings sections "input0" and "input1". Values that are missing or do not fit their
// field (letters, a negative mask, a number out of range) take the key's default.
void loadInputSettings(SettingsStore& store, InputBindings& bindings);
void saveInputSettings(SettingsStore& store, const InputBindings& bindings);

// One reading of a host joystick: axes 0..65535 (centre about 32767), button n in bit n-1.
struct JoystickReading {
  int32_t x = 32767;
  int32_t y = 32767;
  uint32_t buttons = 0;
};

// Where joystick readings come from: the SDL reader in the program, a fake in tests.
// `update` runs once per poll (hot-plug, fresh state); `read` fails for a joystick that is
// absent or unreadable. Either may be null: no joystick then.
struct JoystickSource {
  void* state = nullptr;
  void (*update)(void* state) = nullptr;
  bool (*read)(void* state, int32_t joystickId, JoystickReading& reading) = nullptr;
};

// The "&Input" menu entries, kept for the refresh when a menu opens.
struct InputMenu {
  QMenu* controlMenu[2] = {nullptr, nullptr};
  QAction* controllerTypeAction[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
  QAction* configureAction = nullptr;
};

// Everything the input layer works on: the console, the players' bindings, the joysticks
// and the program's commands it has to reach. The callbacks may be left null.
struct InputContext {
  explicit InputContext(Machine& machine) : machine(machine) {}

  Machine& machine;
  InputBindings bindings = defaultInputBindings();
  JoystickSource joysticks;
  InputMenu menu;

  void* callbackContext = nullptr;
  // Backspace on key-down while rewinding is on and a game runs.
  void (*rewindOneStep)(void* context) = nullptr;
  // The Master System's Pause, for the movies to record; null delivers the interrupt.
  void (*pressPause)(void* context) = nullptr;
  // The command keys of a key-up, run before the pad releases; false ends the key-up there.
  // Joystick polls go through it too, so a command key bound to a pad control runs.
  bool (*runCommandKeyUp)(void* context, int code, int shift) = nullptr;
};

// Player 1's type as the key handlers see it: a Game Gear has no paddle.
int effectiveType(const InputContext& input);

// Keyboard and joystick events; `shift` is 1 Shift, 2 Ctrl, 4 Alt added together.
void handleKeyDown(InputContext& input, int code, int shift);
// The whole key-up: the command keys (runCommandKeyUp), then the pad releases.
void handleKeyUp(InputContext& input, int code, int shift);
// Only the pad releases of a key-up.
void handlePadKeyUp(InputContext& input, int code, int shift);

// The 1 ms poll while a game runs and no movie plays.
void pollJoysticks(InputContext& input);

// Per-read steps of the controller ports: port DC runs paddlePortStep then
// rapidFireStepOne, port DD of a Master System game runs rapidFireStepTwo.
void paddlePortStep(InputContext& input);
void rapidFireStepOne(InputContext& input);
void rapidFireStepTwo(InputContext& input);
// The steps above as the two controller ports run them.
void portAInputSteps(InputContext& input);
void portBInputSteps(InputContext& input);

// "&Control Pad" (0) and "&Paddle Control" (1) for player 0 or 1.
void selectControllerType(InputContext& input, int player, int type);

// Host joysticks through SDL: the first two devices found are joysticks 0 and 1.
// openSdlJoysticks starts SDL's joystick part (no video) and returns a source for
// InputContext::joysticks; a null `read` in it means SDL could not start.
JoystickSource openSdlJoysticks();
void closeSdlJoysticks(JoystickSource& source);

// The "&Input" menu: "&Control 1", "&Control 2" and "&Configure input...".
void buildInputMenu(QMenu* inputMenu, InputContext& input, QWidget* mainWindow);
// Check marks of the controller types; both submenus disabled while a Game Gear game runs.
void refreshInputMenu(InputContext& input);

// "Configure Input", modeless and centred on the main window; while it is open a second
// call brings it forward. Saving changes the bindings at once; the store gets them at exit.
QDialog* showConfigureInputDialog(QWidget* mainWindow, InputContext& input);
