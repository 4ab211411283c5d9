/*
 * Implements Brannock+'s menu bar and command keys on top of the shared desktop app. The menus are
 * built once, and each entry that changes is kept in the program state's BrannockMenus. Every top
 * menu works out its captions, check marks and enabled states from the machine and the settings
 * just before it opens. Menu entries and key-ups call the same command functions, which check that
 * a game runs and show any non-empty message text from the lower layers in a dialog. Movie
 * recording and playback shut each other out, and ending playback resets the machine.
 */
#include "editions/brannock_plus/brannock_commands.h"

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QWidget>

#include "core/frame_loop.h"
#include "core/machine.h"
#include "editions/brannock_plus/brannock_program.h"
#include "editions/brannock_plus/full_screen_config_dialog.h"
#include "editions/brannock_plus/input_config_dialog.h"
#include "editions/brannock_plus/pad_keys.h"
#include "features/file_layouts.h"
#include "features/save_states.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"
#include "host/desktop/memory_tools_feature.h"
#include "host/desktop/menu_entries.h"
#include "host/desktop/presentation.h"
#include "host/platform/screenshot.h"
#include "tools/memory_tools.h"

namespace {

// Windows virtual-key codes, the form the header says picScreen delivers; only the keys
// runBrannockCommandKey acts on are named.
enum KeyCode {
  kBackspace = 8,
  kPause = 19,
  kEscape = 27,
  kF1 = 112,
  kF5 = 116,
  kF6 = 117,
  kF7 = 118,
  kF8 = 119,
  kF9 = 120,
};
// The bit of the shift argument that marks Shift; the header gives 2 for Ctrl and 4 for Alt.
constexpr int kShift = 1;

// Machine flags hold -1 for true and 0 for false, so toggles store this rather than a bool.
int32_t truthValue(bool value) { return value ? -1 : 0; }

// Lower layers return an empty string when there is nothing to report, so only non-empty text
// opens a dialog; with no message callback set, nothing is shown.
void tell(DesktopApp& app, const std::string& text) {
  if (text.empty() || !app.dialogs.message) return;
  app.dialogs.message(app.window.get(), QString::fromStdString(text), kBrannockName,
                      MessageIcon::Exclamation, MessageButtons::Ok);
}

QString gameName(const DesktopApp& app) { return QString::fromStdString(app.game.gameName); }

// Built again on each call from the movie folder, the game name, the edition's movie extension and
// the slot chosen now, so a slot change takes effect at the next record or play.
std::string currentMoviePath(const DesktopApp& app) {
  const FileLayouts& files = app.program.edition.files;
  return perGameFilePath(workingFolder(app, files.movieFolder).toStdString(), app.game.gameName,
                         files.movieExtension, app.machine.movieSlot);
}

std::string currentStatePath(const DesktopApp& app) {
  const FileLayouts& files = app.program.edition.files;
  return perGameFilePath(workingFolder(app, files.saveStateFolder).toStdString(), app.game.gameName,
                         files.saveStateExtension, app.machine.stateSlot);
}

// Only a recording in progress is stopped, and the stop's message, if any, is shown.
void stopRecording(DesktopApp& app) {
  if (!app.machine.movieRecording) return;
  tell(app, stopMovieRecording(app.machine, brannock(app).movie));
}

// Playback ends with the machine started again from power-on and the time played told.
void stopPlayback(DesktopApp& app) {
  // Returns early when closeMoviePlayback reports that nothing was closed, so without a movie the
  // machine keeps running untouched; stopMovies relies on this.
  if (!closeMoviePlayback(app.machine, brannock(app).movie)) return;
  stopPlayTime(brannock(app).playTime);
  resetMachine(app.machine);
  tellTimePlayed(app, brannock(app).playTime);
}

// Each entry that changes is stored in the menus record so refreshBrannockMenus can update it; the
// text after the tab names the key that runBrannockCommandKey handles.
void buildFileMenu(DesktopApp& app, QMenu* file) {
  BrannockMenus& m = brannock(app).menus;
  m.loadRom = addCommand(file, "load rom...\tf1", "mnuLoadROM", [&app] { loadRomCommand(app); });
  m.closeRom = addCommand(file, "close rom\tshift+bkspc", "mnuCloseROM", [&app] { closeRom(app); });
  QMenu* state = addSubmenu(file, "state", "mnuState");
  m.stateSave = addCommand(state, "save\tf5", "mnuStateSave", [&app] { saveStateCommand(app); });
  m.stateLoad = addCommand(state, "load\tf6", "mnuStateLoad", [&app] { loadStateCommand(app); });
  QMenu* stateSlots = addSubmenu(state, "slot number", "mnuStateSlotNumber");
  // Ten checkable slot entries, each lambda holding its own n, so choosing one only sets the slot
  // used by the next save or load.
  for (int n = 0; n < 10; ++n) {
    m.stateSlot[n] = addCommand(
        stateSlots, QString::number(n), "mnuStateSlot", [&app, n] { app.machine.stateSlot = n; },
        true);
  }
  QMenu* movie = addSubmenu(file, "movie", "mnuMovie");
  m.movieRecord =
      addCommand(movie, "record\tf7", "mnuMovieRecord", [&app] { movieRecordCommand(app); });
  m.moviePlay = addCommand(movie, "play\tf8", "mnuMoviePlay", [&app] { moviePlayCommand(app); });
  QMenu* movieSlots = addSubmenu(movie, "slot number", "mnuMovieSlotNumber");
  for (int n = 0; n < 10; ++n) {
    m.movieSlot[n] = addCommand(
        movieSlots, QString::number(n), "mnuMovieSlot", [&app, n] { app.machine.movieSlot = n; },
        true);
  }
  file->addSeparator();
  m.quit = addCommand(file, "quit", "mnuQuit", [&app] { quitBrannock(app); });
}

// The layer lambdas hold a reference to the machine's layer switches, which must outlive the
// menus.
void buildVmMenu(DesktopApp& app, QMenu* vm) {
  BrannockMenus& m = brannock(app).menus;
  LayerSwitches& layers = app.machine.layers;
  m.reset = addCommand(vm, "reset\tbkspc", "mnuReset", [&app] { resetCommand(app); });
  m.pause = addCommand(
      vm, "pause\tpause/brk", "mnuPause", [&app] { pauseCommand(app); }, true);
  QMenu* video = addSubmenu(vm, "video", "mnuVideo");
  QMenu* fullScreen = addSubmenu(video, "full screen", "mnuFullScreen");
  m.fullScreenToggle = addCommand(fullScreen, "toggle\tesc", "mnuFullScreenToggle",
                                  [&app] { toggleFullScreenCommand(app); });
  m.fullScreenConfigure = addCommand(fullScreen, "configure...", "mnuFullScreenConfigure", [&app] {
    showFullScreenConfigDialog(app.window.get(), brannock(app).settings);
  });
  QMenu* size = addSubmenu(video, "display size", "mnuDisplaySize");
  // z runs from 1 to 4 and is stored at z - 1, so zoom[0] is the "1x" entry.
  for (int z = 1; z <= 4; ++z) {
    m.zoom[z - 1] = addCommand(
        size, QStringLiteral("%1x").arg(z), "mnuZoom", [&app, z] { zoomCommand(app, z); }, true);
  }
  QMenu* border = addSubmenu(video, "border/layers", "mnuBorderLayers");
  m.showBorder = addCommand(
      border, "show border (game gear)", "mnuShowBorder",
      [&app] { brannock(app).settings.gameGearBorder = !brannock(app).settings.gameGearBorder; },
      true);
  m.showBackground = addCommand(
      border, "show background", "mnuShowBackground",
      [&layers] { layers.backgroundLayerEnabled = !layers.backgroundLayerEnabled; }, true);
  m.showSprites = addCommand(
      border, "show sprites", "mnuShowSprites",
      [&layers] { layers.spriteLayerEnabled = !layers.spriteLayerEnabled; }, true);
  m.limitSprites = addCommand(
      border, "limit sprites", "mnuLimitSprites",
      [&layers] { layers.limitSprites = !layers.limitSprites; }, true);
  QMenu* colour = addSubmenu(video, "background color", "mnuBackgroundColor");
  for (int i = 0; i < 16; ++i) {
    m.backgroundColour[i] = addCommand(
        colour, QString::number(i), "mnuBackgroundColorIndex",
        [&app, i] { backgroundColourCommand(app, i); }, true);
  }
  m.saveScreenshot = addCommand(video, "save screenshot\tf9", "mnuSaveScreenshot",
                                [&app] { saveScreenshotCommand(app); });
  QMenu* input = addSubmenu(vm, "input", "mnuInput");
  m.inputConfigure = addCommand(input, "configure...", "mnuInputConfigure", [&app] {
    showInputConfigDialog(app.window.get(), brannock(app).settings, brannock(app).inputDialogStore);
  });
  m.memoryEditor =
      addCommand(vm, "memory editor...", "mnuMemoryEditor", [&app] { memoryEditorCommand(app); });
}

}  // namespace

// The aboutToShow connections make every top menu recompute its state as it opens, so no other
// code has to keep check marks or enabled states current.
void buildBrannockMenus(DesktopApp& app, QMenuBar* bar) {
  BrannockMenus& m = brannock(app).menus;
  const char* titles[] = {"file", "vm", "other"};
  for (int i = 0; i < 3; ++i) {
    m.top[i] = bar->addMenu(titles[i]);
    m.top[i]->setObjectName(QStringLiteral("mnuMainMenus%1").arg(i));
    QObject::connect(m.top[i], &QMenu::aboutToShow, m.top[i],
                     [&app] { refreshBrannockMenus(app); });
  }
  buildFileMenu(app, m.top[0]);
  buildVmMenu(app, m.top[1]);
  m.about = addCommand(m.top[2], "about Brannock+...", "mnuAbout", [&app] { aboutCommand(app); });
}

// Only reads the current state, so it can run any number of times. Example: while a movie plays,
// "play" reads "stop" and "record" is disabled because !playing is false.
void refreshBrannockMenus(DesktopApp& app) {
  BrannockMenus& m = brannock(app).menus;
  const Machine& machine = app.machine;
  const LayerSwitches& layers = machine.layers;
  const bool runs = gameRuns(app);
  const bool recording = machine.movieRecording != 0;
  const bool playing = machine.moviePlaying != 0;
  m.movieRecord->setText(recording ? "stop\tf7" : "record\tf7");
  m.moviePlay->setText(playing ? "stop\tf8" : "play\tf8");
  for (int n = 0; n < 10; ++n) {
    m.stateSlot[n]->setChecked(machine.stateSlot == n);
    m.movieSlot[n]->setChecked(machine.movieSlot == n);
  }
  m.pause->setChecked(machine.paused != 0);
  for (int z = 1; z <= 4; ++z) m.zoom[z - 1]->setChecked(brannock(app).settings.zoom == z);
  m.showBorder->setChecked(brannock(app).settings.gameGearBorder);
  m.showBackground->setChecked(layers.backgroundLayerEnabled);
  m.showSprites->setChecked(layers.spriteLayerEnabled);
  m.limitSprites->setChecked(layers.limitSprites);
  for (int i = 0; i < 16; ++i) {
    m.backgroundColour[i]->setChecked(layers.backgroundColourIndex == i);
  }
  // Commands that need a loaded game are greyed out while none runs.
  for (QAction* entry : {m.closeRom, m.stateSave, m.stateLoad, m.reset, m.pause, m.saveScreenshot})
    entry->setEnabled(runs);
  // Recording and playback shut each other out: each is disabled while the other is active.
  m.movieRecord->setEnabled(runs && !playing);
  m.moviePlay->setEnabled(runs && !recording);
  m.fullScreenToggle->setEnabled(fullScreenToggleEnabled(app));
}

void loadRomCommand(DesktopApp& app) {
  const QString path =
      chooseGameFile(app, "load rom", "Supported files (*.gg;*.sms;*.zip)|*.gg;*.sms;*.zip");
  // Nothing loads when the chosen path is empty.
  if (!path.isEmpty()) loadGame(app, path);
}

void resetCommand(DesktopApp& app) { resetMachine(app.machine); }

// A toggle: paused 0 becomes -1, and any non-zero value becomes 0.
void pauseCommand(DesktopApp& app) { app.machine.paused = truthValue(!app.machine.paused); }

void saveStateCommand(DesktopApp& app) {
  if (!gameRuns(app)) return;
  tell(app, saveState(app.machine, currentStatePath(app), app.program.edition.files.saveStateForm));
}

void loadStateCommand(DesktopApp& app) {
  if (!gameRuns(app)) return;
  // loadState sets loaded only on success, and only then is the restored picture shown; a failed
  // load leaves the screen as it was.
  bool loaded = false;
  tell(app, loadState(app.machine, currentStatePath(app), &loaded,
                      app.program.edition.files.saveStateForm));
  if (loaded) showLoadedPicture(app);
}

void movieRecordCommand(DesktopApp& app) {
  Machine& machine = app.machine;
  // The same command stops a recording in progress, which makes F7 and the menu entry a toggle.
  if (machine.movieRecording) {
    stopRecording(app);
    return;
  }
  // Starting is refused while a movie plays or when no game runs.
  if (machine.moviePlaying || !gameRuns(app)) return;
  tell(app, startMovieRecording(machine, brannock(app).movie, currentMoviePath(app),
                                app.program.edition.files.movieHeaderForm));
}

void moviePlayCommand(DesktopApp& app) {
  Machine& machine = app.machine;
  if (machine.moviePlaying) {
    stopPlayback(app);
    return;
  }
  if (machine.movieRecording || !gameRuns(app)) return;
  // The play-time clock starts only if playback actually began.
  bool started = false;
  tell(app, startMoviePlayback(machine, brannock(app).movie, currentMoviePath(app), &started,
                               app.program.edition.files.movieHeaderForm));
  if (started) startPlayTime(brannock(app).playTime);
}

// Playback first, then recording; each returns at once when its movie is not active.
void stopMovies(DesktopApp& app) {
  stopPlayback(app);
  stopRecording(app);
}

void movieFrameEnd(DesktopApp& app) {
  Machine& machine = app.machine;
  // Records reach the disk; a playing movie delivers its recorded pause presses.
  if (machine.movieRecording || machine.moviePlaying)
    tell(app, ::movieFrameEnd(machine, brannock(app).movie));
  // Once the frame end marks playback as finished, playback is stopped, which also resets the
  // machine.
  if (machine.moviePlaying && brannock(app).movie.playbackEnded) stopPlayback(app);
}

void sizeBrannockWindow(DesktopApp& app, int zoom) {
  // Zooms outside 1 to 4 are ignored and leave the setting unchanged. Example: zoom 3 gives a 768
  // x 576 picture area.
  if (zoom < 1 || zoom > 4) return;
  const bool shown = app.window->isVisible();
  // The window is hidden during the resize and shown again only if it was visible before, so a
  // resize before start-up shows the window does not show it early.
  app.window->hide();
  brannock(app).settings.zoom = zoom;
  app.window->setPictureSize(256 * zoom, 192 * zoom);
  if (shown) app.window->show();
}

void zoomCommand(DesktopApp& app, int zoom) {
  // Lets queued events run before the window is hidden and resized, and again after it is shown.
  QCoreApplication::processEvents();
  sizeBrannockWindow(app, zoom);
  QCoreApplication::processEvents();
}

bool fullScreenToggleEnabled(const DesktopApp& app) {
  // Leaving is always possible; entering needs a game to show.
  return app.fullScreenActive || gameRuns(app);
}

void toggleFullScreenCommand(DesktopApp& app) { toggleFullScreen(app); }

void backgroundColourCommand(DesktopApp& app, int index) {
  // Indexes outside 0 to 15 are ignored.
  if (index >= 0 && index < 16) app.machine.layers.backgroundColourIndex = index;
}

QString saveScreenshotCommand(DesktopApp& app) {
  if (!gameRuns(app)) return {};
  const QString path = nextScreenshotPath(brannockFolder(app, "screenshots"), gameName(app));
  // Captures the picture area of whichever window is showing the game.
  QWidget* area = app.fullScreenActive ? static_cast<QWidget*>(app.fullScreen->picScreen())
                                       : static_cast<QWidget*>(app.window->picScreen());
  if (saveWidgetScreenshot(area, path)) return path;
  // On failure the path is reported and an empty string is returned, which tells the caller
  // nothing was written.
  tell(app, QStringLiteral("The screenshot could not be saved as %1.").arg(path).toStdString());
  return {};
}

QString aboutText(const DesktopApp& app) {
  return QStringLiteral(
             "%1\n\n"
             "Written by the Morvell team, on the same console core as Morvell.\n\n"
             "All trademarks mentioned belong to their respective owners; this program is not "
             "made, endorsed or supported by any of them.\n\n"
             "States, movies, screenshots and bookmarks are kept in:\n%2")
      .arg(kBrannockVersionLine, QDir::toNativeSeparators(app.folders.data));
}

void aboutCommand(DesktopApp& app) {
  if (!app.dialogs.message) return;
  app.dialogs.message(app.window.get(), aboutText(app), kBrannockName, MessageIcon::Information,
                      MessageButtons::Ok);
}

// Key-downs only press pad buttons; command keys act on key-up.
void brannockKeyDown(DesktopApp& app, int code, int) {
  padKeyDown(app.machine, brannock(app).settings, code);
}

void brannockKeyUp(DesktopApp& app, int code, int shift) {
  // A false return means F1 opened the file dialog, and the pad release is then skipped.
  if (!runBrannockCommandKey(app, code, shift)) return;
  padKeyUp(app.machine, brannock(app).settings, code);
}

bool runBrannockCommandKey(DesktopApp& app, int code, int shift) {
  const bool runs = gameRuns(app);
  // Every command key except Escape needs a running game; Escape enters full screen only with a
  // game but can always leave it.
  switch (code) {
    case kBackspace:
      if (!runs) break;
      // Any shift value with bit 1 set counts, so 3 (Shift+Ctrl) also closes the game; in full
      // screen Shift+Backspace does nothing.
      if (shift & kShift) {
        if (!app.fullScreenActive) closeRom(app);
      } else {
        resetCommand(app);
      }
      break;
    case kPause:
      if (runs) pauseCommand(app);
      break;
    case kEscape:
      if (fullScreenToggleEnabled(app)) toggleFullScreenCommand(app);
      break;
    case kF1:
      // F1 opens the file dialog only when no game runs and full screen is off.
      if (!runs && !app.fullScreenActive) {
        loadRomCommand(app);
        return false;
      }
      break;
    case kF5:
      if (runs) saveStateCommand(app);
      break;
    case kF6:
      if (runs) loadStateCommand(app);
      break;
    case kF7:
      if (runs) movieRecordCommand(app);
      break;
    case kF8:
      if (runs) moviePlayCommand(app);
      break;
    case kF9:
      if (runs) saveScreenshotCommand(app);
      break;
    default: break;
  }
  // Every other key, handled or not, lets the pad release follow.
  return true;
}

void memoryEditorCommand(DesktopApp& app) { openMemoryTools(app); }
