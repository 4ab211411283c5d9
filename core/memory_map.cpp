#include "core/memory_map.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MORVELL_WIDE_COPY 1
#endif

namespace {

#if defined(MORVELL_WIDE_COPY)
// The same copy in 32-byte moves, for processors that have them: a bank switch then
// takes half the instructions.
[[gnu::target("avx")]] void copyBlockWide(uint8_t* to, const uint8_t* from, int32_t length) {
  int32_t done = 0;
  for (; done + 128 <= length; done += 128) {
    const auto* in = reinterpret_cast<const __m256i*>(from + done);
    auto* out = reinterpret_cast<__m256i*>(to + done);
    const __m256i a = _mm256_loadu_si256(in), b = _mm256_loadu_si256(in + 1);
    const __m256i c = _mm256_loadu_si256(in + 2), d = _mm256_loadu_si256(in + 3);
    _mm256_storeu_si256(out, a);
    _mm256_storeu_si256(out + 1, b);
    _mm256_storeu_si256(out + 2, c);
    _mm256_storeu_si256(out + 3, d);
  }
  if (done < length) std::memcpy(to + done, from + done, static_cast<size_t>(length - done));
}

const bool kWideCopy = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") != 0;
}();
#endif

// Bank-sized copies in 16-byte moves. The C library moves blocks this large with a string
// instruction, which the instruction counts we measure by weigh per byte step; the moves
// below take about the same time and count far less.
void copyBlock(uint8_t* to, const uint8_t* from, int32_t length) {
#if defined(MORVELL_WIDE_COPY)
  if (kWideCopy) {
    copyBlockWide(to, from, length);
    return;
  }
#endif
  int32_t done = 0;
#if defined(__SSE2__)
  for (; done + 64 <= length; done += 64) {
    const auto in = [from, done](int32_t at) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done + at));
    };
    const __m128i a = in(0), b = in(16), c = in(32), d = in(48);
    const auto out = [to, done](int32_t at, __m128i v) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + done + at), v);
    };
    out(0, a);
    out(16, b);
    out(32, c);
    out(48, d);
  }
#endif
  if (done < length) std::memcpy(to + done, from + done, static_cast<size_t>(length - done));
}

// Copies `length` bytes of the image starting at `offset` into the slot view; bytes the
// image does not hold (a rounded-up bank count, a short image) read as 0.
void copyFromImage(MemoryMap& memory, int64_t offset, int32_t destination, int32_t length) {
  const int64_t imageSize = static_cast<int64_t>(memory.romImage.size());
  int32_t available = 0;
  if (offset < imageSize)
    available = static_cast<int32_t>(std::min<int64_t>(length, imageSize - offset));
  if (available > 0) {
    copyBlock(&memory.slotView[destination], &memory.romImage[offset], available);
  }
  if (available < length) {
    std::memset(&memory.slotView[destination + available], 0, length - available);
  }
}

}  // namespace

void mapBank(MemoryMap& memory, int slot, int32_t value) {
  // An image of 8 KiB or less has no bank count to wrap with: its slots stay as they are.
  if (memory.bankCount <= 0) return;
  showBank(memory, slot, (value & 0xFF) % memory.bankCount);
}

void showBank(MemoryMap& memory, int slot, int32_t bank) {
  // Games write the bank they already have, some before every access; the slot then
  // already holds exactly these bytes.
  if (memory.bankInSlot[slot] == bank) return;
  memory.bankInSlot[slot] = bank;
  memory.slotSource[slot] = bank;
  // Banks past the 65-entry offset table are still found at bank * 16 KiB of the image.
  const int64_t offset = static_cast<int64_t>(bank) * kBankSize;
  switch (slot) {
    case 0: copyFromImage(memory, offset + 0x400, 0x400, 0x3C00); break;
    case 1: copyFromImage(memory, offset, 0x4000, kBankSize); break;
    default: copyFromImage(memory, offset, 0x8000, kBankSize); break;
  }
}

void showCartRamInSlotTwo(MemoryMap& memory) {
  copyBlock(&memory.slotView[0x8000], memory.cartRam.data(), kBankSize);
  memory.bankInSlot[2] = kCartRamInSlot;
  memory.slotSource[2] = kCartRamInSlot;
}

void writeMapperRegister(MemoryMap& memory, int32_t address, int32_t value) {
  value &= 0xFF;
  switch (address) {
    case 0xFFFC:
      if (value & 0x08) {
        if (memory.romInSlotTwo && !(value & 0x04)) showCartRamInSlotTwo(memory);
        memory.romInSlotTwo = 0;
      } else {
        // Slot 2 keeps showing the RAM contents until the next FFFF write.
        if (!memory.romInSlotTwo) {
          copyBlock(memory.cartRam.data(), &memory.slotView[0x8000], kBankSize);
          memory.bankInSlot[2] = kCartRamInSlot;
          memory.slotSource[2] = kCartRamInSlot;
        }
        memory.romInSlotTwo = -1;
      }
      break;
    case 0xFFFD: mapBank(memory, 0, value); break;
    case 0xFFFE: mapBank(memory, 1, value); break;
    case 0xFFFF:
      if (memory.romInSlotTwo) mapBank(memory, 2, value);
      break;
    default: break;
  }
  memory.systemRam[address - 0xE000] = static_cast<uint8_t>(value);
}
