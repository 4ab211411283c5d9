#pragma once
#include <array>
#include <cstdint>

// Lookup tables whose values are what plain shifts, divisions and bit counts give.
// They are computed at compile time, so they exist before anything runs.
namespace lookup_detail {
constexpr std::array<int32_t, 65536> makeHighByteTable() {
  std::array<int32_t, 65536> t{};
  for (int n = 0; n < 65536; ++n) t[n] = n / 256;
  return t;
}
constexpr std::array<int32_t, 256> makeParityTable() {
  std::array<int32_t, 256> t{};
  for (int n = 0; n < 256; ++n) {
    int32_t even = -1;
    for (int bit = 0; bit < 8; ++bit)
      if (n & (1 << bit)) even = even ? 0 : -1;
    t[n] = even;
  }
  return t;
}
}  // namespace lookup_detail

inline constexpr std::array<int32_t, 65536> highByteTable = lookup_detail::makeHighByteTable();
inline constexpr std::array<int32_t, 256> parityTable = lookup_detail::makeParityTable();

// shiftRightTable(n, j) = n / 2^j and shiftLeftTable(n, j) = n * 2^j for n 0..600, j 1..10.
constexpr int32_t shiftRightTable(int32_t n, int32_t j) { return n >> j; }
constexpr int32_t shiftLeftTable(int32_t n, int32_t j) { return n << j; }

// bankOffsets[n] = n * 16384 for banks 0..64.
inline constexpr std::array<int32_t, 65> bankOffsets = [] {
  std::array<int32_t, 65> t{};
  for (int n = 0; n < 65; ++n) t[n] = n * 16384;
  return t;
}();
