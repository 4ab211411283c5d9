#include "features/machine_snapshot.h"

#include <cstring>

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
    // A CPU that ran past FFFFh comes back wrapped; a damaged file cannot send it below 0.
    CELL("pc", 0xFFFF, m.cpu.pc),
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

size_t cartRamOffset(SnapshotForm form) {
  size_t offset = 0;
  for (const Field& field : kLayout) {
    if (!inForm(field, form)) continue;
    if (std::strcmp(field.name, "cartRam") == 0) break;
    offset += storedSize(field);
  }
  return offset;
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
    std::memcpy(out + cartRamOffset(form), &machine.memory.slotView[0x8000], kBankSize);
  }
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
  // The record replaced slotView (movie header) or is about to refill it: whatever the
  // mapper believed each slot holds no longer stands.
  forgetMappedBanks(machine.memory);
  if (!hasSlotView(form)) refillSlotsFromRecord(machine);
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
    std::memcpy(&memory.slotView[0x8000], memory.cartRam.data(), kBankSize);
  } else if (slot2 != 0) {
    mapBank(memory, 2, slot2);
  }
}
