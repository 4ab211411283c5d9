// Halberd's start-up, menus, commands, keys and the closing rule, on the offscreen platform
// with scripted dialogs. Game loops run for real; timers act inside them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/machine.h"
#include "editions/halberd/halberd_program.h"
#include "editions/halberd/window_events.h"
#include "host/desktop/desktop_app.h"
#include "host/desktop/main_window.h"
#include "host/palette/palette_file.h"
#include "scoped_environment.h"

namespace {

namespace fs = std::filesystem;

QString demo(const char* name) { return QString(MORVELL_CARTRIDGE_DIR) + "/" + name; }

// Whether the CPU's first KiB (never banked, never written) holds that file's first KiB.
bool firstKibFrom(const Machine& machine, const QString& path) {
  std::ifstream file(path.toStdString(), std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                   std::istreambuf_iterator<char>()};
  return bytes.size() >= 0x400 &&
         std::equal(bytes.begin(), bytes.begin() + 0x400, machine.memory.slotView.begin());
}

// Frames the loop has presented, counted around the program's own present step.
int presents = 0;
void (*programPresent)(void*, Machine&) = nullptr;
void countPresents(Machine& machine) {
  presents = 0;
  programPresent = machine.host.presentFrame;
  machine.host.presentFrame = [](void* context, Machine& m) {
    ++presents;
    programPresent(context, m);
  };
}

class HalberdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("halberd-app-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    machine = createMachine(Edition::Halberd);
  }
  void TearDown() override {
    app.reset();
    fs::remove_all(folder_);
  }
  void writePalette(const std::vector<uint8_t>& bytes) {
    std::ofstream(folder_ / "sms.pal", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  bool start() {
    app = startHalberd(*machine, QString::fromStdString(folder_.string()), scriptedDialogs(script));
    if (app) app->window->show();
    return app != nullptr;
  }
  // Runs `action` after `ms` milliseconds, inside whatever loop is running then.
  void after(int ms, std::function<void()> action) {
    QTimer::singleShot(ms, app->window.get(), std::move(action));
  }
  // A game loop that somehow never ends still returns.
  void guardLoop() {
    after(20000, [this] { unloadGame(*app); });
  }

  fs::path folder_;
  std::unique_ptr<Machine> machine;
  ScriptedDialogs script;
  std::unique_ptr<DesktopApp> app;
};

TEST_F(HalberdTest, MissingOrUnreadablePaletteShowsTheErrorAndNoWindow) {
  const QString palette = QString::fromStdString((folder_ / "sms.pal").string());
  ASSERT_FALSE(start());
  ASSERT_EQ(script.asked.size(), 1u);
  EXPECT_EQ(script.asked[0].kind, DialogKind::Message);
  // The design's sentence first, then where the program looked.
  EXPECT_EQ(
      script.asked[0].text,
      "Master System Color Palette File 'sms.pal' not found!\n\nLooked for it as:\n" + palette);
  EXPECT_EQ(script.asked[0].title, "Error");
  EXPECT_EQ(script.asked[0].icon, MessageIcon::Critical);

  fs::create_directory(folder_ / "sms.pal");  // there, but no file to read
  ASSERT_FALSE(start());
  ASSERT_EQ(script.asked.size(), 2u);
  EXPECT_EQ(script.asked[1].title, "Error");
  EXPECT_TRUE(script.asked[1].text.contains(palette));
}

// A file shorter than the 64 colours would leave them black without a word: it is told as
// a damaged palette, and the program does not start.
TEST_F(HalberdTest, AShortPaletteIsToldAsDamaged) {
  const struct {
    size_t bytes;
    bool starts;
  } cases[] = {{0, false}, {3, false}, {191, false}, {192, true}, {193, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::vector<uint8_t> bytes = defaultPaletteBytes();
    bytes.resize(c.bytes, 0x11);
    writePalette(bytes);
    script.asked.clear();
    EXPECT_EQ(start(), c.starts);
    if (c.starts) {
      EXPECT_TRUE(script.asked.empty());
      continue;
    }
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(script.asked[0].title, "Error");
    EXPECT_EQ(script.asked[0].icon, MessageIcon::Critical);
    EXPECT_TRUE(script.asked[0].text.contains(
        QStringLiteral("it holds %1 bytes, but its 64 colours take 192").arg(c.bytes)))
        << script.asked[0].text.toStdString();
  }
}

// Installed, the user's own sms.pal in the per-user data folder comes before the shipped one.
TEST_F(HalberdTest, AnInstalledHalberdTakesTheUsersPaletteFirst) {
  const fs::path bin = folder_ / "prefix" / "bin";
  const fs::path shipped = folder_ / "prefix" / "share" / "halberd";
  const fs::path user = folder_ / "data" / "Halberd";
  fs::create_directories(bin);
  fs::create_directories(shipped);
  ScopedEnvironment dataHome("XDG_DATA_HOME",
                             QByteArray::fromStdString((folder_ / "data").string()));
  const QString program = QString::fromStdString(bin.string());
  auto write = [](const fs::path& path, uint8_t first) {
    std::vector<uint8_t> bytes = defaultPaletteBytes();
    bytes[0] = first;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };

  ASSERT_FALSE(prepareHalberd(*machine, program, scriptedDialogs(script)));
  ASSERT_EQ(script.asked.size(), 1u);
  EXPECT_TRUE(script.asked[0].text.endsWith(QString::fromStdString(
      "\n" + (user / "sms.pal").string() + "\n" + (shipped / "sms.pal").string())))
      << script.asked[0].text.toStdString();

  write(shipped / "sms.pal", 0x22);
  ASSERT_TRUE(prepareHalberd(*machine, program, scriptedDialogs(script)));
  EXPECT_EQ(machine->smsColourTable[0], 0x22u);
  write(user / "sms.pal", 0x33);
  ASSERT_TRUE(prepareHalberd(*machine, program, scriptedDialogs(script)));
  EXPECT_EQ(machine->smsColourTable[0], 0x33u);
  EXPECT_EQ(script.asked.size(), 1u);
}

TEST_F(HalberdTest, WindowMenusAndPaletteColours) {
  std::vector<uint8_t> palette(192, 0);
  palette[2] = 0xFF;  // colour byte 00 is red, the rest black
  writePalette(palette);
  ASSERT_TRUE(start());
  EXPECT_EQ(machine->smsColourTable[0], 0xFF0000u);
  EXPECT_EQ(machine->smsColourTable[1], 0u);
  EXPECT_EQ(machine->controllers.portDcValue, 0xFF);
  EXPECT_EQ(machine->controllers.ggPort0Value, 0xFF);

  MainWindow& window = *app->window;
  EXPECT_EQ(window.windowTitle(), "Halberd");
  const QList<QAction*> menus = window.menuBar()->actions();
  ASSERT_EQ(menus.size(), 2);
  EXPECT_EQ(menus[0]->text(), "file");
  EXPECT_EQ(menus[1]->text(), "vm");
  struct Item {
    int menu;
    int index;
    const char* text;
    const char* shortcut;
  };
  const Item items[] = {{0, 0, "load rom...", "Ctrl+L"},
                        {0, 1, "close rom", "Ctrl+C"},
                        {0, 3, "quit", "Ctrl+Q"},
                        {1, 0, "reset", "Ctrl+R"},
                        {1, 1, "pause", "Ctrl+P"}};
  for (const Item& item : items) {
    SCOPED_TRACE(item.text);
    const QList<QAction*> entries = menus[item.menu]->menu()->actions();
    ASSERT_GT(entries.size(), item.index);
    EXPECT_EQ(entries[item.index]->text(), item.text);
    EXPECT_EQ(entries[item.index]->shortcut(), QKeySequence(item.shortcut));
  }
  EXPECT_TRUE(menus[0]->menu()->actions()[2]->isSeparator());
  EXPECT_TRUE(halberd(*app).pause->isCheckable());
  EXPECT_EQ(window.picScreen()->size(), QSize(256, 192));
  EXPECT_EQ(window.picScreen()->mapTo(&window, QPoint(0, 0)),
            QPoint(0, window.menuBar()->height()));
}

TEST_F(HalberdTest, TheLoadDialogAndItsCancel) {
  writePalette(defaultPaletteBytes());
  ASSERT_TRUE(start());
  halberd(*app).loadRom->trigger();  // no answer scripted: cancelled
  ASSERT_EQ(script.asked.size(), 1u);
  EXPECT_EQ(script.asked[0].kind, DialogKind::OpenFile);
  EXPECT_EQ(script.asked[0].title, "load rom");
  EXPECT_EQ(script.asked[0].filter, "supported files (*.gg;*.sms)|*.gg;*.sms");
  EXPECT_FALSE(machine->running);
  EXPECT_EQ(machine->memory.bankCount, 0);
}

// The dialog starts in the current folder, then, for the rest of the run, in the folder of
// the last game chosen.
TEST_F(HalberdTest, TheLoadDialogRemembersTheLastFolderForTheRun) {
  writePalette(defaultPaletteBytes());
  ASSERT_TRUE(start());
  const QString games = QString::fromStdString((folder_ / "my games").string());
  QDir().mkpath(games);
  QFile::copy(demo("demo.sms"), games + "/demo.sms");
  script.fileAnswers.push_back(games + "/demo.sms");
  after(300, [&] { unloadGame(*app); });
  guardLoop();
  halberd(*app).loadRom->trigger();
  halberd(*app).loadRom->trigger();  // cancelled: the folder stays
  halberd(*app).loadRom->trigger();
  ASSERT_EQ(script.asked.size(), 3u);
  EXPECT_EQ(script.asked[0].defaultText, QDir::currentPath());
  EXPECT_EQ(script.asked[1].defaultText, games);
  EXPECT_EQ(script.asked[2].defaultText, games);
}

// Halberd keeps no settings: Qt's file dialogs, which write their history into the user's
// QtProject.conf when they close, leave nothing there either.
TEST_F(HalberdTest, AFileDialogLeavesNoQtSettingsFile) {
  const QString config = QString::fromStdString((folder_ / "config").string());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);  // the user's
  writePalette(defaultPaletteBytes());
  ASSERT_TRUE(start());
  {
    QFileDialog dialog(app->window.get(), "load rom", QDir::currentPath());
    dialog.setDirectory(QString::fromStdString(folder_.string()));
  }
  EXPECT_FALSE(QFile::exists(config + "/QtProject.conf"));
}

TEST_F(HalberdTest, ClosingWhileRunningStopsTheGameAndClosingAgainEnds) {
  writePalette(defaultPaletteBytes());
  ASSERT_TRUE(start());
  script.fileAnswers.push_back(demo("demo.sms"));
  bool refused = false;
  after(300, [&] {
    EXPECT_TRUE(machine->running);
    refused = !app->window->close();
  });
  guardLoop();
  halberd(*app).loadRom->trigger();  // returns when the game stops
  EXPECT_TRUE(refused);
  EXPECT_FALSE(machine->running);
  EXPECT_TRUE(app->window->isVisible());
  EXPECT_TRUE(firstKibFrom(*machine, demo("demo.sms")));
  EXPECT_TRUE(app->window->close());
  EXPECT_FALSE(app->window->isVisible());
}

TEST_F(HalberdTest, PauseHoldsTheCpuAndTheMarkUntilResumedOrClosed) {
  writePalette(defaultPaletteBytes());
  ASSERT_TRUE(start());
  countPresents(*machine);
  int presentsAtPause = -1;
  int32_t pcAtPause = -1;
  // Each step is timed from the one before, so a slow machine cannot run two in one go.
  std::function<void()> resumed = [&] {
    EXPECT_FALSE(machine->paused);
    EXPECT_GT(presents, presentsAtPause + 1);
    halberd(*app).pause->trigger();  // paused again, then "close rom"
    halberd(*app).closeRom->trigger();
  };
  std::function<void()> stillPaused = [&] {
    EXPECT_TRUE(machine->paused);
    EXPECT_TRUE(halberd(*app).pause->isChecked());
    // The frame end the command ran in still copies its picture; then nothing runs.
    EXPECT_EQ(presents, presentsAtPause + 1);
    EXPECT_EQ(machine->cpu.pc, pcAtPause);
    // A repaint while paused shows the stopped picture.
    const QImage shown = app->window->picScreen()->grab().toImage();
    for (int y : {20, 100, 180}) {
      EXPECT_EQ(shown.pixel(128, y) & 0xFFFFFF, machine->frame.pixels[y * 256 + 128]) << y;
    }
    // Halberd reads no joysticks: its paused loop is woken by nothing but events.
    EXPECT_FALSE(app->joystickTimer->isActive());
    halberd(*app).pause->trigger();
    after(300, resumed);
  };
  after(400, [&] {
    halberd(*app).pause->trigger();
    presentsAtPause = presents;
    after(150, [&] {
      pcAtPause = machine->cpu.pc;
      after(150, stillPaused);
    });
  });
  guardLoop();
  loadGame(*app, demo("demo.sms"));
  EXPECT_FALSE(machine->running);
  EXPECT_FALSE(machine->paused);
  EXPECT_FALSE(halberd(*app).pause->isChecked());
  EXPECT_FALSE(app->joystickTimer->isActive());
}

TEST_F(HalberdTest, LoadingWhileRunningNestsAndOneCloseEndsBoth) {
  writePalette(defaultPaletteBytes());
  ASSERT_TRUE(start());
  script.fileAnswers.push_back(demo("demo.gg"));
  bool innerRan = false;
  after(300, [&] {
    after(300, [&] {
      innerRan = machine->running;
      unloadGame(*app);
    });
    loadRom(*app);  // the new game's loop, inside the old one's events
  });
  guardLoop();
  loadGame(*app, demo("demo.sms"));
  EXPECT_TRUE(innerRan);
  EXPECT_FALSE(machine->running);
  EXPECT_TRUE(firstKibFrom(*machine, demo("demo.gg")));
  EXPECT_EQ(machine->isGameGear, 0);
}

TEST_F(HalberdTest, AVanishedFileRunsOnThePreviousMemory) {
  writePalette(defaultPaletteBytes());
  ASSERT_TRUE(start());
  after(200, [&] { unloadGame(*app); });
  loadGame(*app, demo("demo.sms"));
  countPresents(*machine);
  after(300, [&] { unloadGame(*app); });
  guardLoop();
  loadGame(*app, QString::fromStdString((folder_ / "gone.sms").string()));
  EXPECT_GT(presents, 0) << "the loop ran";
  EXPECT_TRUE(firstKibFrom(*machine, demo("demo.sms")));
}

TEST_F(HalberdTest, KeysClearAndSetTheirBits) {
  writePalette(defaultPaletteBytes());
  ASSERT_TRUE(start());
  struct Case {
    Qt::Key key;
    int32_t ControllerState::*byte;
    int32_t mask;
  };
  const Case cases[] = {
      {Qt::Key_Up, &ControllerState::portDcValue, 0xFE},
      {Qt::Key_Down, &ControllerState::portDcValue, 0xFD},
      {Qt::Key_Left, &ControllerState::portDcValue, 0xFB},
      {Qt::Key_Right, &ControllerState::portDcValue, 0xF7},
      {Qt::Key_Z, &ControllerState::portDcValue, 0xEF},
      {Qt::Key_X, &ControllerState::portDcValue, 0xDF},
      {Qt::Key_Return, &ControllerState::ggPort0Value, 0x7F},
      {Qt::Key_Enter, &ControllerState::ggPort0Value, 0x7F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    QTest::keyPress(app->window->picScreen(), c.key);
    EXPECT_EQ(machine->controllers.*c.byte, c.mask);
    QTest::keyRelease(app->window->picScreen(), c.key);
    EXPECT_EQ(machine->controllers.*c.byte, 0xFF);
  }
  // Keys of nothing: no pad 2, no pause or reset button.
  QTest::keyPress(app->window->picScreen(), Qt::Key_A);
  QTest::keyPress(app->window->picScreen(), Qt::Key_Escape);
  EXPECT_EQ(machine->controllers.portDcValue, 0xFF);
  EXPECT_EQ(machine->controllers.portDdValue, 0x3F);
  EXPECT_EQ(machine->controllers.ggPort0Value, 0xFF);
}

TEST_F(HalberdTest, AKeyReleasedWhileAMenuHasTheKeyboardLetsGoOfItsButton) {
  writePalette(defaultPaletteBytes());
  ASSERT_TRUE(start());
  QTest::keyPress(app->window->picScreen(), Qt::Key_Right);
  ASSERT_EQ(machine->controllers.portDcValue, 0xF7);
  // The menu takes the keyboard: the key's release will never reach the picture.
  QMenu* file = app->window->menuBar()->actions()[0]->menu();
  file->popup(app->window->mapToGlobal(QPoint(0, 0)));
  QCoreApplication::processEvents();
  EXPECT_EQ(machine->controllers.portDcValue, 0xFF);
  file->hide();
  QCoreApplication::processEvents();
  // A release arriving after the menu closed changes nothing either.
  QTest::keyRelease(app->window->picScreen(), Qt::Key_Right);
  EXPECT_EQ(machine->controllers.portDcValue, 0xFF);
}

TEST_F(HalberdTest, ResetKeepsMemoryAndPads) {
  writePalette(defaultPaletteBytes());
  ASSERT_TRUE(start());
  machine->cpu.pc = 0x1234;
  machine->memory.systemRam[0] = 0x42;
  machine->vdp.registers[1] = 0x40;
  QTest::keyPress(app->window->picScreen(), Qt::Key_Left);
  halberd(*app).reset->trigger();
  EXPECT_EQ(machine->cpu.pc, 0);
  EXPECT_EQ(machine->vdp.registers[1], 0);
  EXPECT_EQ(machine->memory.systemRam[0], 0x42);
  EXPECT_EQ(machine->controllers.portDcValue, 0xFB);
}

TEST(HalberdWindowEvents, PendingFollowsTheQueue) {
  QCoreApplication::processEvents();
  QObject receiver;
  QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
  EXPECT_TRUE(windowEventsPending());
  QCoreApplication::processEvents();
  if (!QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib")) {
    GTEST_SKIP() << "this dispatcher cannot tell, so it always answers true";
  }
  EXPECT_FALSE(windowEventsPending());
}

}  // namespace
