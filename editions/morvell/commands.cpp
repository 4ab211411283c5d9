/*
 * Carries out the Morvell main window's menu commands on a DesktopApp: most flip or set a Machine
 * field, while others go through the shared front end (loadGame, sizeWindow) or through the state
 * reached by morvell(). Machine flags hold -1 for true and 0 for false, as made by truthValue.
 * Callbacks in app.dialogs may be empty, and each use here checks first, so without a callback a
 * command does less instead of calling null.
 */
#include "editions/morvell/commands.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include "core/frame_loop.h"
#include "core/machine.h"
#include "editions/morvell/about_dialog.h"
#include "editions/morvell/morvell_program.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"
#include "host/desktop/presentation.h"
#include "host/platform/program_folder.h"
#include "host/platform/screenshot.h"
#include "host/platform/shell_open.h"

namespace {
int32_t truthValue(bool value) { return value ? -1 : 0; }
}  // namespace

// The path is added to the recent list before loading, so it stays listed even if loading it
// fails; addRecentGame itself ignores an empty path.
void loadGameCommand(DesktopApp& app) {
  if (!app.dialogs.openFile) return;
  const QString path = app.dialogs.openFile(app.window.get(), "Load Game",
                                            "Supported files (*.gg;*.sms;*.zip)|*.gg;*.sms;*.zip",
                                            loadDialogFolder(app.store));
  addRecentGame(app.store, path);
  loadGame(app, path);
}

void loadRecentGame(DesktopApp& app, int index) {
  // Indexes outside the recent list are ignored.
  if (index < 0 || index >= kRecentGameCount) return;
  // The path itself, not the caption: desktops may add their own "&" access keys to it.
  loadGame(app, morvell(app).menus.recentGame[index]->data().toString());
}

void resetGameCommand(DesktopApp& app) { resetMachine(app.machine); }

// Any non-zero paused value becomes 0, and 0 becomes -1.
void pauseGameCommand(DesktopApp& app) { app.machine.paused = truthValue(!app.machine.paused); }

void setRegionCommand(DesktopApp& app, int region) { app.machine.region = region; }

void noThrottleCommand(DesktopApp& app) {
  app.machine.noThrottle = truthValue(!app.machine.noThrottle);
}

void setSpeedCommand(DesktopApp& app, double factor) { app.machine.speedFactor = factor; }

// Both flags are set to -1, so a step request always leaves the machine paused.
void manualStepCommand(DesktopApp& app) {
  app.machine.paused = -1;
  app.machine.stepRequested = -1;
}

// Queued events are handled before the window is resized, and the resize's own events are handled
// before the command returns.
void zoomCommand(DesktopApp& app, int zoom) {
  QCoreApplication::processEvents();
  sizeWindow(app, zoom);
  QCoreApplication::processEvents();
}

void fullScreenOnLoadCommand(DesktopApp& app) {
  morvell(app).settings.fullScreenOnLoad = !morvell(app).settings.fullScreenOnLoad;
}

void backgroundLayerCommand(DesktopApp& app) {
  app.machine.layers.backgroundLayerEnabled = !app.machine.layers.backgroundLayerEnabled;
}

void spriteLayerCommand(DesktopApp& app) {
  app.machine.layers.spriteLayerEnabled = !app.machine.layers.spriteLayerEnabled;
}

// Only indexes 0 to 15 are taken; any other leaves the colour as it was.
void backgroundColourCommand(DesktopApp& app, int index) {
  if (index >= 0 && index < 16) app.machine.layers.backgroundColourIndex = index;
}

bool openSoundDevice(DesktopApp& app) {
  std::string errorText;
  if (openWaveOut(morvell(app).sound, &errorText)) return true;
  if (app.dialogs.message) {
    app.dialogs.message(app.window.get(), QString::fromStdString(waveOutErrorMessage(errorText)),
                        productName(), MessageIcon::Exclamation, MessageButtons::Ok);
  }
  return false;
}

// Muting closes the device; unmuting reopens it, and if the open fails only the message is shown
// while soundMuted stays 0.
void toggleSound(DesktopApp& app) {
  app.machine.soundMuted = truthValue(!app.machine.soundMuted);
  if (app.machine.soundMuted) {
    closeWaveOut(morvell(app).sound);
  } else {
    openSoundDevice(app);
  }
}

void openChangelogCommand(DesktopApp& app) {
  const QString path = shippedFile(app, "changelog.txt");
  // The failure callback holds the app by pointer and the path by value for its message.
  DesktopApp* a = &app;
  // A Help entry that does nothing leaves the user guessing; say what could not be opened.
  openDocument(path, app.window.get(), [a, path](const QString& reason) {
    if (!a->dialogs.message) return;
    a->dialogs.message(a->window.get(),
                       QStringLiteral("The file %1 could not be opened: %2.")
                           .arg(QDir::toNativeSeparators(path), reason),
                       productName(), MessageIcon::Exclamation, MessageButtons::Ok);
  });
}

// The dialog is made once and kept in the Morvell state; later calls show, centre, raise and focus
// the same instance, so an opened description stays open.
void showAboutDialog(DesktopApp& app) {
  if (!morvell(app).about) {
    morvell(app).about =
        std::make_unique<AboutDialog>(morvell(app).release, workingFolder(app, "\\folders\\"));
  }
  morvell(app).about->show();
  centreOnMainWindow(app, morvell(app).about.get());
  morvell(app).about->raise();
  morvell(app).about->activateWindow();
}

QString saveScreenshot(DesktopApp& app) {
  const QString folder = workingFolder(app, "\\folders\\screenshots\\");
  const QString path = nextScreenshotPath(folder, QString::fromStdString(app.game.gameName));
  // Captures whichever picture area is in use: the full-screen one when it is active, else the
  // main window's.
  QWidget* area = app.fullScreenActive ? static_cast<QWidget*>(app.fullScreen->picScreen())
                                       : static_cast<QWidget*>(app.window->picScreen());
  app.presenting = true;  // the capture's repaint is not a window-system repaint
  const bool saved = saveWidgetScreenshot(area, path);
  app.presenting = false;
  // On failure the user is told, when a message callback exists, and an empty string is returned.
  if (saved) return path;
  if (app.dialogs.message) {
    app.dialogs.message(app.window.get(),
                        QStringLiteral("The screenshot could not be saved as %1.").arg(path),
                        productName(), MessageIcon::Exclamation, MessageButtons::Ok);
  }
  return {};
}
