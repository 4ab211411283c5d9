/*
 * Routes the main window's keyboard. Key-downs and key-ups go to the input layer, which presses
 * and releases the pads and calls runCommandKeyUp back for the commands; of the typed characters
 * only Tab does anything. Commands that need a game check gameRuns first, while Escape, F9 and F10
 * work either way. After the command, featuresKeyUp sees the same key, unless F1 ends the key-up
 * early.
 */
#include "editions/morvell/key_commands.h"

#include "core/frame_loop.h"
#include "core/machine.h"
#include "editions/morvell/commands.h"
#include "editions/morvell/morvell_program.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/feature_seam.h"
#include "host/desktop/presentation.h"

namespace {
enum KeyCode {
  kBackspace = 8,
  kTab = 9,
  kPause = 19,
  kEscape = 27,
  kF1 = 112,
  kF9 = 120,
  kF10 = 121,
  kF11 = 122,
  kF12 = 123,
};
// The shift value for Shift alone, so Ctrl+Shift+Backspace (value 3) does not reset.
constexpr int kShiftAlone = 1;
}  // namespace

void onKeyDown(DesktopApp& app, int code, int shift) {
  handleKeyDown(morvell(app).input, code, shift);
}

// The input layer calls runCommandKeyUp through its callback, then releases the pads.
void onKeyUp(DesktopApp& app, int code, int shift) { handleKeyUp(morvell(app).input, code, shift); }

void onKeyPress(DesktopApp& app, int character) {
  if (character == kTab && gameRuns(app)) noThrottleCommand(app);
}

bool runCommandKeyUp(DesktopApp& app, int code, int shift) {
  const bool runs = gameRuns(app);
  switch (code) {
    case kBackspace:
      if (shift == kShiftAlone && runs) resetGameCommand(app);
      break;
    case kPause:
      if (runs) pauseGameCommand(app);
      break;
    case kEscape: toggleFullScreen(app); break;
    // In full screen, F1 leaves it and opens the load dialog, then the features see the key. In a
    // window without a game, F1 opens the dialog and returns false, so the key-up stops there. In
    // a window with a game running, F1 does nothing here.
    case kF1:
      if (app.fullScreenActive) {
        toggleFullScreen(app);
        loadGameCommand(app);
      } else if (!runs) {
        loadGameCommand(app);
        return false;
      }
      break;
    case kF9: backgroundLayerCommand(app); break;
    case kF10: spriteLayerCommand(app); break;
    case kF11:
      if (runs) manualStepCommand(app);
      break;
    case kF12:
      if (runs) saveScreenshot(app);
      break;
    default: break;
  }
  featuresKeyUp(app, code, shift);
  return true;
}
