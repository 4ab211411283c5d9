/*
 * Connects save states, input movies and rewinds to the desktop window. Menus, F5 to F8, the
 * once-a-second rewind timer and the machine hooks all lead to small command functions. These call
 * the features/ routines and turn each returned error string into a message box, with an empty
 * string meaning success. One TimeFeatures, found by kFeatureName, holds the folders, the open
 * movie and the menu actions, and the Record and Play captions are reset after each call that can
 * change movieRecording or moviePlaying. started must run first because it fills the folders and
 * installs the hooks and the timer, and buildMenus must run before refreshMenus, frameEnd or any
 * command that sets a caption.
 */
#include "editions/morvell/time_features.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <array>

#include "core/frame_loop.h"
#include "core/machine.h"
#include "editions/morvell/commands.h"
#include "editions/morvell/main_menus.h"
#include "editions/morvell/morvell_program.h"
#include "features/feature_files.h"
#include "features/input_movie.h"
#include "features/rewinds.h"
#include "features/save_states.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"
#include "host/desktop/play_time.h"
#include "host/desktop/presentation.h"

namespace {

constexpr const char* kFeatureName = "time features";
// Ten slots, numbered 0 to 9 in the Slot number menus and checked in refreshMenus.
constexpr int kSlotCount = 10;

// Key codes for F5 to F8, as keyUp receives them.
enum KeyCode { kF5 = 116, kF6 = 117, kF7 = 118, kF8 = 119 };

struct TimeFeatures {
  TimeFeatures() = default;
  TimeFeatures(const TimeFeatures&) = delete;
  TimeFeatures& operator=(const TimeFeatures&) = delete;
  // A movie file still open when the feature is destroyed is closed here.
  ~TimeFeatures() {
    if (movie.file) std::fclose(movie.file);
  }

  FeatureFolders folders;
  MovieFile movie;
  std::string lastRewindError;  // a failing snapshot is told once, not every second
  // Set while the rewind error box is open, so the timer, which still fires inside the box's event
  // loop, does not capture again.
  bool tellingRewindError = false;

  QMenu* stateMenu = nullptr;  // mnuState
  QAction* stateSave = nullptr;
  QAction* stateLoad = nullptr;
  QAction* saveThenStop = nullptr;
  QAction* loadThenRecord = nullptr;
  QMenu* stateSlotNumber = nullptr;
  std::array<QAction*, kSlotCount> stateSlot{};

  QMenu* movieMenu = nullptr;  // mnuMovie
  QAction* movieRecord = nullptr;
  QAction* moviePlay = nullptr;
  QAction* resetAndRecord = nullptr;
  QMenu* movieSlotNumber = nullptr;
  std::array<QAction*, kSlotCount> movieSlot{};

  QMenu* rewindMenu = nullptr;  // mnuRewind
  QAction* enableRewind = nullptr;
  QAction* rewind = nullptr;
  QAction* eraseRewinds = nullptr;
};

// Looks up the state under kFeatureName, the name timeFeatures registers it with, so the two must
// stay equal.
TimeFeatures& featuresOf(DesktopApp& app) { return *featureState<TimeFeatures>(app, kFeatureName); }

std::string gameNameOf(const DesktopApp& app) { return app.game.gameName; }

// Failures are told in a "Morvell" box naming the file and the system's reason.
void tell(DesktopApp& app, const std::string& text) {
  // Empty text means success, so callers can pass every returned error without checking it first.
  if (text.empty() || !app.dialogs.message) return;
  app.dialogs.message(app.window.get(), QString::fromStdString(text), productName(),
                      MessageIcon::Exclamation, MessageButtons::Ok);
}

std::string folderPath(DesktopApp& app, const char* windowsRelative) {
  return workingFolder(app, windowsRelative).toStdString();
}

// Both use the slot chosen in the menu, whereas saveStateInSlot and loadStateFromSlot take any
// slot number.
void saveStateCommand(DesktopApp& app) { saveStateInSlot(app, app.machine.stateSlot); }
void loadStateCommand(DesktopApp& app) { loadStateFromSlot(app, app.machine.stateSlot); }

std::string currentMoviePath(DesktopApp& app) {
  // The path follows the game name and the movie slot at the moment of the call.
  return moviePath(featuresOf(app).folders, gameNameOf(app), app.machine.movieSlot);
}

void stopMovieRecordingCommand(DesktopApp& app) {
  TimeFeatures& t = featuresOf(app);
  // Does nothing when not recording, so the reset hook can call it unconditionally.
  if (!app.machine.movieRecording) return;
  t.movieRecord->setText("&Record\tF7");
  tell(app, stopMovieRecording(app.machine, t.movie));
}

// Ends playback as the design has it: the machine starts again from power-on and the user is
// told how long the movie played. The counting stops before the reset, whose sound device
// may open an error box that would otherwise count as playing time.
void stopMoviePlaybackCommand(DesktopApp& app) {
  TimeFeatures& t = featuresOf(app);
  // The caption is reset before the check, so it returns to Play even when nothing was playing.
  t.moviePlay->setText("&Play\tF8");
  // When closeMoviePlayback returns false, there is no reset and no time report.
  if (!closeMoviePlayback(app.machine, t.movie)) return;
  stopPlayTime(morvell(app).playTime);
  resetMachine(app.machine);
  tellTimePlayed(app, morvell(app).playTime);
}

void recordCommand(DesktopApp& app) {
  TimeFeatures& t = featuresOf(app);
  Machine& machine = app.machine;
  if (machine.movieRecording) {
    stopMovieRecordingCommand(app);
    return;
  }
  if (machine.moviePlaying) return;  // the file is open for playback
  // The caption switches to Stop first and is put back if startMovieRecording leaves the machine
  // not recording. Any error is told afterwards.
  t.movieRecord->setText("&Stop\tF7");
  const std::string error = startMovieRecording(machine, t.movie, currentMoviePath(app));
  if (!machine.movieRecording) t.movieRecord->setText("&Record\tF7");
  tell(app, error);
}

void playCommand(DesktopApp& app) {
  TimeFeatures& t = featuresOf(app);
  Machine& machine = app.machine;
  if (machine.moviePlaying) {
    stopMoviePlaybackCommand(app);
    return;
  }
  bool started = false;
  // The error is told even when playback started. Only a successful start sets the Stop caption
  // and begins the play-time count, which stopMoviePlaybackCommand later stops and reports.
  const std::string error = startMoviePlayback(machine, t.movie, currentMoviePath(app), &started);
  tell(app, error);
  if (!started) return;
  t.moviePlay->setText("&Stop\tF8");
  startPlayTime(morvell(app).playTime);
}

void resetAndRecordCommand(DesktopApp& app) {
  // The reset comes first, so the recording starts from power-on. The stopMovies hook also stops
  // any running movie during the reset, so recordCommand then starts a new recording rather than
  // stopping the old one.
  resetMachine(app.machine);
  recordCommand(app);
}

void saveThenStopCommand(DesktopApp& app) {
  // The state is written while the recording still runs, and only then does the recording end.
  saveStateCommand(app);
  stopMovieRecordingCommand(app);
}

void loadThenRecordCommand(DesktopApp& app) {
  TimeFeatures& t = featuresOf(app);
  Machine& machine = app.machine;
  if (machine.moviePlaying) return;  // the movie file is open for playback
  // Uses the current state slot, as F6 does. If the file cannot be loaded, the error is told and
  // nothing else changes.
  const std::string path = saveStatePath(t.folders, gameNameOf(app), machine.stateSlot);
  const std::string error = loadState(machine, path);
  if (!error.empty()) {
    tell(app, error);
    return;
  }
  // The machine is left paused with the loaded picture shown, and rewindTimerTick does not capture
  // while paused.
  machine.paused = -1;
  showLoadedPicture(app);
  if (machine.movieRecording) return;  // the state is loaded, the recording goes on
  // The movie at the current slot is resumed, not started anew. The caption changes only if
  // recording really began.
  tell(app, resumeMovieRecording(machine, t.movie, currentMoviePath(app)));
  if (machine.movieRecording) t.movieRecord->setText("&Stop\tF7");
}

void rewindCommand(DesktopApp& app) {
  TimeFeatures& t = featuresOf(app);
  // rewindOneStep is given the movie too, because stepping back can end a recording.
  const std::string error = rewindOneStep(app.machine, t.movie, t.folders, gameNameOf(app));
  // A movie that could not be cut back has ended its recording.
  if (!app.machine.movieRecording) t.movieRecord->setText("&Record\tF7");
  tell(app, error);
}

void eraseRewindsCommand(DesktopApp& app) {
  tell(app, eraseRewinds(featuresOf(app).folders, gameNameOf(app)));
}

// Timer2, once a second.
void rewindTimerTick(DesktopApp& app) {
  TimeFeatures& t = featuresOf(app);
  const Machine& machine = app.machine;
  // No snapshot is taken during playback, with rewinds off, with no game running or while paused.
  if (machine.moviePlaying || !machine.rewindEnabled || !machine.running || machine.paused) return;
  if (t.tellingRewindError) return;  // the box is open; its event loop still runs timers
  const std::string error = captureRewind(app.machine, t.movie, t.folders, gameNameOf(app));
  // Neither a success nor a repeat of the last error is shown. A success clears the stored error,
  // so a later failure is told again. Example: errors A, A, none, A show boxes at the first and
  // fourth ticks only.
  if (error.empty() || error == t.lastRewindError) {
    t.lastRewindError = error;
    return;
  }
  t.lastRewindError = error;
  t.tellingRewindError = true;
  tell(app, error);
  t.tellingRewindError = false;
}

void buildSlotMenu(QMenu* menu, std::array<QAction*, kSlotCount>& entries, const char* name,
                   int32_t Machine::*slot, DesktopApp& app) {
  // Each entry writes its own number n into the Machine member that `slot` points to, so one
  // routine serves both slot menus. app is captured by reference and must outlive the menus.
  for (int n = 0; n < kSlotCount; ++n) {
    entries[n] = addCommand(
        menu, QStringLiteral("&%1").arg(n), name, [&app, slot, n] { app.machine.*slot = n; }, true);
  }
}

void buildMenus(DesktopApp& app, void* state, QMenu* game, FeatureMenuPlace place) {
  // Acts only at the AfterManualStep place, where the three submenus follow a separator.
  if (place != FeatureMenuPlace::AfterManualStep) return;
  TimeFeatures& t = *static_cast<TimeFeatures*>(state);
  game->addSeparator();
  t.stateMenu = addSubmenu(game, "&Save states", "mnuState");
  t.stateSave =
      addCommand(t.stateMenu, "&Save\tF5", "mnuStateSave", [&app] { saveStateCommand(app); });
  t.stateLoad =
      addCommand(t.stateMenu, "&Load\tF6", "mnuStateLoad", [&app] { loadStateCommand(app); });
  t.stateMenu->addSeparator();
  t.saveThenStop = addCommand(t.stateMenu, "&Save and stop", "mnuSaveThenStop",
                              [&app] { saveThenStopCommand(app); });
  t.loadThenRecord = addCommand(t.stateMenu, "&Load and record", "mnuLoadThenRecord",
                                [&app] { loadThenRecordCommand(app); });
  t.stateMenu->addSeparator();
  t.stateSlotNumber = addSubmenu(t.stateMenu, "&Slot number", "mnuStateSlotNumber");
  buildSlotMenu(t.stateSlotNumber, t.stateSlot, "mnuStateSlot", &Machine::stateSlot, app);

  t.movieMenu = addSubmenu(game, "&Movies", "mnuMovie");
  t.movieRecord =
      addCommand(t.movieMenu, "&Record\tF7", "mnuMovieRecord", [&app] { recordCommand(app); });
  t.moviePlay = addCommand(t.movieMenu, "&Play\tF8", "mnuMoviePlay", [&app] { playCommand(app); });
  t.resetAndRecord = addCommand(t.movieMenu, "&Reset and record", "mnuResetandRecord",
                                [&app] { resetAndRecordCommand(app); });
  t.movieMenu->addSeparator();
  t.movieSlotNumber = addSubmenu(t.movieMenu, "&Slot number", "mnuMovieSlotNumber");
  buildSlotMenu(t.movieSlotNumber, t.movieSlot, "mnuMovieSlot", &Machine::movieSlot, app);

  t.rewindMenu = addSubmenu(game, "&Rewinds", "mnuRewind");
  // Toggles rewindEnabled between 0 and -1; refreshMenus and rewindTimerTick treat any nonzero
  // value as on.
  t.enableRewind = addCommand(
      t.rewindMenu, "&Enable", "mnuEnableRewind",
      [&app] { app.machine.rewindEnabled = app.machine.rewindEnabled ? 0 : -1; }, true);
  t.rewind =
      addCommand(t.rewindMenu, "&Rewind\tBkspc", "mnuRewind2", [&app] { rewindCommand(app); });
  t.eraseRewinds = addCommand(t.rewindMenu, "&Erase rewinds", "mnuEraseRewinds",
                              [&app] { eraseRewindsCommand(app); });
}

void refreshMenus(DesktopApp& app, void* state, int step) {
  TimeFeatures& t = *static_cast<TimeFeatures*>(state);
  const Machine& machine = app.machine;
  const bool runs = gameRuns(app);
  const bool recording = machine.movieRecording != 0;
  const bool playing = machine.moviePlaying != 0;
  // Each step touches only its own entries, so the host's order of steps decides when each is
  // updated. Every entry used here must already be built.
  switch (step) {
    case 2:
      t.enableRewind->setChecked(machine.rewindEnabled != 0);
      t.rewind->setEnabled(machine.rewindEnabled && runs);
      t.eraseRewinds->setEnabled(runs);
      break;
    case 5:
      // Step 5 unchecks every slot and step 8 checks the current one. A slot outside 0 to 9, such
      // as 10 from the memory editor, leaves none checked.
      for (QAction* entry : t.stateSlot) entry->setChecked(false);
      for (QAction* entry : t.movieSlot) entry->setChecked(false);
      break;
    case 8:
      if (machine.stateSlot >= 0 && machine.stateSlot < kSlotCount) {
        t.stateSlot[machine.stateSlot]->setChecked(true);
      }
      if (machine.movieSlot >= 0 && machine.movieSlot < kSlotCount) {
        t.movieSlot[machine.movieSlot]->setChecked(true);
      }
      break;
    case 9:
      t.stateSave->setEnabled(runs);
      t.stateLoad->setEnabled(runs);
      t.loadThenRecord->setEnabled(runs);
      break;
    case 10:
      // Record and Play exclude each other, and Reset and record needs neither to be running.
      t.movieRecord->setEnabled(runs && !playing);
      t.moviePlay->setEnabled(runs && !recording);
      t.resetAndRecord->setEnabled(runs && !playing && !recording);
      break;
    // Save and stop is offered only while recording.
    case 11: t.saveThenStop->setEnabled(recording); break;
    default: break;
  }
}

void keyUp(DesktopApp& app, void*, int code, int) {
  // Keys do nothing while no game runs.
  if (!gameRuns(app)) return;
  switch (code) {
    case kF5: saveStateCommand(app); break;
    case kF6: loadStateCommand(app); break;
    case kF7: recordCommand(app); break;
    case kF8:
      // F8 is ignored while recording, just as the Play entry is disabled then.
      if (!app.machine.movieRecording) playCommand(app);
      break;
    default: break;
  }
}

// Frame end: the frame's records reach the disk, and playback that ran out during the frame
// ends here rather than inside the port read that found the movie empty.
void frameEnd(DesktopApp& app, void* state) {
  TimeFeatures& t = *static_cast<TimeFeatures*>(state);
  Machine& machine = app.machine;
  if (machine.movieRecording) {
    // Writing the frame can end the recording, so the caption is checked after the call.
    const std::string error = movieFrameEnd(machine, t.movie);
    if (!machine.movieRecording) t.movieRecord->setText("&Record\tF7");
    tell(app, error);
  }
  if (machine.moviePlaying) movieFrameEnd(machine, t.movie);  // recorded pause presses
  // Playback that ran out is stopped here, with its reset and play-time report.
  if (machine.moviePlaying && t.movie.playbackEnded) stopMoviePlaybackCommand(app);
}

void started(DesktopApp& app, void* state) {
  TimeFeatures& t = *static_cast<TimeFeatures*>(state);
  // The folders are set once at start, and every path helper reads them.
  t.folders.saveStates = folderPath(app, "\\folders\\save states\\");
  t.folders.movies = folderPath(app, "\\folders\\movie states\\");
  t.folders.rewinds = folderPath(app, "\\folders\\rewinds\\");

  HostHooks& hooks = app.machine.host;
  // Each hook gets the DesktopApp as its context and reaches the movie through featuresOf.
  hooks.recordOrReplayPortValue = [](void* context, Machine& machine, int32_t& value) {
    recordOrReplayPortValue(machine, featuresOf(*static_cast<DesktopApp*>(context)).movie, value);
  };
  // The reset's first steps: playback ends (with its own reset), then recording.
  hooks.stopMovies = [](void* context, Machine&) {
    DesktopApp& desktop = *static_cast<DesktopApp*>(context);
    stopMoviePlaybackCommand(desktop);
    stopMovieRecordingCommand(desktop);
  };
  morvell(app).input.rewindOneStep = [](void* context) {
    rewindCommand(*static_cast<DesktopApp*>(context));
  };
  // Pause presses go to pressPauseButton together with the movie.
  morvell(app).input.pressPause = [](void* context) {
    DesktopApp& desktop = *static_cast<DesktopApp*>(context);
    pressPauseButton(desktop.machine, featuresOf(desktop).movie);
  };
  DesktopApp* desktop = &app;
  // timers[1] is Timer2. With the timer as the connection's context, the lambda is dropped when
  // the timer is destroyed.
  QObject::connect(morvell(app).timers[1], &QTimer::timeout, morvell(app).timers[1],
                   [desktop] { rewindTimerTick(*desktop); });
}

}  // namespace

bool saveStateInSlot(DesktopApp& app, int slot) {
  // Errors are told here, and callers learn only success or failure. The machine's stateSlot is
  // not changed.
  const std::string path = saveStatePath(featuresOf(app).folders, gameNameOf(app), slot);
  const std::string error = saveState(app.machine, path);
  tell(app, error);
  return error.empty();
}

bool loadStateFromSlot(DesktopApp& app, int slot) {
  const std::string path = saveStatePath(featuresOf(app).folders, gameNameOf(app), slot);
  bool loaded = false;
  // The error is told even when loaded is true, and the picture is redrawn only after a load.
  tell(app, loadState(app.machine, path, &loaded));
  if (loaded) showLoadedPicture(app);
  return loaded;
}

DesktopFeature timeFeatures() {
  DesktopFeature feature;
  feature.name = kFeatureName;
  // The state is shared with the host, which passes its raw pointer back to each callback as
  // `state`.
  feature.state = std::make_shared<TimeFeatures>();
  feature.started = started;
  feature.buildMenu = buildMenus;
  feature.refreshMenus = refreshMenus;
  feature.keyUp = keyUp;
  feature.frameEnd = frameEnd;
  return feature;
}
