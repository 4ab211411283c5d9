#include "host/desktop/desktop_app.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "core/machine.h"
#include "core/vdp.h"
#include "host/desktop/about_dialog.h"
#include "host/desktop/commands.h"
#include "host/desktop/key_dispatch.h"
#include "host/desktop/keyboard_focus.h"
#include "host/desktop/main_window.h"
#include "host/desktop/presentation.h"
#include "host/platform/program_folder.h"
#include "host/platform/screen_saver.h"

DesktopApp::DesktopApp(const DesktopEdition& edition, Machine& machine)
    : edition(edition), machine(machine) {}

DesktopApp::~DesktopApp() {
  // The console outlives the window: leave it calling nothing of ours.
  if (machine.host.context == this) machine.host = HostHooks{};
  closeWaveOut(sound);
}

namespace {

void startTimers(DesktopApp& app) {
  const int intervals[5] = {1, 1000, 1000, 1, 59000};
  for (int i = 0; i < 5; ++i) {
    app.timers[i] = new QTimer(app.window.get());
    app.timers[i]->setObjectName(QStringLiteral("Timer%1").arg(i + 1));
    app.timers[i]->setInterval(intervals[i]);
  }
  DesktopApp* a = &app;
  Machine& m = app.machine;
  QObject::connect(app.timers[0], &QTimer::timeout, [a, &m] {
    if (m.running && !m.moviePlaying) pollJoysticks(a->input);
  });
  QObject::connect(app.timers[2], &QTimer::timeout, [a] { ++a->secondsPlayed; });
  QObject::connect(app.timers[3], &QTimer::timeout, [a] {
    if (a->millisecondsPlayed == 1000) a->millisecondsPlayed = 0;
    ++a->millisecondsPlayed;
  });
  QObject::connect(app.timers[4], &QTimer::timeout, [&m] {
    if (m.running && !m.paused) keepScreenSaverOff();
  });
  // Timer1 acts only while a game is loaded, and loading starts it: a 1 ms timer ticking
  // with nothing to do costs a few percent of a core. Timer2's rewind snapshots belong to a
  // feature, which connects to it. Timer3 and Timer4 count a movie's playing time and run
  // only while one plays.
  app.timers[1]->start();
  app.timers[4]->start();
}

}  // namespace

QString windowCaption(const DesktopApp& app) {
  QString caption = QStringLiteral("%1 %2").arg(productName(), app.edition.versionText);
  if (!app.game.gameName.empty()) caption += " - " + QString::fromStdString(app.game.gameName);
  return caption;
}

QString workingFolder(const DesktopApp& app, const char* windowsRelative) {
  return programPath(app.folders.data, windowsRelative);
}

QString shippedFile(const DesktopApp& app, const char* name) {
  return app.folders.shipped + '/' + name;
}

QString commandLineGamePath(const QStringList& arguments) {
  QString line = arguments.mid(1).join(QLatin1Char(' '));
  return line.remove(QLatin1Char('"'));
}

std::unique_ptr<DesktopApp> createDesktopApp(Machine& machine, DesktopOptions options) {
  auto owned = std::make_unique<DesktopApp>(desktopEditionFor(options.edition), machine);
  DesktopApp& app = *owned;
  const QString folder = options.programFolder.isEmpty() ? programFolder() : options.programFolder;
  const QString name = options.programName.isEmpty()
                           ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                           : options.programName;
  app.store = options.store.settings ? std::move(options.store) : openSettingsStore(productName());
  app.dialogs = options.dialogs.openFile ? options.dialogs : qtDialogs();
  app.displayModes = options.displayModes.listModes ? options.displayModes : systemDisplayModes();
  app.input.joysticks = options.joysticks;
  // Before the features, which take their folders from it.
  app.folders = settleProgramFolders(folder, name, productName(), workingFolderNames());
  app.seam.features = editionFeatures(app);
  for (DesktopFeature& feature : options.extraFeatures) app.seam.features.push_back(feature);
  app.input.callbackContext = &app;
  app.input.runCommandKeyUp = [](void* context, int code, int shift) {
    return runCommandKeyUp(*static_cast<DesktopApp*>(context), code, shift);
  };
  app.frameImage = QImage(reinterpret_cast<uchar*>(machine.frame.pixels.data()), kScreenWidth,
                          kScreenHeight, kScreenWidth * 4, QImage::Format_RGB32);
  app.idlePicture = makeIdlePicture();

  const DisplayMode desktop = desktopDisplayMode(app.displayModes);
  app.screenWidthPixels = desktop.width;
  app.screenHeightPixels = desktop.height;
  enumerateDisplayModes(app);
  app.pictureHooks = desktopPictureHooks(app);
  app.window = std::make_unique<MainWindow>(app);
  DesktopApp* a = &app;
  app.fullScreen = std::make_unique<FullScreenWindow>(app.pictureHooks, productName(), [a] {
    if (!a->fullScreenActive) return false;
    toggleFullScreen(*a);
    return true;
  });
  watchKeyboardFocus(app);
  buildResolutionMenu(app);
  selectResolution(app, static_cast<int>(app.resolutions.size()) - 1);
  app.window->setWindowTitle(windowCaption(app));

  loadSettings(app.store, app.settings, machine, app.input.bindings);
  colourTables();
  sizeWindow(app, app.settings.zoomSetting);
  installHostHooks(app);
  startTimers(app);
  startFeatures(app);
  app.idleInhibit.applicationName = productName();
  app.idleInhibit.reason = QStringLiteral("A game is running");
  return owned;
}

void startUp(DesktopApp& app, const QString& commandLine) {
  app.window->show();
  app.window->picScreen()->setFocus();
  // Until the window manager has placed the window, its position is not yet known, and a
  // message about the game on the command line would be centred on the wrong place.
  waitUntilExposed(app.window.get());
  const QString folderMessage = folderFailureMessage(app.folders);
  if (!folderMessage.isEmpty() && app.dialogs.message) {
    app.dialogs.message(app.window.get(), folderMessage, productName(), MessageIcon::Exclamation,
                        MessageButtons::Ok);
  }
  QString path = commandLine;
  path.remove(QLatin1Char('"'));
  if (!path.isEmpty()) loadGame(app, path);
}
