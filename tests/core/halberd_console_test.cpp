// Halberd's console: the palette file, its reset, its port decoder, whole-file loading and
// the frame loop's pause between instructions and conditional event pump.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/machine.h"
#include "host/palette/palette_file.h"

namespace {

namespace fs = std::filesystem;

// Each test process gets its own folder under the system temp directory, named with its process
// id, so parallel runs of this binary do not share files; create_directories also succeeds when
// the folder already exists, and each test removes it with remove_all when done.
fs::path scratchFolder() {
  const fs::path folder =
      fs::temp_directory_path() / ("halberd-console-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  return folder;
}

// No error is checked here; the stream is closed and flushed when `file` leaves scope at return,
// so a readPaletteFile or prepareGame call right after sees every byte.
void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Each entry takes three bytes, and byte j of an entry lands at bits 8*j of the colour: bytes 12h,
// 34h, 56h for entry 1 give 563412h.
TEST(HalberdPalette, EntriesAreBlueGreenRedInFileOrder) {
  struct Case {
    std::vector<uint8_t> bytes;
    int entry;
    uint32_t colour;
  };
  // Six bytes make entry 0 all zero and put the three set bytes (indexes 3 to 5) in entry 1 alone.
  std::vector<uint8_t> secondEntry(6, 0);
  secondEntry[3] = 0x12, secondEntry[4] = 0x34, secondEntry[5] = 0x56;
  const Case cases[] = {
      {{0x00, 0x00, 0xFF}, 0, 0xFF0000},  // the third byte is red
      {{0xFF, 0x00, 0x00}, 0, 0x0000FF},
      {{0x00, 0xFF, 0x00}, 0, 0x00FF00},
      {secondEntry, 1, 0x563412},
      {{0x00, 0x00, 0xFF}, 1, 0},  // a short file: what it lacks is black
      {{}, 63, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(coloursFromPaletteBytes(c.bytes)[c.entry], c.colour);
  }
  // Byte 192 and anything after it change nothing.
  std::vector<uint8_t> longFile(400, 0x11);
  // 64 entries fill bytes 0 to 191, so entry 63 is bytes 189 to 191, all 11h, giving 111111h; the
  // other 208 bytes are ignored.
  EXPECT_EQ(coloursFromPaletteBytes(longFile)[63], 0x111111u);
}

// Colour indexes hold red in bits 0 and 1, green in bits 2 and 3 and blue in bits 4 and 5, and
// each level times 85 gives the channel byte: 1 is 55h, 2 is AAh, 3 is FFh.
TEST(HalberdPalette, DefaultFileHasFourLevelsPerChannel) {
  const std::vector<uint8_t> bytes = defaultPaletteBytes();
  ASSERT_EQ(bytes.size(), 192u);
  const auto colours = coloursFromPaletteBytes(bytes);
  EXPECT_EQ(colours[0x00], 0x000000u);
  EXPECT_EQ(colours[0x03], 0xFF0000u);  // red 3
  EXPECT_EQ(colours[0x0C], 0x00FF00u);  // green 3
  EXPECT_EQ(colours[0x30], 0x0000FFu);  // blue 3
  // 39h is 11 10 01 in binary: blue 3 gives FFh in the low byte, green 2 gives AAh in the middle,
  // red 1 gives 55h in the top byte.
  EXPECT_EQ(colours[0x39], 0x55AAFFu);  // blue 3, green 2, red 1
  EXPECT_EQ(colours, smsColourTableBy85());
}

TEST(HalberdPalette, FilesThatAreMissingShortOrNoFile) {
  const fs::path folder = scratchFolder();
  std::array<uint32_t, 64> colours{};
  // A marker that no successful read in this test leaves in entry 0, so a failed read that wrote
  // anything would show.
  colours.fill(0x123456);
  std::string why;
  EXPECT_EQ(readPaletteFile((folder / "absent.pal").string(), colours, why),
            PaletteStatus::Missing);
  // The folder exists but is not a file, so the result is Unreadable rather than Missing, and
  // `why` carries the reason.
  EXPECT_EQ(readPaletteFile(folder.string(), colours, why), PaletteStatus::Unreadable);
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(colours[0], 0x123456u) << "a failed read leaves the colours alone";

  // Short of the 64 entries: damaged, not a palette of black colours.
  writeFile(folder / "short.pal", {0x00, 0x00, 0xFF, 0x10});
  EXPECT_EQ(readPaletteFile((folder / "short.pal").string(), colours, why),
            PaletteStatus::Unreadable);
  EXPECT_EQ(why, "it holds 4 bytes, but its 64 colours take 192");
  EXPECT_EQ(colours[0], 0x123456u);

  // Byte 2 is entry 0's red and byte 3 is entry 1's blue, so entry 0 becomes FF0000h, entry 1
  // becomes 10h and entry 2 returns to black, which also shows the marker was overwritten.
  std::vector<uint8_t> whole(192, 0);
  whole[2] = 0xFF;
  whole[3] = 0x10;
  writeFile(folder / "whole.pal", whole);
  ASSERT_EQ(readPaletteFile((folder / "whole.pal").string(), colours, why), PaletteStatus::Read);
  EXPECT_EQ(colours[0], 0xFF0000u);
  EXPECT_EQ(colours[1], 0x000010u);
  EXPECT_EQ(colours[2], 0u);
  fs::remove_all(folder);
}

TEST(HalberdPalette, ColourRamTakesTheMachinesTableForGameGearGamesToo) {
  auto machine = createMachine(Edition::Halberd);
  // Only entry 0 is set, to pure red, so any colour byte 00h that goes through this table comes
  // out FF0000h.
  machine->smsColourTable = coloursFromPaletteBytes({0x00, 0x00, 0xFF});
  machine->isGameGear = -1;
  resetVdp(*machine);
  // The control port takes the low address byte first, then a byte whose top bits C0h select a
  // colour RAM write.
  writePort(*machine, 0xBF, 0x00);
  writePort(*machine, 0xBF, 0xC0);  // colour RAM at 0
  writePort(*machine, 0xBE, 0x40);  // colour byte 00 (bits 6 and 7 are not part of it)
  EXPECT_EQ(machine->vdp.cram[0], 0xFF0000u);
  // Morvell keeps its computed colours.
  auto morvell = createMachine();
  // A default machine gets the built-in computed table, not one read from a palette file.
  EXPECT_EQ(morvell->smsColourTable, colourTables().sms);
}

// The power-on ggPort0Value differs between the two editions, and reset puts portDcValue back to
// FFh only on Morvell 3.2.1; pc returns to 0, sp to DFF0h, and RAM and ggPort0Value survive on
// both.
TEST(HalberdReset, ControllerBytesStartHighAndSurviveReset) {
  struct Case {
    Edition edition;
    int32_t startAtPowerOn;
    bool resetKeepsPads;
  };
  for (const Case& c :
       {Case{Edition::Morvell321, 0x00, false}, Case{Edition::Halberd, 0xFF, true}}) {
    SCOPED_TRACE(static_cast<int>(c.edition));
    auto machine = createMachine(c.edition);
    EXPECT_EQ(machine->controllers.ggPort0Value, c.startAtPowerOn);
    machine->controllers.portDcValue = 0xEE;
    machine->controllers.ggPort0Value = 0x7F;
    machine->memory.systemRam[5] = 0x42;
    machine->cpu.pc = 0x1234;
    // resetVdp then resetCpu, the same order the HalberdLoop constructor uses.
    resetVdp(*machine);
    resetCpu(*machine);
    EXPECT_EQ(machine->cpu.pc, 0);
    EXPECT_EQ(machine->cpu.sp, 0xDFF0);
    EXPECT_EQ(machine->controllers.portDcValue, c.resetKeepsPads ? 0xEE : 0xFF);
    EXPECT_EQ(machine->controllers.ggPort0Value, 0x7F);
    EXPECT_EQ(machine->memory.systemRam[5], 0x42);
  }
}

// Only ports 00h, DCh and 7Eh answer; neighbours and ports that share low bits with them, such as
// 01h, DEh, 7Fh, 3Eh, FCh and BCh, read FFh, and so does DDh.
TEST(HalberdPorts, ReadsAnswerOnTheExactPortOnly) {
  auto machine = createMachine(Edition::Halberd);
  resetVdp(*machine);
  machine->controllers.portDcValue = 0xEF;
  machine->controllers.ggPort0Value = 0x7F;  // Enter held, on a Master System game too
  // Port 7Eh is expected to return this line number unchanged.
  machine->vdp.currentLine = 100;
  struct Case {
    int32_t port;
    int32_t value;
  };
  const Case cases[] = {{0x00, 0x7F}, {0xDC, 0xEF}, {0x7E, 100},  {0xDD, 0xFF},
                        {0x7F, 0xFF}, {0x40, 0xFF}, {0xC0, 0xFF}, {0xDE, 0xFF},
                        {0x01, 0xFF}, {0x3E, 0xFF}, {0xFC, 0xFF}, {0xBC, 0xFF}};
  for (const Case& c : cases) EXPECT_EQ(readPort(*machine, c.port), c.value) << c.port;
}

TEST(HalberdPorts, LowPortsWriteTheDataPortAndNothingElseAnswers) {
  struct Case {
    int32_t port;
    bool reachesVram;
  };
  // Ports 00h to 05h and BEh reach VRAM; 06h, 3Fh, 7Fh and BCh do not.
  const Case cases[] = {{0x00, true},  {0x03, true},  {0x05, true},  {0xBE, true},
                        {0x06, false}, {0x3F, false}, {0x7F, false}, {0xBC, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    // A fresh machine for each port, so one case's write cannot show up in the next case's VRAM
    // check.
    auto machine = createMachine(Edition::Halberd);
    resetVdp(*machine);
    writePort(*machine, 0xBD, 0x10);  // BDh is a control port as well
    // 41h carries the write command in its top two bits and 01h as the high address byte, which
    // with the earlier 10h gives 0110h.
    writePort(*machine, 0xBD, 0x41);  // write setup at 0110h
    writePort(*machine, c.port, 0x5A);
    EXPECT_EQ(machine->vdp.vram[0x0110], c.reachesVram ? 0x5A : 0x00);
    // Staying FFh shows that none of the writes, including the one to 3Fh, reached the I/O control
    // register.
    EXPECT_EQ(machine->io.ioControl, 0xFF);
  }
  // Port 03h in colour-RAM mode writes a colour.
  auto machine = createMachine(Edition::Halberd);
  resetVdp(*machine);
  writePort(*machine, 0xBF, 0x02);
  writePort(*machine, 0xBF, 0xC0);
  // Colour byte 03h is looked up in the machine's table, so colour RAM entry 2 gets
  // smsColourTable[3].
  writePort(*machine, 0x03, 0x03);
  EXPECT_EQ(machine->vdp.cram[2], machine->smsColourTable[0x03]);
}

// The 512-byte header is kept, so the byte AAh sits at address 0 and bank 1's marker sits at 512 +
// kBankSize, not at kBankSize.
TEST(HalberdLoading, WholeFileIsTheImageWithTheHeaderInPlace) {
  const fs::path folder = scratchFolder();
  // A 512-byte copier header in front of three banks, each bank starting with its number.
  std::vector<uint8_t> bytes(512 + 3 * kBankSize, 0);
  bytes[0] = 0xAA;
  for (int bank = 0; bank < 3; ++bank) bytes[512 + bank * kBankSize] = static_cast<uint8_t>(bank);
  writeFile(folder / "game.gg", bytes);
  auto machine = createMachine(Edition::Halberd);
  GameFile game;
  // An empty string means success; any other string is the error.
  ASSERT_EQ(prepareGame(*machine, (folder / "game.gg").string(), game), "");
  EXPECT_EQ(machine->isGameGear, 0) << "Game Gear images run as Master System games";
  EXPECT_EQ(machine->memory.slotView[0], 0xAA);
  EXPECT_EQ(machine->memory.slotView[512 + kBankSize], 1) << "banks shifted by the header";
  EXPECT_EQ(machine->memory.bankCount, 3);

  // A file gone before loading leaves the memory as it was.
  EXPECT_NE(prepareGame(*machine, (folder / "gone.sms").string(), game), "");
  EXPECT_EQ(machine->memory.slotView[0], 0xAA);
  fs::remove_all(folder);

  struct Rounding {
    int64_t length;
    int32_t banks;
  };
  // Two and a half banks count as 2, three and a half as 4, and half a bank plus one byte as 1.
  for (const Rounding& r :
       {Rounding{2 * kBankSize + kBankSize / 2, 2}, Rounding{3 * kBankSize + kBankSize / 2, 4},
        Rounding{kBankSize / 2 + 1, 1}}) {
    EXPECT_EQ(bankCountForLength(r.length), r.banks) << r.length;
  }
}

// A Halberd machine running a program of 7-cycle LD A,3Eh, with scripted host events.
struct HalberdLoop {
  // Halberd's loop asks inputPending before running events, so this harness counts frames in
  // presentFrame, and `pending` is what that query returns.
  std::unique_ptr<Machine> machine = createMachine(Edition::Halberd);
  std::function<void(Machine&)> onEvents;
  bool pending = true;
  int events = 0;
  int presents = 0;
  int sounds = 0;
  // presentFrame clears `running` once `presents` reaches this count.
  int framesToRun = 1;

  // LD A,3Eh is two bytes, so every instruction moves pc by 2; noThrottle and a no-op sleepMs keep
  // the loop from waiting on the clock.
  HalberdLoop() {
    std::vector<uint8_t> image(49152, 0x3E);
    insertWholeCartridgeImage(*machine, image);
    machine->host.context = this;
    machine->host.processEvents = [](void* c, Machine& m) {
      auto& loop = *static_cast<HalberdLoop*>(c);
      ++loop.events;
      if (loop.onEvents) loop.onEvents(m);
    };
    machine->host.inputPending = [](void* c) { return static_cast<HalberdLoop*>(c)->pending; };
    machine->host.presentFrame = [](void* c, Machine& m) {
      auto& loop = *static_cast<HalberdLoop*>(c);
      // Stopping here rather than in processEvents still works when no events run, which is the
      // case when `pending` is false.
      if (++loop.presents >= loop.framesToRun) m.running = 0;
    };
    machine->host.pushFrameSound = [](void* c, Machine&) {
      ++static_cast<HalberdLoop*>(c)->sounds;
    };
    machine->host.sleepMs = [](void*, int64_t) {};
    machine->noThrottle = -1;
    resetVdp(*machine);
    resetCpu(*machine);
  }
  // framesToRun must be set before the loop starts, since presentFrame compares against it on the
  // first frame.
  void run(int frames) {
    framesToRun = frames;
    machine->running = -1;
    runFrameLoop(*machine);
  }
};

TEST(HalberdFrameLoop, EventsRunAtAFrameEndOnlyWithInputWaiting) {
  for (bool pending : {false, true}) {
    SCOPED_TRACE(pending);
    HalberdLoop loop;
    loop.pending = pending;
    loop.run(5);
    EXPECT_EQ(loop.presents, 5) << "the picture is copied every frame";
    // No input waiting means no event round at all, while pictures are still shown every frame.
    EXPECT_EQ(loop.events, pending ? 5 : 0);
    EXPECT_EQ(loop.sounds, 0) << "no sound chip, no sound";
  }
}

TEST(HalberdFrameLoop, PauseStopsTheCpuWithinOneInstruction) {
  HalberdLoop loop;
  int32_t pcWhenPaused = -1;
  std::vector<int32_t> pcWhileWaiting;
  loop.onEvents = [&](Machine& m) {
    // The `pcWhenPaused < 0` check stops the second frame end from pausing again after the resume.
    if (!m.paused && pcWhenPaused < 0) {  // the first frame end: pause
      m.paused = -1;
      pcWhenPaused = m.cpu.pc;
    } else if (m.paused) {
      pcWhileWaiting.push_back(m.cpu.pc);
      // Resuming on the third paused round lets the test see that the CPU stood still across
      // several rounds.
      if (pcWhileWaiting.size() == 3) m.paused = 0;
    }
  };
  loop.run(2);
  ASSERT_EQ(pcWhileWaiting.size(), 3u);
  // The instruction after the frame end completes (LD A,n is two bytes), then nothing runs.
  EXPECT_EQ(pcWhileWaiting[0], pcWhenPaused + 2);
  // The first and third paused rounds see the same pc, so no instruction ran while paused.
  EXPECT_EQ(pcWhileWaiting[2], pcWhileWaiting[0]);
  // Once resumed the frame runs on from where it stopped, as if never paused.
  HalberdLoop unpaused;
  unpaused.run(2);
  // An unpaused run of the same two frames ends at the same pc, so the pause neither lost nor
  // added cycles.
  EXPECT_EQ(loop.machine->cpu.pc, unpaused.machine->cpu.pc);
}

TEST(HalberdFrameLoop, MorvellStillRunsEventsEveryFrameAndWaitsAtTheFrameEnd) {
  auto machine = createMachine();
  struct Script {
    int events = 0;
  } script;
  machine->host.context = &script;
  // False is returned, yet events must still run every frame on this edition.
  machine->host.inputPending = [](void*) { return false; };  // Morvell does not ask
  machine->host.processEvents = [](void* c, Machine& m) {
    // The third event round stops the loop; no presentFrame hook is set here.
    if (++static_cast<Script*>(c)->events >= 3) m.running = 0;
  };
  machine->noThrottle = -1;
  resetMachine(*machine);
  machine->running = -1;
  runFrameLoop(*machine);
  EXPECT_EQ(script.events, 3);
}

}  // namespace
