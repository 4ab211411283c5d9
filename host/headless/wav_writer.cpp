/*
 * Writes a fixed 44-byte RIFF/WAVE header for 8-bit mono PCM, then the raw samples. The header
 * fields are emitted in little-endian order through putLittleEndian.
 */
#include "host/headless/wav_writer.h"

#include <fstream>

namespace {
void putLittleEndian(std::ofstream& file, uint32_t value, int bytes) {
  for (int k = 0; k < bytes; ++k) file.put(static_cast<char>((value >> (8 * k)) & 0xFF));
}
}  // namespace

bool writeWav(const std::string& path, const std::vector<uint8_t>& samples, int sampleRate) {
  std::ofstream file(path, std::ios::binary);
  const uint32_t dataSize = static_cast<uint32_t>(samples.size());
  file.write("RIFF", 4);
  // The RIFF size is the file size minus 8: the 36 header bytes after it plus the data.
  putLittleEndian(file, 36 + dataSize, 4);
  file.write("WAVEfmt ", 8);
  putLittleEndian(file, 16, 4);  // format chunk size
  putLittleEndian(file, 1, 2);   // PCM
  putLittleEndian(file, 1, 2);   // mono
  putLittleEndian(file, sampleRate, 4);
  // This equals the sample rate because each sample is one channel of one byte.
  putLittleEndian(file, sampleRate, 4);  // bytes per second
  putLittleEndian(file, 1, 2);           // block align
  putLittleEndian(file, 8, 2);           // bits per sample
  file.write("data", 4);
  putLittleEndian(file, dataSize, 4);
  file.write(reinterpret_cast<const char*>(samples.data()), dataSize);
  return static_cast<bool>(file);
}
