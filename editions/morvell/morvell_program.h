#pragma once
#include <QImage>
#include <array>
#include <memory>
#include <vector>

#include "core/console_rules.h"
#include "editions/morvell/host_settings.h"
#include "editions/morvell/main_menus.h"
#include "host/desktop/desktop_program.h"
#include "host/desktop/play_time.h"
#include "host/input/input.h"
#include "host/platform/display_modes.h"
#include "host/platform/sound_output.h"

struct DesktopApp;
struct Machine;
class AboutDialog;
class QTimer;

// What the 3.2.1 and 3.2.0 releases of the program differ in, besides the console rules.
struct MorvellRelease {
  const EditionDescription& edition;
  bool hasChangelogEntry;         // Help menu "&changelog.txt..."
  const char* soundEntryCaption;  // the Audio menu's switch
  bool noThrottleNeedsGame;       // "&No throttle" enabled only while a game runs
  bool zoomTooLargeStepsDown;     // a zoom that does not fit shrinks by one step, not to automatic
};

const MorvellRelease& morvellRelease(Edition edition);
// The desktop program of that release.
const DesktopProgram& morvellProgram(Edition edition);

// Morvell's own record beside the shared front end's.
struct MorvellState {
  MorvellState(Machine& machine, const MorvellRelease& release);
  ~MorvellState();

  const MorvellRelease& release;
  InputContext input;
  HostSettings settings;
  SoundOutput sound;
  std::vector<DisplayMode> resolutions;  // distinct modes in the order first met
  PlayTime playTime;                     // a movie's playing time, counted by Timer3 and Timer4
  QImage idlePicture;
  MainMenus menus;
  std::array<QTimer*, 5> timers{};  // Timer1..Timer5; 1 and 5 are the shared front end's
  std::unique_ptr<AboutDialog> about;
};

MorvellState& morvell(DesktopApp& app);
const MorvellState& morvell(const DesktopApp& app);
std::shared_ptr<void> makeMorvellState(Machine& machine, Edition edition);

// The product name in captions, titles and the settings application name.
const char* productName();

// Window size and full-screen modes.
void sizeWindow(DesktopApp& app, int zoom);
// Fills the resolution list from the display-mode layer.
void enumerateDisplayModes(DesktopApp& app);
void selectResolution(DesktopApp& app, int index);

// The picture shown while no game is loaded, drawn at the console's resolution.
QImage makeIdlePicture();
