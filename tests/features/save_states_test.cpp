/*
 * Checks that save states write a machine's snapshot record to a slot file and read it back. The
 * default form wraps the record between a leading zero cell and a trailing rewind-counter cell,
 * while the bare form is the record alone. Loading is all or nothing: a missing slot is silent, a
 * short file is refused with its path and size, and in both cases the machine keeps its state.
 * Later tests run real games and hand-made cartridges to show that a loaded state resumes the same
 * frames, the same mapped bank, a CPU past FFFFh and the saved picture.
 */
#include "features/save_states.h"

#include <random>

#include "core/renderer.h"
#include "feature_test_support.h"
#include "features/machine_snapshot.h"

namespace {

// 90618 bytes is 4 for the lead zero cell, 90610 for the record and 4 for the rewind counter at
// offset 90614; systemRam starts right after the lead cell, so its byte 8192 is file byte 4 +
// 8192.
TEST(SaveStates, StateFileIsTheRecordWithLeadZeroAndTheRewindCounter) {
  ScratchFolders scratch;
  auto machine = createMachine();
  machine->rewindCounter = 0x01020304;
  machine->memory.systemRam[8192] = 0x99;
  // The slot number becomes the extension after ".vs": slot 3 of Puzzle is Puzzle.vs3, and an
  // empty name leaves only the extension, as the check for slot 10 shows.
  const std::string path = saveStatePath(scratch.folders, "Puzzle", 3);
  EXPECT_EQ(path, scratch.folders.saveStates + "Puzzle.vs3");
  ASSERT_EQ(saveState(*machine, path), "");
  const std::vector<uint8_t> bytes = fileBytes(path);
  ASSERT_EQ(bytes.size(), 90618u);
  EXPECT_EQ(cellAt(bytes, 0), 0);
  EXPECT_EQ(cellAt(bytes, 90614), 0x01020304);
  EXPECT_EQ(bytes[4 + 8192], 0x99);
  EXPECT_EQ(saveStatePath(scratch.folders, "", 10), scratch.folders.saveStates + ".vs10");

  auto other = createMachine();
  bool loaded = false;
  ASSERT_EQ(loadState(*other, path, &loaded), "");
  EXPECT_TRUE(loaded);
  EXPECT_EQ(other->rewindCounter, 0x01020304);
  EXPECT_EQ(other->memory.systemRam[8192], 0x99);
}

TEST(SaveStates, ABareStateHasNoEndCellsAndLeavesTheRewindCounter) {
  ScratchFolders scratch;
  auto machine = createMachine();
  machine->rewindCounter = 41;
  machine->cpu.pc = 0x1234;
  machine->memory.systemRam[0] = 0x77;
  const std::string path = scratch.folders.saveStates + "Puzzle.os3";
  // The bare form writes the record without either end cell, so systemRam byte 0 is file byte 0
  // and the pc cell sits at 90602, eight bytes from the end.
  ASSERT_EQ(saveState(*machine, path, SnapshotForm::BareSaveState), "");
  const std::vector<uint8_t> bytes = fileBytes(path);
  ASSERT_EQ(bytes.size(), 90610u);
  EXPECT_EQ(bytes[0], 0x77);
  EXPECT_EQ(cellAt(bytes, 90602), 0x1234);  // pc, just before irqLine

  auto other = createMachine();
  other->rewindCounter = 9;
  bool loaded = false;
  ASSERT_EQ(loadState(*other, path, &loaded, SnapshotForm::BareSaveState), "");
  EXPECT_TRUE(loaded);
  EXPECT_EQ(other->cpu.pc, 0x1234);
  EXPECT_EQ(other->memory.systemRam[0], 0x77);
  // With no end cell in the file, loading a bare state keeps the receiving machine's own rewind
  // counter.
  EXPECT_EQ(other->rewindCounter, 9);

  // One byte short is refused like any damaged state.
  std::filesystem::resize_file(path, 90609);
  // pc gets a new value so the check after the refused load shows nothing from the file was copied
  // in.
  other->cpu.pc = 0x4321;
  EXPECT_NE(loadState(*other, path, &loaded, SnapshotForm::BareSaveState), "");
  EXPECT_FALSE(loaded);
  EXPECT_EQ(other->cpu.pc, 0x4321);
}

TEST(SaveStates, AnEmptySlotLoadsNothingAndSaysNothing) {
  ScratchFolders scratch;
  auto machine = createMachine();
  ASSERT_EQ(saveState(*machine, saveStatePath(scratch.folders, "Puzzle", 0)), "");
  machine->cpu.pc = 0x4321;
  bool loaded = true;
  // Slot 1 was never written: loading it returns no error, turns loaded from true to false and
  // leaves pc as it was.
  EXPECT_EQ(loadState(*machine, saveStatePath(scratch.folders, "Puzzle", 1), &loaded), "");
  EXPECT_FALSE(loaded);
  EXPECT_EQ(machine->cpu.pc, 0x4321);
}

TEST(SaveStates, AShortStateIsRefusedNamingTheFileAndChangesNothing) {
  ScratchFolders scratch;
  const std::string path = saveStatePath(scratch.folders, "Puzzle", 2);
  // Sizes 0, 4 and one short of kSaveStateSize cover an empty file, a file with room for the lead
  // cell only and the largest short file; each must be refused before any byte reaches the
  // machine.
  for (size_t size : {size_t{0}, size_t{4}, kSaveStateSize - 1}) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(std::string(size, '\x11').data(), static_cast<std::streamsize>(size));
    auto machine = createMachine();
    machine->cpu.pc = 0x4321;
    machine->rewindCounter = 6;
    bool loaded = true;
    const std::string error = loadState(*machine, path, &loaded);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    // The message names the size read, such as "4 bytes".
    EXPECT_NE(error.find(std::to_string(size) + " bytes"), std::string::npos) << error;
    EXPECT_FALSE(loaded);
    EXPECT_EQ(machine->cpu.pc, 0x4321);
    EXPECT_EQ(machine->rewindCounter, 6);
    EXPECT_EQ(machine->memory.systemRam[0], 0);
  }
}

TEST(SaveStates, AStateThatCannotBeWrittenSaysWhereAndWhy) {
  ScratchFolders scratch;
  auto machine = createMachine();
  // Removing the save states folder makes the slot file impossible to create, and the message must
  // carry the path and the system's reason text.
  fs::remove_all(scratch.root / "save states");
  const std::string path = saveStatePath(scratch.folders, "Puzzle", 0);
  const std::string error = saveState(*machine, path);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST(SaveStates, ASecondSaveReplacesTheSlotAndLeavesNoOtherFile) {
  ScratchFolders scratch;
  auto machine = createMachine();
  const std::string path = saveStatePath(scratch.folders, "Puzzle", 4);
  machine->rewindCounter = 1;
  ASSERT_EQ(saveState(*machine, path), "");
  machine->rewindCounter = 2;
  ASSERT_EQ(saveState(*machine, path), "");
  EXPECT_EQ(cellAt(fileBytes(path), 90614), 2);
  // Exactly one entry in the folder means the second save overwrote the slot and left no other
  // file behind.
  EXPECT_EQ(
      std::distance(fs::directory_iterator(scratch.root / "save states"), fs::directory_iterator()),
      1);
}

// A state taken mid-game and loaded later continues exactly as the game did then.
TEST(SaveStates, LoadingAStateReplaysTheGameFromThere) {
  for (const char* game : {"demo.sms", "demo.gg"}) {
    ScratchFolders scratch;
    const std::string path = saveStatePath(scratch.folders, "demo", 0);
    ConsoleRun run(cartridge(game));
    // The pad value 0x09 is held only for frames 41 to 89, so the input changes both before and
    // after the save taken at frame 60.
    run.betweenFrames = [&run](int frame) { run.holdPad(frame > 40 && frame < 90 ? 0x09 : 0); };
    run.run(60);
    ASSERT_EQ(saveState(*run.machine, path), "");
    run.run(60);
    const std::vector<uint64_t> firstTime(run.hashes.end() - 60, run.hashes.end());
    ASSERT_EQ(loadState(*run.machine, path), "");
    run.frame = 60;  // the held buttons follow the frame count
    run.run(60);
    const std::vector<uint64_t> secondTime(run.hashes.end() - 60, run.hashes.end());
    EXPECT_EQ(secondTime, firstTime) << game;
  }
}

// Code running in slot 2 when the state was saved is what runs after loading it, whatever
// bank the game had mapped there in the meantime.
TEST(SaveStates, AStateRunsTheBankItWasSavedWith) {
  ScratchFolders scratch;
  // Eight banks of zeros in which only banks 2 and 5 hold code, so A tells which bank ran.
  std::vector<uint8_t> image(8 * kBankSize, 0x00);
  // Bank 2 and bank 5 each start with "LD A,n; HALT", n naming the bank.
  for (int bank : {2, 5}) {
    const size_t at = static_cast<size_t>(bank) * kBankSize;
    image[at] = 0x3E;
    image[at + 1] = static_cast<uint8_t>(0x10 * bank);
    image[at + 2] = 0x76;
  }
  const fs::path game = scratch.root / "banks.sms";
  std::ofstream(game, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
  const std::string path = saveStatePath(scratch.folders, "banks", 0);

  ConsoleRun saving(game.string());
  // Writing 5 to FFFFh maps bank 5 into slot 2 at 8000h, and pc points there, so the saved CPU is
  // about to run LD A,50h.
  writeMemory(saving.machine->memory, 0xFFFF, 5);
  saving.machine->cpu.pc = 0x8000;
  ASSERT_EQ(saveState(*saving.machine, path), "");

  ConsoleRun loading(game.string());
  // The loading console maps bank 2 first; after the load and one frame A must be 50h, not 20h, so
  // the state's own mapping was restored.
  writeMemory(loading.machine->memory, 0xFFFF, 2);
  ASSERT_EQ(loadState(*loading.machine, path), "");
  loading.run(1);
  EXPECT_EQ(loading.machine->cpu.a, 0x50);
}

// Past FFFFh the CPU meets only NOPs, for as long as it runs; a state taken there goes on
// there rather than back in the game's code. Here that code is INC B all through.
TEST(SaveStates, ACpuThatRanPastTheTopOfMemoryStaysThere) {
  ScratchFolders scratch;
  std::vector<uint8_t> image(3 * kBankSize, 0x04);
  const uint8_t start[] = {0xF3, 0x31, 0x00, 0x00, 0xC3, 0xF0, 0xFF};  // DI; LD SP,0; JP 0FFF0h
  std::copy(std::begin(start), std::end(start), image.begin());
  const fs::path game = scratch.root / "incb.sms";
  std::ofstream(game, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
  const std::string path = saveStatePath(scratch.folders, "incb", 0);

  // 52 frames before the save and 50 after it add up to the 102 of the uninterrupted run, so B and
  // pc must match it exactly.
  ConsoleRun straight(game.string());
  straight.run(102);
  ConsoleRun saving(game.string());
  saving.run(52);
  // The save is taken only once pc has gone past FFFFh, so the record must keep pc beyond 16 bits
  // for the final check to hold.
  ASSERT_GT(saving.machine->cpu.pc, 0xFFFF);
  ASSERT_EQ(saveState(*saving.machine, path), "");
  ConsoleRun loading(game.string());
  ASSERT_EQ(loadState(*loading.machine, path), "");
  loading.run(50);
  EXPECT_EQ(loading.machine->cpu.b, straight.machine->cpu.b);
  EXPECT_EQ(loading.machine->cpu.pc, straight.machine->cpu.pc);
}

// A state loaded into a running machine replaces video RAM behind the renderer's back; the
// next lines must show the loaded picture, as a machine that never drew before draws it.
TEST(SaveStates, TheNextLinesShowTheLoadedVideoMemory) {
  ScratchFolders scratch;
  // Each machine gets the display on, the name table at 3800h and VRAM filled from a seeded
  // generator, so seeds 1 and 2 give different pictures; videoMemoryReplaced follows the fill.
  const auto showing = [](uint32_t seed) {
    auto machine = createMachine();
    resetVdp(*machine);
    machine->vdp.registers[1] = 0x40;  // display on
    machine->vdp.registers[2] = 0x0F;  // name table at 3800h
    std::mt19937 random(seed);
    for (uint8_t& cell : machine->vdp.vram) cell = static_cast<uint8_t>(random());
    videoMemoryReplaced(*machine);
    // Colour c becomes grey 0x010101 times c, 0x030303 for c = 3, so each of the 32 entries gives
    // a distinct pixel.
    for (int32_t c = 0; c < 32; ++c) machine->vdp.cram[c] = 0x010101u * static_cast<uint32_t>(c);
    return machine;
  };
  auto saved = showing(1);
  const std::string file = saveStatePath(scratch.folders, "Puzzle", 0);
  ASSERT_EQ(saveState(*saved, file), "");
  // The saved machine renders only after the save, so its frame is the reference the loaded
  // machine must reproduce.
  for (int32_t line = 0; line < 192; ++line) renderLine(*saved, line);

  for (RendererPath path : kRendererPaths) {
    if (!rendererPathAvailable(path)) continue;
    SCOPED_TRACE(rendererPathName(path));
    auto running = showing(2);
    running->lines.path = path;
    // Rendering seed 2's frame first lets each renderer path build whatever it derives from VRAM
    // before the load replaces that memory.
    for (int32_t line = 0; line < 192; ++line) renderLine(*running, line);
    bool loaded = false;
    ASSERT_EQ(loadState(*running, file, &loaded), "");
    ASSERT_TRUE(loaded);
    for (int32_t line = 0; line < 192; ++line) renderLine(*running, line);
    // All 192 lines of 256 pixels are compared.
    for (size_t cell = 0; cell < 192 * 256; ++cell)
      ASSERT_EQ(running->frame.pixels[cell], saved->frame.pixels[cell]) << "cell " << cell;
  }
}

}  // namespace
