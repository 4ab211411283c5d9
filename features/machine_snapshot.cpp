#include "features/machine_snapshot.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/frame_loop.h"
#include "core/machine.h"

namespace {

// How a field is stored: one cell, raw bytes, bytes widened to one cell each, or host
// colours one per cell.
enum class Storage { Cell, Bytes, ByteCells, ColourCells };

constexpr int32_t kWhole = 0;  // a cell kept at its full 32 bits

// Which forms hold a field: all of them, the movie headers, or those with end cells.
enum class Presence { Always, MovieHeaders, EndCells };

struct Field {
  const char* name;
  Storage storage;
  size_t count;  // elements
  int32_t mask;  // Cell only: the bits the field can hold (kWhole for all)
  Presence presence;
  // The field's storage in the machine (or the end cells). Both the writer and the reader
  // go through it, so the table alone decides the order.
  void* (*locate)(Machine& machine, SnapshotEnds& ends);
};

#define CELL_IN(name, mask, presence, expression)                                      \
  {                                                                                    \
    name, Storage::Cell, 1, mask, presence, [](Machine& m, SnapshotEnds& e) -> void* { \
      (void)m;                                                                         \
      (void)e;                                                                         \
      return &(expression);                                                            \
    }                                                                                  \
  }
#define CELL(name, mask, expression) CELL_IN(name, mask, Presence::Always, expression)
const Field kLayout[] = {
    CELL_IN("lead", kWhole, Presence::EndCells, e.lead),
    {"systemRam", Storage::Bytes, 8193, kWhole, Presence::Always,
     [](Machine& m, SnapshotEnds&) -> void* { return m.memory.systemRam.data(); }},
    {"slotView", Storage::Bytes, 49153, kWhole, Presence::MovieHeaders,
     [](Machine& m, SnapshotEnds&) -> void* { return m.memory.slotView.data(); }},
    CELL("romInSlotTwo", kWhole, m.memory.romInSlotTwo),
    {"cartRam", Storage::Bytes, 16385, kWhole, Presence::Always,
     [](Machine& m, SnapshotEnds&) -> void* { return m.memory.cartRam.data(); }},
    {"vram", Storage::ByteCells, 16386, kWhole, Presence::Always,
     [](Machine& m, SnapshotEnds&) -> void* { return m.vdp.vram.data(); }},
    {"cram", Storage::ColourCells, 65, kWhole, Presence::Always,
     [](Machine& m, SnapshotEnds&) -> void* { return m.vdp.cram.data(); }},
    {"registers", Storage::ByteCells, 17, kWhole, Presence::Always,
     [](Machine& m, SnapshotEnds&) -> void* { return m.vdp.registers.data(); }},
    CELL("status", 0xFF, m.vdp.status),
    CELL("expectFirstByte", kWhole, m.vdp.expectFirstByte),
    CELL("controlLatch", 0xFF, m.vdp.controlLatch),
    CELL("address", 0x3FFF, m.vdp.address),
    CELL("code", 0x03, m.vdp.code),
    CELL("readBuffer", 0xFF, m.vdp.readBuffer),
    CELL("lineCounter", 0xFF, m.vdp.lineCounter),
    CELL("lineInterruptPending", kWhole, m.vdp.lineInterruptPending),
    CELL("frameInterruptPending", kWhole, m.vdp.frameInterruptPending),
    CELL("a", 0xFF, m.cpu.a),
    CELL("hl", 0xFFFF, m.cpu.hl),
    CELL("b", 0xFF, m.cpu.b),
    CELL("c", 0xFF, m.cpu.c),
    CELL("de", 0xFFFF, m.cpu.de),
    CELL("afAlt", 0xFFFF, m.cpu.afAlt),
    CELL("hlAlt", 0xFFFF, m.cpu.hlAlt),
    CELL("bcAlt", 0xFFFF, m.cpu.bcAlt),
    CELL("deAlt", 0xFFFF, m.cpu.deAlt),
    CELL("ix", 0xFFFF, m.cpu.ix),
    CELL("iy", 0xFFFF, m.cpu.iy),
    CELL("indexRegister", 0xFFFF, m.cpu.indexRegister),
    CELL("flagC", kWhole, m.cpu.flagC),
    CELL("flagN", kWhole, m.cpu.flagN),
    CELL("flagPV", kWhole, m.cpu.flagPV),
    CELL("flag3", kWhole, m.cpu.flag3),
    CELL("flagH", kWhole, m.cpu.flagH),
    CELL("flag5", kWhole, m.cpu.flag5),
    CELL("flagZ", kWhole, m.cpu.flagZ),
    CELL("flagS", kWhole, m.cpu.flagS),
    CELL("i", 0xFF, m.cpu.i),
    CELL("rBit7", kWhole, m.cpu.rBit7),
    CELL("r", kWhole, m.cpu.r),
    CELL("iff1", kWhole, m.cpu.iff1),
    CELL("iff2", kWhole, m.cpu.iff2),
    CELL("interruptMode", kWhole, m.cpu.interruptMode),
    CELL("halted", kWhole, m.cpu.halted),
    CELL("sp", 0xFFFF, m.cpu.sp),
    // Kept whole: past FFFFh a CPU runs on through NOPs. The reader folds it into the
    // range the frame loop keeps it in.
    CELL("pc", kWhole, m.cpu.pc),
    CELL("irqLine", kWhole, m.irqLine),
    CELL_IN("trailing", kWhole, Presence::EndCells, e.trailing),
};

#undef CELL
#undef CELL_IN

bool inForm(const Field& field, SnapshotForm form) {
  switch (field.presence) {
    case Presence::Always: return true;
    case Presence::MovieHeaders: return hasSlotView(form);
    case Presence::EndCells: return hasEndCells(form);
  }
  return false;
}

size_t storedSize(const Field& field) {
  return field.storage == Storage::Bytes ? field.count : field.count * 4;
}

void putCell(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
  out[2] = static_cast<uint8_t>(value >> 16);
  out[3] = static_cast<uint8_t>(value >> 24);
}

uint32_t getCell(const uint8_t* in) {
  return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
         static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

size_t fieldOffset(SnapshotForm form, const char* name) {
  size_t offset = 0;
  for (const Field& field : kLayout) {
    if (!inForm(field, form)) continue;
    if (std::strcmp(field.name, name) == 0) break;
    offset += storedSize(field);
  }
  return offset;
}

// Colour RAM holds 32 colours, but the record gives it 65 cells, and no VDP ever writes
// cells 32 to 64: every file holds 0 there. They keep what a snapshot needs to go on
// exactly as the machine would have, in any later run, that the console's own fields do
// not say: where the frame loop stands, and what the three slots hold (a save state
// carries no slots). A file without them (one written before, or by another program)
// reads as it always has.
enum ExtraCell : size_t {
  kExtrasTag = 32,  // kExtrasPresent when the cells below are filled
  kLoopFrameLine,   // the frame loop's LoopPosition
  kLoopCyclesIntoLine,
  kVdpCurrentLine,          // the line period the VDP's counter is in
  kFramesSinceMovieRecord,  // Machine::framesSinceMovieRecord
  kSlotSource0,             // per slot: a bank number, kCartRamInSlot or kSlotUnknown
  kSlotSource1,
  kSlotSource2,
  kSlotTwoWritten,  // truth value: the CPU wrote into slot 2 since it was filled
  kSlotTwoHash,     // then: the hash of slot 2's bytes
  kExtrasEnd,
};
constexpr uint32_t kExtrasPresent = 0x31545845;  // "EXT1"
static_assert(kExtrasEnd <= 65);

// FNV-1a over slot 2: tells whether the slot still holds what a record saw there.
uint32_t slotTwoHash(const MemoryMap& memory) {
  uint32_t hash = 0x811C9DC5u;
  for (int32_t k = 0x8000; k < 0xC000; ++k) {
    hash ^= memory.slotView[k];
    hash *= 0x01000193u;
  }
  return hash;
}

void writeExtras(const Machine& machine, uint8_t* cells) {
  const MemoryMap& memory = machine.memory;
  const auto put = [cells](size_t cell, int32_t value) {
    putCell(cells + 4 * cell, static_cast<uint32_t>(value));
  };
  for (size_t cell = kExtrasTag; cell < 65; ++cell) put(cell, 0);
  put(kExtrasTag, static_cast<int32_t>(kExtrasPresent));
  put(kLoopFrameLine, machine.loop.frameLine);
  put(kLoopCyclesIntoLine, machine.loop.cyclesIntoLine);
  put(kVdpCurrentLine, machine.vdp.currentLine);
  put(kFramesSinceMovieRecord, machine.framesSinceMovieRecord);
  put(kSlotSource0, memory.slotSource[0]);
  put(kSlotSource1, memory.slotSource[1]);
  // While cartridge RAM is mapped, the record's cartRam is the slot itself.
  const bool ramMapped = !memory.romInSlotTwo;
  const bool written = !ramMapped && memory.bankInSlot[2] != memory.slotSource[2];
  put(kSlotSource2, ramMapped ? kCartRamInSlot : memory.slotSource[2]);
  put(kSlotTwoWritten, truth(written));
  put(kSlotTwoHash, written ? static_cast<int32_t>(slotTwoHash(memory)) : 0);
}

// What the record says a slot holds; anything a damaged file could put there that names
// no bank reads as unknown.
int32_t slotSourceOf(int32_t recorded, int slot) {
  if (recorded >= 0 && recorded <= 0xFF) return recorded;
  if (recorded == kCartRamInSlot && slot == 2) return kCartRamInSlot;
  return kSlotUnknown;
}

int32_t within(int32_t value, int32_t lowest, int32_t highest) {
  return value < lowest ? lowest : value > highest ? highest : value;
}

struct Extras {
  bool present = false;
  std::array<int32_t, 3> source{kSlotUnknown, kSlotUnknown, kSlotUnknown};
  bool slotTwoWritten = false;
  uint32_t slotTwoHash = 0;
};

// Reads the cells into the machine (the loop position, the VDP's line, the movie's frame
// count) and returns what they say of the slots.
Extras readExtras(Machine& machine, const uint8_t* cells) {
  const auto get = [cells](size_t cell) { return static_cast<int32_t>(getCell(cells + 4 * cell)); };
  Extras extras;
  extras.present = static_cast<uint32_t>(get(kExtrasTag)) == kExtrasPresent;
  if (!extras.present) {
    // The loop goes on with the line period it is in; a movie counts from here.
    machine.framesSinceMovieRecord = 0;
    return extras;
  }
  // Narrowed so that a damaged file cannot stall the loop or point it past the frame.
  machine.loop.frameLine = within(get(kLoopFrameLine), 0, kLinesPerFrame - 1);
  machine.loop.cyclesIntoLine = within(get(kLoopCyclesIntoLine), 0, 2 * kCyclesPerLine);
  machine.vdp.currentLine = within(get(kVdpCurrentLine), 0, kLinesPerFrame - 1);
  machine.framesSinceMovieRecord =
      within(get(kFramesSinceMovieRecord), 0, kMostFramesBetweenRecords);
  for (int slot = 0; slot < 3; ++slot) {
    extras.source[slot] = slotSourceOf(get(kSlotSource0 + slot), slot);
  }
  extras.slotTwoWritten = get(kSlotTwoWritten) != 0;
  extras.slotTwoHash = static_cast<uint32_t>(get(kSlotTwoHash));
  return extras;
}

// Fills the slots as the record says they were. A slot it says nothing of keeps what it
// shows. Bytes the CPU wrote into slot 2 are not in the record: when the slot still holds
// exactly what the record saw (the same run, nothing changed since) it stays, otherwise it
// gets the bank or RAM it was filled from.
void refillSlots(Machine& machine, const Extras& extras) {
  MemoryMap& memory = machine.memory;
  for (int slot = 0; slot < 2; ++slot) {
    if (extras.source[slot] >= 0) showBank(memory, slot, extras.source[slot]);
  }
  const int32_t source = memory.romInSlotTwo ? extras.source[2] : kCartRamInSlot;
  if (source == kSlotUnknown) return;
  if (memory.romInSlotTwo && extras.slotTwoWritten) {
    if (slotTwoHash(memory) == extras.slotTwoHash) {
      memory.slotSource[2] = source;
      memory.bankInSlot[2] = kSlotUnknown;
      return;
    }
  }
  if (source == kCartRamInSlot) {
    showCartRamInSlotTwo(memory);
  } else {
    showBank(memory, 2, source);
  }
}

// A movie header brings the slots themselves; the cells say what they hold.
void trackRecordedSlots(MemoryMap& memory, const Extras& extras) {
  forgetMappedBanks(memory);
  if (!extras.present) return;
  for (int slot = 0; slot < 3; ++slot) {
    memory.slotSource[slot] = extras.source[slot];
    memory.bankInSlot[slot] = extras.source[slot];
  }
  if (!memory.romInSlotTwo) {
    memory.slotSource[2] = memory.bankInSlot[2] = kCartRamInSlot;
  } else if (extras.slotTwoWritten) {
    memory.bankInSlot[2] = kSlotUnknown;
  }
}

}  // namespace

bool hasSlotView(SnapshotForm form) {
  return form == SnapshotForm::MovieHeader || form == SnapshotForm::BareMovieHeader;
}

bool hasEndCells(SnapshotForm form) {
  return form != SnapshotForm::BareSaveState && form != SnapshotForm::BareMovieHeader;
}

size_t snapshotSize(SnapshotForm form) {
  switch (form) {
    case SnapshotForm::SaveState:
    case SnapshotForm::RewindSnapshot: return kSaveStateSize;
    case SnapshotForm::MovieHeader: return kMovieHeaderSize;
    case SnapshotForm::BareSaveState: return kBareSaveStateSize;
    case SnapshotForm::BareMovieHeader: return kBareMovieHeaderSize;
  }
  return 0;
}

std::vector<SnapshotFieldPlace> snapshotLayout(SnapshotForm form) {
  std::vector<SnapshotFieldPlace> places;
  size_t offset = 0;
  for (const Field& field : kLayout) {
    if (!inForm(field, form)) continue;
    places.push_back({field.name, offset, storedSize(field)});
    offset += storedSize(field);
  }
  return places;
}

void writeSnapshot(const Machine& machine, SnapshotForm form, SnapshotEnds ends, uint8_t* out) {
  // The locators serve the reader too, so they hand out writable storage; the writer only
  // reads through them.
  Machine& source = const_cast<Machine&>(machine);
  uint8_t* at = out;
  for (const Field& field : kLayout) {
    if (!inForm(field, form)) continue;
    void* storage = field.locate(source, ends);
    switch (field.storage) {
      case Storage::Cell:
        putCell(at, static_cast<uint32_t>(*static_cast<int32_t*>(storage)));
        break;
      case Storage::Bytes: std::memcpy(at, storage, field.count); break;
      case Storage::ByteCells: {
        const uint8_t* bytes = static_cast<const uint8_t*>(storage);
        for (size_t k = 0; k < field.count; ++k) putCell(at + 4 * k, bytes[k]);
        break;
      }
      case Storage::ColourCells: {
        const uint32_t* colours = static_cast<const uint32_t*>(storage);
        for (size_t k = 0; k < field.count; ++k) putCell(at + 4 * k, colours[k]);
        break;
      }
    }
    at += storedSize(field);
  }
  // Slot 2 holds the live cartridge RAM while it is mapped; cartRam catches up only when
  // the game maps ROM back, so without this a state would lose what the game saved.
  if (!machine.memory.romInSlotTwo) {
    std::memcpy(out + fieldOffset(form, "cartRam"), &machine.memory.slotView[0x8000], kBankSize);
  }
  writeExtras(machine, out + fieldOffset(form, "cram"));
}

SnapshotEnds readSnapshot(Machine& machine, SnapshotForm form, const uint8_t* in) {
  SnapshotEnds ends;
  const uint8_t* at = in;
  for (const Field& field : kLayout) {
    if (!inForm(field, form)) continue;
    void* storage = field.locate(machine, ends);
    switch (field.storage) {
      case Storage::Cell: {
        int32_t value = static_cast<int32_t>(getCell(at));
        if (field.mask != kWhole) value &= field.mask;
        *static_cast<int32_t*>(storage) = value;
        break;
      }
      case Storage::Bytes: std::memcpy(storage, at, field.count); break;
      case Storage::ByteCells: {
        uint8_t* bytes = static_cast<uint8_t*>(storage);
        for (size_t k = 0; k < field.count; ++k)
          bytes[k] = static_cast<uint8_t>(getCell(at + 4 * k));
        break;
      }
      case Storage::ColourCells: {
        uint32_t* colours = static_cast<uint32_t*>(storage);
        for (size_t k = 0; k < field.count; ++k) colours[k] = getCell(at + 4 * k);
        break;
      }
    }
    at += storedSize(field);
  }
  // A CPU that ran past FFFFh stays there, as far as the frame loop lets it; no value a
  // file holds can send it below 0.
  foldRunawayPc(machine.cpu);
  const Extras extras = readExtras(machine, in + fieldOffset(form, "cram"));
  // Video RAM came from the record, not through the data port.
  videoMemoryReplaced(machine);
  // The cells past the 32 colours are no colours.
  std::fill(machine.vdp.cram.begin() + 32, machine.vdp.cram.end(), 0u);
  if (hasSlotView(form)) {
    trackRecordedSlots(machine.memory, extras);
  } else if (extras.present) {
    refillSlots(machine, extras);
  } else {
    refillSlotsFromRecord(machine);
  }
  return ends;
}

void refillSlotsFromRecord(Machine& machine) {
  MemoryMap& memory = machine.memory;
  const int32_t slot0 = memory.systemRam[0x1FFD];
  const int32_t slot1 = memory.systemRam[0x1FFE];
  const int32_t slot2 = memory.systemRam[0x1FFF];
  // Slot 0 register 0 is bank 0, which is what a game that never pages shows there anyway.
  mapBank(memory, 0, slot0);
  if (slot1 != 0) mapBank(memory, 1, slot1);
  if (!memory.romInSlotTwo) {
    showCartRamInSlotTwo(memory);
  } else if (slot2 != 0) {
    mapBank(memory, 2, slot2);
  }
}
