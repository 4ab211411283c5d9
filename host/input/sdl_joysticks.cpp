#include <SDL.h>

#include "host/input/input.h"

namespace {

// Host joysticks 0 and 1 are the first two devices SDL lists at the moment of the poll.
struct SdlJoysticks {
  SDL_Joystick* device[2] = {nullptr, nullptr};
};

void closeDevice(SDL_Joystick*& device) {
  if (device) SDL_JoystickClose(device);
  device = nullptr;
}

// Picks up devices plugged in or out since the last poll, then refreshes their state.
void updateSdlJoysticks(void* state) {
  auto& joysticks = *static_cast<SdlJoysticks*>(state);
  SDL_JoystickUpdate();
  const int count = SDL_NumJoysticks();
  for (int index = 0; index < 2; ++index) {
    SDL_Joystick*& device = joysticks.device[index];
    if (index >= count) {
      closeDevice(device);
      continue;
    }
    const SDL_JoystickID wanted = SDL_JoystickGetDeviceInstanceID(index);
    if (device && (!SDL_JoystickGetAttached(device) || SDL_JoystickInstanceID(device) != wanted)) {
      closeDevice(device);
    }
    if (!device) device = SDL_JoystickOpen(index);
  }
}

int32_t axisPosition(SDL_Joystick* device, int axis) {
  if (axis >= SDL_JoystickNumAxes(device)) return 32767;
  return static_cast<int32_t>(SDL_JoystickGetAxis(device, axis)) + 32768;
}

bool readSdlJoystick(void* state, int32_t joystickId, JoystickReading& reading) {
  auto& joysticks = *static_cast<SdlJoysticks*>(state);
  if (joystickId < 0 || joystickId > 1) return false;
  SDL_Joystick* device = joysticks.device[joystickId];
  if (!device || !SDL_JoystickGetAttached(device)) return false;
  reading.x = axisPosition(device, 0);
  reading.y = axisPosition(device, 1);
  reading.buttons = 0;
  const int buttons = SDL_JoystickNumButtons(device);
  for (int button = 0; button < buttons && button < 32; ++button) {
    if (SDL_JoystickGetButton(device, button)) reading.buttons |= 1u << button;
  }
  return true;
}

}  // namespace

JoystickSource openSdlJoysticks() {
  // Without this SDL takes over SIGINT and SIGTERM, and the program no longer stops on them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  JoystickSource source;
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return source;
  source.state = new SdlJoysticks;
  source.update = updateSdlJoysticks;
  source.read = readSdlJoystick;
  return source;
}

void closeSdlJoysticks(JoystickSource& source) {
  if (source.read != readSdlJoystick) return;
  auto* joysticks = static_cast<SdlJoysticks*>(source.state);
  for (SDL_Joystick*& device : joysticks->device) closeDevice(device);
  delete joysticks;
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  source = JoystickSource{};
}
