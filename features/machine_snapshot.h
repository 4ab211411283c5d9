#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct Machine;

// The machine's state as save states, rewind snapshots and movie headers store it: raw
// little-endian 32-bit cells and byte arrays, no header, no version. One layout table
// drives both the writer and the reader for every form.
enum class SnapshotForm {
  SaveState,       // 90,618 bytes: lead 0, trailing rewindCounter
  RewindSnapshot,  // 90,618 bytes: lead = movie length, trailing = rewindCounter after it
  MovieHeader,     // 139,771 bytes: slotView after systemRam, lead and trailing 0
  // Brannock+'s files: the same records without the lead and trailing cells.
  BareSaveState,    // 90,610 bytes: systemRam to irqLine
  BareMovieHeader,  // 139,763 bytes: with slotView after systemRam
};

constexpr size_t kSaveStateSize = 90618;
constexpr size_t kMovieHeaderSize = 139771;
constexpr size_t kBareSaveStateSize = 90610;
constexpr size_t kBareMovieHeaderSize = 139763;

size_t snapshotSize(SnapshotForm form);

// The forms that carry slotView (movie headers) and the lead and trailing cells.
bool hasSlotView(SnapshotForm form);
bool hasEndCells(SnapshotForm form);

// The two cells around the machine's own fields, whose meaning depends on the form; the
// bare forms have none, so they read back as 0.
struct SnapshotEnds {
  int32_t lead = 0;
  int32_t trailing = 0;
};

// One field of a form's layout, for tests and tools that look into a record.
struct SnapshotFieldPlace {
  const char* name;
  size_t offset;
  size_t size;
};
std::vector<SnapshotFieldPlace> snapshotLayout(SnapshotForm form);

// Fills out[0 .. snapshotSize(form)) from the machine. While cartridge RAM is mapped into
// slot 2, the record's cartRam is what the game sees there, not the stale copy. Colour
// cells 32 to 64, which no VDP writes, hold the frame loop's position and what the slots
// hold, so that a record continues exactly in a later run.
void writeSnapshot(const Machine& machine, SnapshotForm form, SnapshotEnds ends, uint8_t* out);

// Stores every field of the record straight into the machine and returns the two end
// cells. The caller has checked that `in` holds snapshotSize(form) bytes. Values are
// narrowed to what their fields can hold, so a damaged file cannot point the CPU or the
// VDP outside their memories. Records written by this program also bring back the frame
// loop's position, and (a save state or rewind snapshot carrying no slot contents) refill
// the slots with what they held; older records refill them from their bank registers (see
// refillSlotsFromRecord).
SnapshotEnds readSnapshot(Machine& machine, SnapshotForm form, const uint8_t* in);

// For records that do not say what the slots held: makes slotView agree with the bank
// register values in systemRam (1FFDh-1FFFh) and with cartRam when the RAM is mapped into
// slot 2. A register holding 0 in slot 1 or 2 is what a game that never pages leaves
// there, so those slots keep what they show.
void refillSlotsFromRecord(Machine& machine);
