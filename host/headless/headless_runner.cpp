/*
 * Runs a game without a window for a fixed number of frames and writes the outputs the options ask
 * for. parseRunnerArguments fills RunnerOptions and checks them. runHeadless makes the machine for
 * the chosen edition, loads the palette and the game, and hooks the frame loop to a RunState. It
 * then resets, applies the frame-1 buttons, loads a state or starts a movie, and runs the loop.
 * onFrameEnd counts frames, applies the held buttons for the next frame, and stops the loop after
 * the last one, saving a state and ending a recording there. Afterwards the errors are reported,
 * the PNG, WAV and memory dump written, and one summary line printed; the exit status is 1 when
 * anything failed.
 */
#include "host/headless/headless_runner.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <ostream>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/machine.h"
#include "editions/brannock_plus/brannock_plus_edition.h"
#include "editions/halberd/halberd_edition.h"
#include "editions/morvell/morvell_edition.h"
#include "features/feature_files.h"
#include "features/input_movie.h"
#include "features/save_states.h"
#include "host/headless/png_writer.h"
#include "host/headless/wav_writer.h"
#include "host/palette/palette_file.h"

// The option help text; every option listed here is parsed by parseRunnerArguments.
const char* const kRunnerUsage =
    "usage: morvell-headless [options] GAME\n"
    "  --edition NAME             console rules of morvell (default), morvell-3.2.0,\n"
    "                             brannock-plus or halberd\n"
    "  --palette FILE             halberd only: the sms.pal to take colours from\n"
    "  --limit-sprites            brannock-plus only: at most eight sprites per line\n"
    "  --frames N                 run N frames as fast as possible (default 300)\n"
    "  --region export|japan      console region (default export)\n"
    "  --png FILE                 write the last frame as a 256 x 192 PNG\n"
    "  --wav FILE                 write all sound made (8-bit unsigned mono, 44,100 Hz)\n"
    "  --dump-memory FILE         write the 64 KiB the CPU sees at the end\n"
    "  --hold FIRST-LAST:BUTTONS  hold pad-1 buttons during frames FIRST..LAST (from 1);\n"
    "                             BUTTONS is a comma list of up,down,left,right,1,2,start,pause\n"
    "  --load-state FILE          load a save state before the first frame\n"
    "  --save-state FILE          write a save state after the last frame\n"
    "  --record-movie FILE        record an input movie from the first frame on\n"
    "  --play-movie FILE          play an input movie from the first frame on\n"
    "  --renderer PATH            the renderer's plain, sse2 or avx2 instructions\n"
    "                             (default: the fastest this processor has)\n";

namespace {

bool parseNumber(const std::string& text, long long& value) {
  // At most nine digits, so the value stays below 1,000,000,000 and fits an int. Signs, spaces and
  // empty text are rejected.
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

bool parseHold(const std::string& text, RunnerHold& hold) {
  const size_t dash = text.find('-');
  const size_t colon = text.find(':');
  // The dash must come before the colon: in 10-40:right,1 the range is frames 10 to 40 and the
  // buttons are right and 1.
  if (dash == std::string::npos || colon == std::string::npos || dash > colon) return false;
  long long first = 0, last = 0;
  if (!parseNumber(text.substr(0, dash), first) ||
      !parseNumber(text.substr(dash + 1, colon - dash - 1), last) || first < 1 || last < first) {
    return false;
  }
  hold.first = static_cast<int>(first);
  hold.last = static_cast<int>(last);
  hold.buttons = 0;
  std::string rest = text.substr(colon + 1);
  // An empty list after the colon is an error, and so is an empty name from a doubled or trailing
  // comma, because that name matches nothing.
  if (rest.empty()) return false;
  size_t start = 0;
  while (start <= rest.size()) {
    const size_t comma = rest.find(',', start);
    const std::string name =
        rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (name == "up")
      hold.buttons |= kButtonUp;
    else if (name == "down")
      hold.buttons |= kButtonDown;
    else if (name == "left")
      hold.buttons |= kButtonLeft;
    else if (name == "right")
      hold.buttons |= kButtonRight;
    else if (name == "1")
      hold.buttons |= kButton1;
    else if (name == "2")
      hold.buttons |= kButton2;
    else if (name == "start" || name == "pause")
      hold.buttons |= kButtonStart;
    else
      return false;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

// The programs whose consoles and files the runner stands in for, by command name.
constexpr const EditionDescription* kEditions[] = {&kMorvellEdition, &kMorvell320Edition,
                                                   &kBrannockPlusEdition, &kHalberdEdition};

bool parseEdition(const std::string& text, Edition& edition) {
  for (const EditionDescription* description : kEditions) {
    // An exact match on the edition's command name; any other spelling is unknown.
    if (text == description->commandName) {
      edition = description->coreEdition;
      return true;
    }
  }
  return false;
}

// True when the edition names a palette file, that is, its first character is not the terminator.
bool usesPaletteFile(const EditionDescription& edition) { return *edition.paletteFile != 0; }

// A renderer path by name; an error where the name is unknown or the processor lacks it.
std::string parseRendererPath(const std::string& text, std::optional<RendererPath>& renderer) {
  for (RendererPath path : kRendererPaths) {
    if (text != rendererPathName(path)) continue;
    // A known name the processor cannot run is an error of its own. AVX2 gets its own message; any
    // other unavailable path gets the SSE2 one.
    if (!rendererPathAvailable(path))
      return "--renderer " + text + ": " +
             (path == RendererPath::Avx2 ? "this processor has no AVX2"
                                         : "SSE2 is for x86-64 processors only");
    renderer = path;
    return {};
  }
  return "--renderer needs plain, sse2 or avx2";
}

// The editions' own checks of the options, once all are read.
std::string checkEditionOptions(const RunnerOptions& options) {
  // Run after all arguments are read, because --edition may come after the options it governs.
  const ConsoleRules& rules = consoleRulesFor(options.edition);
  if (!options.palettePath.empty() && !usesPaletteFile(editionDescription(options.edition)))
    return "--palette is for the halberd edition only";
  if (options.limitSprites && options.edition != Edition::BrannockPlus)
    return "--limit-sprites is for the brannock-plus edition only";
  if (!options.wavPath.empty() && !rules.hasPsg) return "--wav: this edition has no sound chip";
  return {};
}

// Colours from a palette file; without one, from the default the build writes.
std::string loadPalette(const RunnerOptions& options, Machine& machine) {
  if (options.palettePath.empty()) {
    machine.smsColourTable = coloursFromPaletteBytes(defaultPaletteBytes());
    return {};
  }
  std::string why;
  // Missing gets a fixed message; Unreadable returns the reason the reader filled in.
  switch (readPaletteFile(options.palettePath, machine.smsColourTable, why)) {
    case PaletteStatus::Read: return {};
    case PaletteStatus::Missing: return "the file does not exist";
    case PaletteStatus::Unreadable: break;
  }
  return why;
}

// Shared with the frame-loop hooks through the machine's host context pointer.
struct RunState {
  const RunnerOptions* options = nullptr;
  const FileLayouts* files = nullptr;
  // Frames ended so far; reaching options->frames stops the loop.
  int framesDone = 0;
  // The buttons applied last, kept to spot Start going down or coming up.
  uint32_t held = 0;
  std::vector<uint8_t> sound;
  MovieFile movie;
  std::string movieError;  // a recording that could not be written, told at the end
  std::string saveError;   // --save-state could not be written
};

uint32_t buttonsForFrame(const RunnerOptions& options, int frame) {
  uint32_t buttons = 0;
  // Overlapping holds add up: with 1-10:up and 5-20:1, both up and 1 are held during frames 5 to
  // 10.
  for (const RunnerHold& hold : options.holds) {
    if (frame >= hold.first && frame <= hold.last) buttons |= hold.buttons;
  }
  return buttons;
}

// Presses and releases as the keyboard would between two frames.
void applyButtons(Machine& machine, RunState& state, uint32_t buttons) {
  ControllerState& pads = machine.controllers;
  // The low six bits of port DC take the inverse of the low six button bits, so a held button
  // reads 0; the top two bits are kept.
  pads.portDcValue = (pads.portDcValue & ~0x3F) | (~buttons & 0x3F);
  const bool wasHeld = state.held & kButtonStart;
  const bool isHeld = buttons & kButtonStart;
  // Halberd's Enter is the Start bit of port 00 for every game; it has no pause interrupt.
  if (machine.isGameGear || machine.rules->edition == Edition::Halberd) {
    // Start is held by clearing bit 7 of that port, and released by setting it again only when it
    // was held the frame before.
    if (isHeld) pads.ggPort0Value &= 0x7F;
    if (wasHeld && !isHeld) pads.ggPort0Value |= 0x80;
  } else if (isHeld && !wasHeld) {
    // Other machines get a pause only on the frame Start goes down, not on each frame it stays
    // held.
    pressPauseButton(machine, state.movie);
  }
  state.held = buttons;
}

void onFrameEnd(void* context, Machine& machine) {
  RunState& state = *static_cast<RunState*>(context);
  // Only the latest movie error is kept; it is reported after the run.
  if (std::string error = movieFrameEnd(machine, state.movie); !error.empty()) {
    state.movieError = error;
  }
  // A movie that ran out leaves the pads to --hold; the console is not reset here.
  if (state.movie.playbackEnded) closeMoviePlayback(machine, state.movie);
  // Counted after the movie step, so framesDone is the number of the frame that just ended.
  ++state.framesDone;
  if (state.framesDone >= state.options->frames) {
    // At the frame end, where the programs take theirs; the recording ends here too, so
    // the one instruction the loop still runs adds nothing to it.
    if (!state.options->saveStatePath.empty()) {
      state.saveError =
          saveState(machine, state.options->saveStatePath, state.files->saveStateForm);
    }
    if (std::string error = stopMovieRecording(machine, state.movie); !error.empty())
      state.movieError = error;
    // Zero ends runFrameLoop; no buttons are applied after the last frame.
    machine.running = 0;
    return;
  }
  // Buttons for the coming frame: after frame 1 ends, framesDone is 1 and frame 2's holds apply.
  // Frame 1's buttons are applied before the loop starts.
  applyButtons(machine, state, buttonsForFrame(*state.options, state.framesDone + 1));
}

void onPresent(void*, Machine& machine) {
  // Runs clearGgBorder only on isGameGear machines, and not under Edition::Halberd.
  if (machine.isGameGear && machine.rules->edition != Edition::Halberd)
    clearGgBorder(machine.frame);
}

void onSound(void* context, Machine& machine) {
  RunState& state = *static_cast<RunState*>(context);
  // Samples are made every frame whether or not --wav is given; only keeping them depends on it.
  generateSamples(machine.psg, machine.soundBuffer, kSamplesPerFrame);
  if (!state.options->wavPath.empty()) {
    state.sound.insert(state.sound.end(), machine.soundBuffer,
                       machine.soundBuffer + kSamplesPerFrame);
  }
}

// The state and movie options, in the order a person would use them: the state first, so a
// movie recorded after it starts from it.
std::string startFeatures(Machine& machine, const RunnerOptions& options, const FileLayouts& files,
                          MovieFile& movie) {
  // The state is loaded after the reset in runHeadless, so it replaces the freshly reset machine.
  if (!options.loadStatePath.empty()) {
    if (!pathExists(options.loadStatePath))
      return "cannot load " + options.loadStatePath + ": no such file";
    if (std::string error = loadState(machine, options.loadStatePath, nullptr, files.saveStateForm);
        !error.empty())
      return error;
  }
  // Recording returns here, so playback is never started as well; parseRunnerArguments already
  // rejects both together.
  if (!options.recordMoviePath.empty()) {
    return startMovieRecording(machine, movie, options.recordMoviePath, files.movieHeaderForm);
  }
  if (!options.playMoviePath.empty()) {
    if (!pathExists(options.playMoviePath))
      return "cannot play " + options.playMoviePath + ": no such file";
    return startMoviePlayback(machine, movie, options.playMoviePath, nullptr,
                              files.movieHeaderForm);
  }
  return {};
}

}  // namespace

const EditionDescription& editionDescription(Edition edition) {
  for (const EditionDescription* description : kEditions) {
    if (description->coreEdition == edition) return *description;
  }
  // An edition with no entry falls back to the default description.
  return kMorvellEdition;
}

std::string parseRunnerArguments(const std::vector<std::string>& arguments,
                                 RunnerOptions& options) {
  for (size_t k = 0; k < arguments.size(); ++k) {
    const std::string& argument = arguments[k];
    // Checked before value() is called. value() advances k past the value, so the loop does not
    // read it as an argument.
    const bool hasValue = k + 1 < arguments.size();
    auto value = [&]() -> const std::string& { return arguments[++k]; };
    if (argument == "--edition") {
      if (!hasValue || !parseEdition(value(), options.edition))
        return "--edition needs morvell, morvell-3.2.0, brannock-plus or halberd";
    } else if (argument == "--limit-sprites") {
      options.limitSprites = true;
    } else if (argument == "--frames") {
      long long frames = 0;
      if (!hasValue || !parseNumber(value(), frames) || frames < 1)
        return "--frames needs a whole number of at least 1";
      options.frames = static_cast<int>(frames);
    } else if (argument == "--region") {
      if (!hasValue) return "--region needs export or japan";
      const std::string& region = value();
      // Export is region 1, Japan is region 0.
      if (region == "export")
        options.region = 1;
      else if (region == "japan")
        options.region = 0;
      else
        return "--region needs export or japan";
    } else if (argument == "--png" || argument == "--wav" || argument == "--dump-memory" ||
               argument == "--palette") {
      if (!hasValue) return argument + " needs a file name";
      // The ternary picks the field to fill; a repeated option overwrites the earlier path.
      std::string& target = argument == "--png"       ? options.pngPath
                            : argument == "--wav"     ? options.wavPath
                            : argument == "--palette" ? options.palettePath
                                                      : options.memoryDumpPath;
      target = value();
    } else if (argument == "--load-state" || argument == "--save-state" ||
               argument == "--record-movie" || argument == "--play-movie") {
      if (!hasValue) return argument + " needs a file name";
      std::string& target = argument == "--load-state"     ? options.loadStatePath
                            : argument == "--save-state"   ? options.saveStatePath
                            : argument == "--record-movie" ? options.recordMoviePath
                                                           : options.playMoviePath;
      target = value();
    } else if (argument == "--renderer") {
      if (!hasValue) return "--renderer needs plain, sse2 or avx2";
      if (std::string error = parseRendererPath(value(), options.renderer); !error.empty())
        return error;
    } else if (argument == "--hold") {
      RunnerHold hold;
      if (!hasValue || !parseHold(value(), hold))
        return "--hold needs FIRST-LAST:BUTTONS, e.g. 10-40:right,1";
      // Holds accumulate, one for each --hold.
      options.holds.push_back(hold);
    } else if (argument.size() > 1 && argument[0] == '-' && argument != "-") {
      return "unknown option " + argument;
    } else if (!options.gamePath.empty()) {
      return "only one game can be named";
    } else {
      options.gamePath = argument;
    }
  }
  // Checks that need every argument come after the loop.
  if (options.gamePath.empty()) return "no game named";
  if (!options.recordMoviePath.empty() && !options.playMoviePath.empty())
    return "--record-movie and --play-movie cannot be used together";
  return checkEditionOptions(options);
}

uint64_t hashFrame(const uint32_t* pixels) {
  // Each pixel's four bytes, lowest first, are XORed into the hash, which is then multiplied by
  // the constant. The same frame always gives the same value, so runs can be compared.
  uint64_t hash = 0xCBF29CE484222325ull;
  for (int k = 0; k < kScreenWidth * kScreenHeight; ++k) {
    for (int shift = 0; shift < 32; shift += 8) {
      hash ^= (pixels[k] >> shift) & 0xFF;
      hash *= 0x100000001B3ull;
    }
  }
  return hash;
}

int runHeadless(const RunnerOptions& options, std::ostream& out, std::ostream& err,
                RunnerResult* result) {
  const EditionDescription& edition = editionDescription(options.edition);
  auto machine = createMachine(options.edition);
  machine->region = options.region;
  machine->layers.limitSprites = options.limitSprites;
  // Left unset, the machine keeps its default renderer path.
  if (options.renderer) machine->lines.path = *options.renderer;
  // Only editions with a palette file read one; for the others, --palette was already rejected.
  if (usesPaletteFile(edition)) {
    if (const std::string error = loadPalette(options, *machine); !error.empty()) {
      err << "morvell-headless: cannot read palette " << options.palettePath << ": " << error
          << "\n";
      return 1;
    }
  }
  GameFile game;
  if (const std::string error = prepareGame(*machine, options.gamePath, game); !error.empty()) {
    err << "morvell-headless: cannot load " << options.gamePath << ": " << error << "\n";
    return 1;
  }
  RunState state;
  state.options = &options;
  state.files = &edition.files;
  // The hooks get &state back as their context; state lives on this stack frame until runFrameLoop
  // returns.
  machine->host.context = &state;
  machine->host.processEvents = onFrameEnd;
  machine->host.presentFrame = onPresent;
  machine->host.pushFrameSound = onSound;
  // Port values pass by reference through recordOrReplayPortValue with the run's movie, which may
  // change them in place.
  machine->host.recordOrReplayPortValue = [](void* context, Machine& m, int32_t& value) {
    recordOrReplayPortValue(m, static_cast<RunState*>(context)->movie, value);
  };
  machine->noThrottle = -1;
  // The reset comes before the buttons and features, so a loaded state and a started movie are not
  // undone by it.
  resetMachine(*machine);
  applyButtons(*machine, state, buttonsForFrame(options, 1));
  if (const std::string error = startFeatures(*machine, options, edition.files, state.movie);
      !error.empty()) {
    err << "morvell-headless: " << error << "\n";
    return 1;
  }
  // Nonzero keeps runFrameLoop going until onFrameEnd sets it to 0.
  machine->running = -1;
  const auto started = std::chrono::steady_clock::now();
  runFrameLoop(*machine);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  RunnerResult summary;
  summary.frames = state.framesDone;
  // For example, 300 frames in 0.5 s give 600 fps; mhz is framesDone times kCyclesPerFrame per
  // second, in millions. A zero duration gives 0 instead of dividing by zero.
  summary.framesPerSecond = seconds > 0 ? state.framesDone / seconds : 0;
  summary.emulatedMhz =
      seconds > 0 ? state.framesDone * double(kCyclesPerFrame) / seconds / 1e6 : 0;
  summary.frameHash = hashFrame(machine->frame.pixels.data());
  // The summary is handed out before the outputs are written, so it does not reflect their
  // failures.
  if (result) *result = summary;

  int status = 0;
  // Each failure is printed and sets the status to 1, but the remaining outputs are still written.
  const auto fail = [&err, &status](const std::string& error) {
    if (error.empty()) return;
    err << "morvell-headless: " << error << "\n";
    status = 1;
  };
  fail(state.movieError);
  // Any open recording is stopped and playback closed here too, whether or not the last frame end
  // already did so.
  fail(stopMovieRecording(*machine, state.movie));
  closeMoviePlayback(*machine, state.movie);
  fail(state.saveError);
  if (!options.pngPath.empty() &&
      !writePng(options.pngPath, machine->frame.pixels.data(), kScreenWidth, kScreenHeight)) {
    err << "morvell-headless: cannot write " << options.pngPath << "\n";
    status = 1;
  }
  if (!options.wavPath.empty() && !writeWav(options.wavPath, state.sound, kSampleRate)) {
    err << "morvell-headless: cannot write " << options.wavPath << "\n";
    status = 1;
  }
  if (!options.memoryDumpPath.empty()) {
    // The full 16-bit address space, read one byte per address through readMemory.
    std::vector<char> memory(0x10000);
    for (int32_t address = 0; address < 0x10000; ++address) {
      memory[address] = static_cast<char>(readMemory(machine->memory, address));
    }
    std::ofstream file(options.memoryDumpPath, std::ios::binary);
    file.write(memory.data(), static_cast<std::streamsize>(memory.size()));
    // Checked after the write, so both a failed open and a failed write are reported.
    if (!file) {
      err << "morvell-headless: cannot write " << options.memoryDumpPath << "\n";
      status = 1;
    }
  }
  // Printed even when something failed; the hash is written as 16 hex digits.
  char line[160];
  std::snprintf(line, sizeof line, "frames=%d fps=%.1f mhz=%.2f hash=%016" PRIx64 "\n",
                summary.frames, summary.framesPerSecond, summary.emulatedMhz, summary.frameHash);
  out << line;
  return status;
}
