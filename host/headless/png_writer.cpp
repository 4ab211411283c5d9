/*
 * Turns a 0x00RRGGBB pixel buffer into a PNG file built entirely in memory. The file holds an
 * IHDR, an IDAT and an IEND chunk. The rows, each prefixed with filter byte 0, are wrapped by
 * storedZlib in uncompressed deflate blocks plus an Adler-32 checksum. putChunk frames each chunk
 * with its length and a CRC-32 that covers the type and body.
 */
#include "host/headless/png_writer.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <vector>

#include "core/crc32_table.h"

namespace {

uint32_t crc32(const uint8_t* data, size_t length, uint32_t crc = 0) {
  crc = ~crc;
  // The table-driven, reflected CRC-32 that PNG uses, with the input and result both complemented.
  for (size_t k = 0; k < length; ++k) crc = kCrc32Table[(crc ^ data[k]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void putBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
  putBigEndian(out, static_cast<uint32_t>(body.size()));
  const size_t typeStart = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  // The CRC starts at the type, so the four type bytes plus the body are covered, but not the
  // length.
  putBigEndian(out, crc32(&out[typeStart], body.size() + 4));
}

// A zlib stream of stored blocks: no compression, so no library is needed.
std::vector<uint8_t> storedZlib(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out{0x78, 0x01};
  size_t offset = 0;
  // The do-while always emits at least one block, so empty input still gives one final zero-length
  // block. A 256 x 192 picture has 192 * 769 = 147648 raw bytes, which become blocks of 65535,
  // 65535 and 16578.
  do {
    const size_t length = std::min<size_t>(65535, raw.size() - offset);
    const bool last = offset + length == raw.size();
    // The block header byte sets BFINAL only on the last block; BTYPE 00 means stored.
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(length));
    out.push_back(static_cast<uint8_t>(length >> 8));
    out.push_back(static_cast<uint8_t>(~length));
    out.push_back(static_cast<uint8_t>(~length >> 8));
    out.insert(out.end(), raw.begin() + offset, raw.begin() + offset + length);
    offset += length;
  } while (offset < raw.size());
  uint32_t a = 1, b = 0;
  // Adler-32: both sums stay below 65521, so their sum cannot overflow 32 bits.
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  putBigEndian(out, (b << 16) | a);
  return out;
}

}  // namespace

bool writePng(const std::string& path, const uint32_t* pixels, int width, int height) {
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[y * width + x];
      raw.push_back(static_cast<uint8_t>(p >> 16));
      raw.push_back(static_cast<uint8_t>(p >> 8));
      raw.push_back(static_cast<uint8_t>(p));
    }
  }
  std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  putBigEndian(header, static_cast<uint32_t>(width));
  putBigEndian(header, static_cast<uint32_t>(height));
  // Bit depth 8, colour type 2 (truecolour), then compression, filter and interlace methods 0.
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", storedZlib(raw));
  putChunk(png, "IEND", {});
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // The result is false if the file could not be opened or the write failed.
  return static_cast<bool>(file);
}
