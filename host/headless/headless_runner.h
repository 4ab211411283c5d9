#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/console_rules.h"
#include "editions/edition_description.h"
#include "core/renderer.h"

// Pad-1 buttons the runner can hold, as bits of RunnerHold::buttons.
enum RunnerButton : uint32_t {
  kButtonUp = 1,
  kButtonDown = 2,
  kButtonLeft = 4,
  kButtonRight = 8,
  kButton1 = 16,
  kButton2 = 32,
  kButtonStart = 64,  // the pause key: Start on a Game Gear, the pause interrupt otherwise
};

struct RunnerHold {
  int first = 0;  // frames are numbered from 1
  int last = 0;
  uint32_t buttons = 0;
};

struct RunnerOptions {
  Edition edition = Edition::Morvell321;
  std::string palettePath;    // Halberd's sms.pal; empty: the default one the build writes
  bool limitSprites = false;  // brannock-plus: eight sprites per line, with the overflow flag
  int frames = 300;
  int region = 1;  // 0 Japan, 1 Export
  std::string pngPath;
  std::string wavPath;
  std::string memoryDumpPath;
  std::vector<RunnerHold> holds;
  std::string loadStatePath;             // a save state loaded before the first frame
  std::string saveStatePath;             // a save state written after the last frame
  std::string recordMoviePath;           // a movie recorded from the first frame on
  std::string playMoviePath;             // a movie played from the first frame on
  std::optional<RendererPath> renderer;  // none: the fastest this processor has
  std::string gamePath;
};

struct RunnerResult {
  int frames = 0;
  double framesPerSecond = 0;
  double emulatedMhz = 0;
  uint64_t frameHash = 0;
};

extern const char* const kRunnerUsage;

// The description of the program whose console rules and file layouts the runner takes.
const EditionDescription& editionDescription(Edition edition);

// Returns an empty text when the arguments are usable, else what is wrong with them.
std::string parseRunnerArguments(const std::vector<std::string>& arguments, RunnerOptions& options);
// FNV-1a over the visible 256 x 192 pixels, each as four little-endian bytes.
uint64_t hashFrame(const uint32_t* pixels);
// Runs the game; returns the exit status (0 done, 1 the game or an output could not be
// handled) and prints the summary line to `out`, problems to `err`.
int runHeadless(const RunnerOptions& options, std::ostream& out, std::ostream& err,
                RunnerResult* result = nullptr);
