#include "features/machine_snapshot.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "feature_test_support.h"

namespace {

// Every stored field holds a value of its own, so a field written at the wrong place or
// read into the wrong field shows.
std::unique_ptr<Machine> handBuiltMachine() {
  auto machine = createMachine();
  MemoryMap& memory = machine->memory;
  for (size_t k = 0; k < memory.systemRam.size(); ++k)
    memory.systemRam[k] = static_cast<uint8_t>(k * 7 + 1);
  for (size_t k = 0; k < memory.slotView.size(); ++k)
    memory.slotView[k] = static_cast<uint8_t>(k * 5 + 2);
  for (size_t k = 0; k < memory.cartRam.size(); ++k)
    memory.cartRam[k] = static_cast<uint8_t>(k * 3 + 3);
  memory.romInSlotTwo = -1;
  Vdp& vdp = machine->vdp;
  for (size_t k = 0; k < vdp.vram.size(); ++k) vdp.vram[k] = static_cast<uint8_t>(k * 11 + 4);
  // The 32 colours; the record's cells after them are no colours and read back as 0.
  for (size_t k = 0; k < 32; ++k) vdp.cram[k] = 0x00010203u * static_cast<uint32_t>(k + 1);
  for (size_t k = 0; k < vdp.registers.size(); ++k)
    vdp.registers[k] = static_cast<uint8_t>(0xA0 + k);
  int32_t value = 0x101;
  for (int32_t* field :
       {&vdp.status, &vdp.expectFirstByte, &vdp.controlLatch, &vdp.address, &vdp.code,
        &vdp.readBuffer, &vdp.lineCounter, &vdp.lineInterruptPending, &vdp.frameInterruptPending}) {
    *field = value++ & 0x03;  // within every field's width (code holds 2 bits)
  }
  vdp.status = 0xC0;
  vdp.address = 0x3ABC;
  vdp.readBuffer = 0x5A;
  Z80Cpu& cpu = machine->cpu;
  int32_t value30 = 0x30;
  for (int32_t* field : {&cpu.a,      &cpu.hl,
                         &cpu.b,      &cpu.c,
                         &cpu.de,     &cpu.afAlt,
                         &cpu.hlAlt,  &cpu.bcAlt,
                         &cpu.deAlt,  &cpu.ix,
                         &cpu.iy,     &cpu.indexRegister,
                         &cpu.flagC,  &cpu.flagN,
                         &cpu.flagPV, &cpu.flag3,
                         &cpu.flagH,  &cpu.flag5,
                         &cpu.flagZ,  &cpu.flagS,
                         &cpu.i,      &cpu.rBit7,
                         &cpu.r,      &cpu.iff1,
                         &cpu.iff2,   &cpu.interruptMode,
                         &cpu.halted, &cpu.sp,
                         &cpu.pc}) {
    *field = value30++;  // the 29 register cells in the order the record keeps them
  }
  cpu.hl = 0x1234;
  cpu.sp = 0xDFEE;
  cpu.pc = 0x8123;
  machine->irqLine = -1;
  machine->rewindCounter = 77;
  return machine;
}

struct Place {
  size_t offset;
  const char* name;
};

// The save-state layout; the movie header shifts everything after systemRam by 49,153.
const Place kSaveStatePlaces[] = {
    {0, "lead"},
    {4, "systemRam"},
    {8197, "romInSlotTwo"},
    {8201, "cartRam"},
    {24586, "vram"},
    {90130, "cram"},
    {90390, "registers"},
    {90458, "status"},
    {90462, "expectFirstByte"},
    {90466, "controlLatch"},
    {90470, "address"},
    {90474, "code"},
    {90478, "readBuffer"},
    {90482, "lineCounter"},
    {90486, "lineInterruptPending"},
    {90490, "frameInterruptPending"},
    {90494, "a"},
    {90498, "hl"},
    {90502, "b"},
    {90506, "c"},
    {90510, "de"},
    {90514, "afAlt"},
    {90518, "hlAlt"},
    {90522, "bcAlt"},
    {90526, "deAlt"},
    {90530, "ix"},
    {90534, "iy"},
    {90538, "indexRegister"},
    {90542, "flagC"},
    {90546, "flagN"},
    {90550, "flagPV"},
    {90554, "flag3"},
    {90558, "flagH"},
    {90562, "flag5"},
    {90566, "flagZ"},
    {90570, "flagS"},
    {90574, "i"},
    {90578, "rBit7"},
    {90582, "r"},
    {90586, "iff1"},
    {90590, "iff2"},
    {90594, "interruptMode"},
    {90598, "halted"},
    {90602, "sp"},
    {90606, "pc"},
    {90610, "irqLine"},
    {90614, "trailing"},
};

std::vector<Place> expectedPlaces(SnapshotForm form) {
  std::vector<Place> places;
  for (const Place& place : kSaveStatePlaces) {
    const bool shifted = form == SnapshotForm::MovieHeader && place.offset > 4;
    places.push_back({place.offset + (shifted ? 49153 : 0), place.name});
    if (form == SnapshotForm::MovieHeader && std::strcmp(place.name, "systemRam") == 0) {
      places.push_back({8197, "slotView"});
    }
  }
  return places;
}

std::vector<uint8_t> written(const Machine& machine, SnapshotForm form, SnapshotEnds ends) {
  std::vector<uint8_t> bytes(snapshotSize(form));
  writeSnapshot(machine, form, ends, bytes.data());
  return bytes;
}

TEST(MachineSnapshot, EachFormHasTheFieldsAtTheirOffsets) {
  for (SnapshotForm form :
       {SnapshotForm::SaveState, SnapshotForm::RewindSnapshot, SnapshotForm::MovieHeader}) {
    const std::vector<SnapshotFieldPlace> layout = snapshotLayout(form);
    const std::vector<Place> expected = expectedPlaces(form);
    ASSERT_EQ(layout.size(), expected.size());
    for (size_t k = 0; k < layout.size(); ++k) {
      EXPECT_EQ(layout[k].offset, expected[k].offset) << layout[k].name;
      EXPECT_STREQ(layout[k].name, expected[k].name);
    }
    EXPECT_EQ(layout.back().offset + layout.back().size, snapshotSize(form));
  }
  EXPECT_EQ(snapshotSize(SnapshotForm::SaveState), 90618u);
  EXPECT_EQ(snapshotSize(SnapshotForm::MovieHeader), 139771u);
}

TEST(MachineSnapshot, WriterPutsTheMachineAtThoseOffsetsLittleEndian) {
  auto machine = handBuiltMachine();
  for (SnapshotForm form : {SnapshotForm::SaveState, SnapshotForm::MovieHeader}) {
    const size_t shift = form == SnapshotForm::MovieHeader ? 49153 : 0;
    const std::vector<uint8_t> bytes = written(*machine, form, {0x11223344, -2});
    EXPECT_EQ(bytes[0], 0x44);
    EXPECT_EQ(cellAt(bytes, 0), 0x11223344);
    EXPECT_EQ(bytes[4], machine->memory.systemRam[0]);
    EXPECT_EQ(bytes[4 + 8192], machine->memory.systemRam[8192]);  // never addressed, still saved
    if (shift) {
      EXPECT_EQ(bytes[8197], machine->memory.slotView[0]);
      EXPECT_EQ(bytes[8197 + 49152], machine->memory.slotView[49152]);
    }
    EXPECT_EQ(cellAt(bytes, 8197 + shift), -1);
    EXPECT_EQ(bytes[8201 + shift + 16384], machine->memory.cartRam[16384]);
    // Video RAM and registers are widened to one cell per byte.
    EXPECT_EQ(cellAt(bytes, 24586 + shift + 4 * 16385), machine->vdp.vram[16385]);
    EXPECT_EQ(cellAt(bytes, 24586 + shift + 4 * 100), machine->vdp.vram[100]);
    EXPECT_EQ(static_cast<uint32_t>(cellAt(bytes, 90130 + shift + 4 * 31)), machine->vdp.cram[31]);
    EXPECT_EQ(cellAt(bytes, 90390 + shift + 4 * 16), 0xB0);
    EXPECT_EQ(cellAt(bytes, 90458 + shift), 0xC0);
    EXPECT_EQ(cellAt(bytes, 90470 + shift), 0x3ABC);
    EXPECT_EQ(cellAt(bytes, 90478 + shift), 0x5A);
    EXPECT_EQ(cellAt(bytes, 90494 + shift), 0x30);       // a
    EXPECT_EQ(cellAt(bytes, 90498 + shift), 0x1234);     // hl
    EXPECT_EQ(cellAt(bytes, 90594 + shift), 0x30 + 25);  // interruptMode, the 26th cell
    EXPECT_EQ(cellAt(bytes, 90602 + shift), 0xDFEE);
    EXPECT_EQ(cellAt(bytes, 90606 + shift), 0x8123);
    EXPECT_EQ(cellAt(bytes, 90610 + shift), -1);
    EXPECT_EQ(cellAt(bytes, 90614 + shift), -2);
  }
}

TEST(MachineSnapshot, EveryFormReadsBackIntoAnEqualMachine) {
  auto original = handBuiltMachine();
  for (SnapshotForm form :
       {SnapshotForm::SaveState, SnapshotForm::RewindSnapshot, SnapshotForm::MovieHeader}) {
    const std::vector<uint8_t> bytes = written(*original, form, {5, 9});
    auto copy = createMachine();
    const SnapshotEnds ends = readSnapshot(*copy, form, bytes.data());
    EXPECT_EQ(ends.lead, 5);
    EXPECT_EQ(ends.trailing, 9);
    // Writing the copy gives the same bytes: every field came back.
    EXPECT_EQ(written(*copy, form, {5, 9}), bytes);
    EXPECT_EQ(copy->memory.systemRam, original->memory.systemRam);
    EXPECT_EQ(copy->vdp.vram, original->vdp.vram);
    EXPECT_EQ(copy->vdp.cram, original->vdp.cram);
    EXPECT_EQ(copy->cpu.pc, original->cpu.pc);
    EXPECT_EQ(copy->rewindCounter, 0);  // the trailing value is the caller's to use
  }
}

// Brannock+ keeps the same records without the lead and trailing cells.
TEST(MachineSnapshot, BareFormsAreTheRecordsWithoutTheirEndCells) {
  auto original = handBuiltMachine();
  const struct {
    SnapshotForm full, bare;
    size_t bareSize;
  } pairs[] = {{SnapshotForm::SaveState, SnapshotForm::BareSaveState, 90610},
               {SnapshotForm::MovieHeader, SnapshotForm::BareMovieHeader, 139763}};
  for (const auto& pair : pairs) {
    ASSERT_EQ(snapshotSize(pair.bare), pair.bareSize);
    const std::vector<uint8_t> full = written(*original, pair.full, {0x55, 0x66});
    const std::vector<uint8_t> bare = written(*original, pair.bare, {0x55, 0x66});
    ASSERT_EQ(bare.size(), pair.bareSize);
    EXPECT_TRUE(std::equal(bare.begin(), bare.end(), full.begin() + 4));

    const std::vector<SnapshotFieldPlace> layout = snapshotLayout(pair.bare);
    EXPECT_STREQ(layout.front().name, "systemRam");
    EXPECT_EQ(layout.front().offset, 0u);
    EXPECT_STREQ(layout.back().name, "irqLine");
    EXPECT_EQ(layout.back().offset + layout.back().size, pair.bareSize);

    auto copy = createMachine();
    const SnapshotEnds ends = readSnapshot(*copy, pair.bare, bare.data());
    EXPECT_EQ(ends.lead, 0);
    EXPECT_EQ(ends.trailing, 0);
    EXPECT_EQ(written(*copy, pair.bare, {}), bare);
    EXPECT_EQ(copy->memory.slotView == original->memory.slotView, hasSlotView(pair.bare));
  }
}

TEST(MachineSnapshot, DamagedValuesAreNarrowedToWhatTheirFieldsHold) {
  auto machine = createMachine();
  std::vector<uint8_t> bytes = written(*machine, SnapshotForm::SaveState, {});
  const auto setCell = [&bytes](size_t offset, uint32_t value) {
    for (int k = 0; k < 4; ++k) bytes[offset + k] = static_cast<uint8_t>(value >> (8 * k));
  };
  setCell(24586, 0x1FF);                // vram[0]
  setCell(90470, 0xFFFFFFFF);           // VDP address
  setCell(90494, 0x12345);              // a
  setCell(90606, 0x80000000);           // pc, negative: folded past FFFFh, among the NOPs
  setCell(90602, 0xFFFF0000 | 0x1234);  // sp
  readSnapshot(*machine, SnapshotForm::SaveState, bytes.data());
  EXPECT_EQ(machine->vdp.vram[0], 0xFF);
  EXPECT_EQ(machine->vdp.address, 0x3FFF);
  EXPECT_EQ(machine->cpu.a, 0x45);
  EXPECT_EQ(machine->cpu.pc, 0x10000);
  EXPECT_EQ(machine->cpu.sp, 0x1234);
}

// Slot 2 in a game of eight banks whose every byte names its bank (1..8).
std::unique_ptr<Machine> bankedMachine() {
  auto machine = createMachine();
  std::vector<uint8_t> image(8 * kBankSize);
  for (size_t k = 0; k < image.size(); ++k) image[k] = static_cast<uint8_t>(k / kBankSize + 1);
  insertCartridgeImage(*machine, image);
  return machine;
}

TEST(MachineSnapshot, SlotsFollowTheBankRegistersOfTheRecord) {
  auto saved = bankedMachine();
  writeMemory(saved->memory, 0xFFFD, 3);
  writeMemory(saved->memory, 0xFFFE, 4);
  writeMemory(saved->memory, 0xFFFF, 5);
  const std::vector<uint8_t> bytes = written(*saved, SnapshotForm::SaveState, {});

  auto loading = bankedMachine();
  writeMemory(loading->memory, 0xFFFF, 2);
  readSnapshot(*loading, SnapshotForm::SaveState, bytes.data());
  EXPECT_EQ(readMemory(loading->memory, 0x0000), 1);  // the first kilobyte stays bank 0
  EXPECT_EQ(readMemory(loading->memory, 0x0400), 4);
  EXPECT_EQ(readMemory(loading->memory, 0x4000), 5);
  EXPECT_EQ(readMemory(loading->memory, 0x8000), 6);
  EXPECT_EQ(readMemory(loading->memory, 0xBFFF), 6);
}

// The mapper skips a switch to the bank a slot already holds; a loaded record replaces the
// slots behind its back, so a later switch must copy again.
TEST(MachineSnapshot, ASwitchAfterALoadCopiesTheBankAgain) {
  for (SnapshotForm form : {SnapshotForm::SaveState, SnapshotForm::MovieHeader}) {
    auto saved = bankedMachine();
    writeMemory(saved->memory, 0xFFFE, 2);
    writeMemory(saved->memory, 0xFFFF, 6);
    const std::vector<uint8_t> bytes = written(*saved, form, {});

    auto loading = bankedMachine();
    writeMemory(loading->memory, 0xFFFE, 4);
    writeMemory(loading->memory, 0xFFFF, 5);
    readSnapshot(*loading, form, bytes.data());
    ASSERT_EQ(readMemory(loading->memory, 0x4000), 3);
    ASSERT_EQ(readMemory(loading->memory, 0x8000), 7);
    writeMemory(loading->memory, 0xFFFE, 4);  // the bank the mapper copied before the load
    writeMemory(loading->memory, 0xFFFF, 5);
    EXPECT_EQ(readMemory(loading->memory, 0x4000), 5) << static_cast<int>(form);
    EXPECT_EQ(readMemory(loading->memory, 0x8000), 6) << static_cast<int>(form);
  }
}

TEST(MachineSnapshot, AGameThatNeverPagedKeepsItsSlots) {
  auto saved = bankedMachine();  // registers never written: RAM holds 0 there
  const std::vector<uint8_t> bytes = written(*saved, SnapshotForm::SaveState, {});
  auto loading = bankedMachine();
  readSnapshot(*loading, SnapshotForm::SaveState, bytes.data());
  EXPECT_EQ(readMemory(loading->memory, 0x4000), 2);
  EXPECT_EQ(readMemory(loading->memory, 0x8000), 3);
}

TEST(MachineSnapshot, MappedCartridgeRamIsSavedLiveAndComesBackIntoSlotTwo) {
  auto saved = bankedMachine();
  writeMemory(saved->memory, 0xFFFC, 0x08);
  writeMemory(saved->memory, 0x8000, 0x42);  // lands in slot 2 only, cartRam is stale
  writeMemory(saved->memory, 0xBFFF, 0x43);
  ASSERT_EQ(saved->memory.cartRam[0], 0);
  for (SnapshotForm form : {SnapshotForm::SaveState, SnapshotForm::MovieHeader}) {
    const std::vector<uint8_t> bytes = written(*saved, form, {});
    const size_t cartRam = form == SnapshotForm::MovieHeader ? 8201 + 49153 : 8201;
    EXPECT_EQ(bytes[cartRam], 0x42);
    EXPECT_EQ(bytes[cartRam + 0x3FFF], 0x43);

    auto loading = bankedMachine();  // ROM bank 3 in slot 2
    readSnapshot(*loading, form, bytes.data());
    EXPECT_FALSE(loading->memory.romInSlotTwo);
    EXPECT_EQ(readMemory(loading->memory, 0x8000), 0x42);
    // Mapping ROM back keeps what the game wrote in cartridge RAM.
    writeMemory(loading->memory, 0xFFFC, 0x00);
    EXPECT_EQ(loading->memory.cartRam[0], 0x42);
  }
  EXPECT_EQ(saved->memory.cartRam[0], 0);  // writing changed nothing in the machine
}

// A game of `banks` banks whose every byte names its bank: `first` + bank.
std::vector<uint8_t> markedImage(int banks, uint8_t first) {
  std::vector<uint8_t> image(static_cast<size_t>(banks) * kBankSize);
  for (size_t k = 0; k < image.size(); ++k) image[k] = static_cast<uint8_t>(first + k / kBankSize);
  return image;
}

// What the slots show after a save state is read: straight after it was written (nothing may
// change), in the same run after the game switched every slot away, and in a freshly
// started program that loaded the same game.
TEST(MachineSnapshot, ALoadedStateShowsTheSlotsItWasSavedWith) {
  const std::vector<uint8_t> paging = markedImage(8, 0x01);  // banks 0..7 read 01..08
  const std::vector<uint8_t> small = markedImage(2, 0xB0);   // never pages: B0, B1
  struct Expect {
    int32_t address;
    int32_t afterGoingOn, freshProgram;
  };
  const struct Case {
    const char* name;
    const std::vector<uint8_t>* game;
    std::function<void(Machine&)> play;  // from the game's load up to the save
    std::vector<Expect> expect;
  } cases[] = {
      {"paging game",
       &paging,
       [](Machine& m) {
         writeMemory(m.memory, 0xFFFD, 3);
         writeMemory(m.memory, 0xFFFE, 4);
         writeMemory(m.memory, 0xFFFF, 5);
       },
       {{0x0000, 0x01, 0x01}, {0x0400, 0x04, 0x04}, {0x4000, 0x05, 0x05}, {0x8000, 0x06, 0x06}}},
      // The paging game played before left its bank registers in RAM, which a game that
      // never writes them keeps.
      {"a game that never pages, after one that did",
       &small,
       [&paging, &small](Machine& m) {
         insertCartridgeImage(m, paging);
         writeMemory(m.memory, 0xFFFE, 2);
         writeMemory(m.memory, 0xFFFF, 3);
         insertCartridgeImage(m, small);
       },
       {{0x0400, 0xB0, 0xB0}, {0x4000, 0xB1, 0xB1}, {0x7FFF, 0xB1, 0xB1}}},
      // After FFFC=00 slot 2 shows the cartridge RAM until FFFF is written.
      {"cartridge RAM left in slot 2",
       &paging,
       [](Machine& m) {
         writeMemory(m.memory, 0xFFFF, 5);
         writeMemory(m.memory, 0xFFFC, 0x08);
         writeMemory(m.memory, 0x8000, 0x42);
         writeMemory(m.memory, 0xBFFF, 0x43);
         writeMemory(m.memory, 0xFFFC, 0x00);
       },
       {{0x8000, 0x42, 0x42}, {0xBFFF, 0x43, 0x43}, {0x9000, 0x00, 0x00}}},
      // The written byte is in no record: once the slot has changed, the state brings back
      // the bank it was written over.
      {"a byte written into a ROM slot",
       &paging,
       [](Machine& m) {
         writeMemory(m.memory, 0xFFFF, 5);
         writeMemory(m.memory, 0x9000, 0x42);
       },
       {{0x9000, 0x06, 0x06}, {0x8000, 0x06, 0x06}}},
  };
  for (const Case& c : cases) {
    auto saved = createMachine();
    insertCartridgeImage(*saved, *c.game);
    c.play(*saved);
    const std::vector<uint8_t> bytes = written(*saved, SnapshotForm::SaveState, {});

    const std::array<uint8_t, 49153> slots = saved->memory.slotView;
    readSnapshot(*saved, SnapshotForm::SaveState, bytes.data());
    EXPECT_TRUE(saved->memory.slotView == slots) << c.name;
    for (int32_t reg : {0xFFFD, 0xFFFE, 0xFFFF}) writeMemory(saved->memory, reg, 1);
    readSnapshot(*saved, SnapshotForm::SaveState, bytes.data());

    auto fresh = createMachine();
    insertCartridgeImage(*fresh, *c.game);
    readSnapshot(*fresh, SnapshotForm::SaveState, bytes.data());
    for (const Expect& e : c.expect) {
      EXPECT_EQ(readMemory(saved->memory, e.address), e.afterGoingOn)
          << c.name << " at " << e.address;
      EXPECT_EQ(readMemory(fresh->memory, e.address), e.freshProgram)
          << c.name << " at " << e.address;
    }
  }
}

// A record from before the loop position and the slots were kept (the cells after the
// colours hold 0) loads as such records always have: slots from the bank registers.
TEST(MachineSnapshot, ARecordWithoutTheLaterCellsLoadsAsBefore) {
  auto saved = bankedMachine();
  writeMemory(saved->memory, 0xFFFE, 4);
  writeMemory(saved->memory, 0xFFFF, 5);
  saved->loop = {0, 17};
  std::vector<uint8_t> bytes = written(*saved, SnapshotForm::SaveState, {});
  std::fill(bytes.begin() + 90130 + 4 * 32, bytes.begin() + 90390, 0);

  auto loading = bankedMachine();
  loading->loop = {0, 3};
  readSnapshot(*loading, SnapshotForm::SaveState, bytes.data());
  EXPECT_EQ(readMemory(loading->memory, 0x4000), 5);
  EXPECT_EQ(readMemory(loading->memory, 0x8000), 6);
  EXPECT_EQ(loading->loop.cyclesIntoLine, 3);  // the loop goes on as it stood
}

}  // namespace
