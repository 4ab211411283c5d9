/*
 * Builds the memory editor's row texts and does the arithmetic behind its poke and the value
 * search, each indexing the MemoryMap's systemRam by offset from kRamBase. In the value search,
 * readSearchValue turns the typed text into a number, searchRam lists the matching addresses and
 * viewStartFor places the editor's view on a chosen result.
 */
#include "tools/ram_view.h"

#include "core/memory_map.h"
#include "host/platform/number_text.h"

QString memoryRowText(const MemoryMap& memory, int32_t offset) {
  QString row;
  row.reserve(kRowTextLength);
  row += addressText(kRamBase + offset);
  row += QLatin1String(" -");
  for (int32_t i = 0; i < 16; ++i) {
    // One space goes before each byte, except four before the ninth, which splits the row into two
    // groups of eight after the address and " -".
    row += i == 8 ? QLatin1String("    ") : QLatin1String(" ");
    // Offsets past the last byte cannot come from the scroll bar's range; they read as 0.
    const int32_t at = offset + i;
    row += byteText(at >= 0 && at < kRamBytes ? memory.systemRam[at] : 0);
  }
  return row;
}

bool pokeRam(MemoryMap& memory, const QString& addressBox, const QString& valueBox) {
  uint32_t address = 0;
  uint32_t value = 0;
  if (!readHexText(addressBox, address) || !readHexText(valueBox, value)) return false;
  // The address is checked against the 8 KiB window before it is turned into an index: $C005
  // writes systemRam[5], while $BFFF or $E000 writes nothing and returns false.
  if (address < static_cast<uint32_t>(kRamBase) ||
      address >= static_cast<uint32_t>(kRamBase + kRamBytes)) {
    return false;
  }
  // Only the low byte is kept, so a typed value of 1FF stores FF.
  memory.systemRam[address - kRamBase] = static_cast<uint8_t>(value & 0xFF);
  return true;
}

bool readSearchValue(const QString& text, bool hexadecimal, int32_t& value) {
  if (hexadecimal) {
    uint32_t number = 0;
    QString digits = text;
    digits.remove(QLatin1Char('$'));
    digits = digits.trimmed();
    // Leading zeros add nothing: "0000A" is 0Ah. What is left must fit in 16 bits.
    qsizetype first = 0;
    while (first + 1 < digits.size() && digits[first] == QLatin1Char('0')) ++first;
    digits.remove(0, first);
    if (digits.size() > 4 || !readHexText(digits, number)) return false;
    value = static_cast<int32_t>(number);
    return true;
  }
  QString digits = text;
  digits.remove(QLatin1Char('$'));
  bool ok = false;
  const int number = digits.trimmed().toInt(&ok, 10);
  // Negative and above-255 values pass here but find nothing, because searchRam returns an empty
  // list for them.
  if (!ok || number < -32768 || number > 32767) return false;
  value = number;
  return true;
}

QStringList searchRam(const MemoryMap& memory, int32_t value) {
  QStringList results;
  if (value < 0 || value > 0xFF) return results;
  for (int32_t i = 0; i < kRamBytes; ++i) {
    if (memory.systemRam[i] == value) results.append(addressText(kRamBase + i));
  }
  return results;
}

int32_t viewStartFor(int32_t offset) {
  // Worked example: offset 0x123 (291) gives reach 36, rounded up to 48, so the view covers
  // 48..303. The start 32 would end at 287 and miss it. Offsets up to 255 stay at 0, and 0x1FFF is
  // capped at the last view.
  const int32_t reach = offset - 255;  // V + 255 >= t
  if (reach <= 0) return 0;
  const int32_t start = (reach + 15) / 16 * 16;
  return start < kEditorLastView ? start : kEditorLastView;
}
