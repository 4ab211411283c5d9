#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

struct MemoryMap;

// The texts and arithmetic of the memory editor and the value search, over the 8 KiB of
// system RAM (C000h-DFFFh). Nothing here goes through the CPU's memory map.

constexpr int32_t kRamBase = 0xC000;
constexpr int32_t kRamBytes = 0x2000;
constexpr int32_t kEditorRows = 16;
constexpr int32_t kEditorLastView = 0x1F00;  // the view that ends at DFFFh
constexpr int32_t kRowTextLength = 58;

// "$C000 - 00 FF A1 DE 47 34 42 DE    FE DE 41 0E E0 41 CC CE" for the 16 bytes at offset.
QString memoryRowText(const MemoryMap& memory, int32_t offset);

// The poke of the edit boxes: address and value as typed, hexadecimal with any "$". Writes
// the value's low byte and returns true only for an address in C000h-DFFFh.
bool pokeRam(MemoryMap& memory, const QString& addressBox, const QString& valueBox);

// The search value of a search text: "$" dropped, read as hexadecimal (up to four digits
// after any leading zeros) or decimal (-32768..32767). False when the text is no such number.
bool readSearchValue(const QString& text, bool hexadecimal, int32_t& value);
// "$C005"-style entries of every RAM byte equal to the value, in address order.
QStringList searchRam(const MemoryMap& memory, int32_t value);

// The editor's first row for a result at RAM offset t: the smallest multiple of 16 whose
// view of 256 bytes reaches t, at most the last view.
int32_t viewStartFor(int32_t offset);
