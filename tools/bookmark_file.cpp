/*
 * Turns a typed address into the "$XXXX" form that bookmark entries start with, splits entries
 * back into address, text and number, and reads and writes the bookmark file of one game. Entries
 * are stored one per CR LF line, with each comma replaced by a mark, because readBookmarkFile
 * splits fields at commas as well as at line ends. The reader undoes the replacement only after
 * splitting, so commas in a description survive.
 */
#include "tools/bookmark_file.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "features/feature_files.h"

namespace {

constexpr std::string_view kComma = ",";
constexpr std::string_view kCommaMark = "$COMMA$";

// Searching resumes after each replaced match, so matches never overlap. For example,
// "$COMMA$COMMA$" turned into "," gives ",COMMA$".
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string result;
  size_t start = 0;
  for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
    result.append(text.substr(start, at - start)).append(to);
    start = at + from.size();
  }
  result.append(text.substr(start));
  return result;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One hexadecimal number of 0..FFFF written with at least one digit (leading zeros allowed).
std::optional<int> readHexAddress(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    const int digit = hexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + digit;
    // The limit is checked after each digit, so leading zeros never count against it. "0000C0A2"
    // gives 0xC0A2, while "12345" fails at its fifth digit.
    if (value > 0xFFFF) return std::nullopt;
  }
  return value;
}

std::string addressText(int value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = "$";
  // Always writes four digits, from the top nibble down: 0xA gives "$000A".
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
  return text;
}

}  // namespace

std::optional<std::string> normaliseBookmarkAddress(std::string answer) {
  // Only spaces are trimmed. An answer made only of spaces gives nullopt.
  const size_t first = answer.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  answer = answer.substr(first, answer.find_last_not_of(' ') - first + 1);
  // Removes one leading "$". An answer of "$" alone leaves an empty string, which readHexAddress
  // refuses.
  if (answer[0] == '$') answer.erase(0, 1);
  const std::optional<int> value = readHexAddress(answer);
  if (!value) return std::nullopt;
  return addressText(*value);
}

std::string bookmarkEntry(std::string_view address, std::string_view text) {
  std::string entry(address);
  return entry.append(" - ").append(text);
}

std::string bookmarkEntryAddress(std::string_view entry) { return std::string(entry.substr(0, 5)); }

std::string bookmarkEntryText(std::string_view entry) {
  // 8 is the 5-character address plus " - ". An entry of 8 characters or fewer has no text.
  return entry.size() > 8 ? std::string(entry.substr(8)) : std::string();
}

std::optional<int> bookmarkEntryNumber(std::string_view entry) {
  if (entry.size() < 5 || entry[0] != '$') return std::nullopt;
  return readHexAddress(entry.substr(1, 4));
}

std::string bookmarkFilePath(const std::string& folder, const std::string& gameName) {
  return folder + gameName + ".obm";
}

bool writeBookmarkFile(const std::string& path, const std::vector<std::string>& entries) {
  // An empty list deletes the file. A file that is already missing counts as success.
  if (entries.empty()) return std::remove(path.c_str()) == 0 || errno == ENOENT;
  std::string text;
  for (const std::string& entry : entries) text += replaceAll(entry, kComma, kCommaMark) + "\r\n";
  // An empty result from writeRecordFile is taken as success.
  return writeRecordFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size()).empty();
}

std::vector<std::string> readBookmarkFile(const std::string& path) {
  std::vector<std::string> entries;
  std::ifstream in(path, std::ios::binary);
  if (!in) return entries;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = 0;
  // Using <= lets a last field with no separator after it be read. An empty file runs the loop
  // once with an empty field and gives no entries.
  while (start <= text.size()) {
    size_t end = text.find_first_of(",\n", start);
    if (end == std::string::npos) end = text.size();
    std::string_view field(text.data() + start, end - start);
    // Strips the CR of a CR LF line end before the emptiness check, so blank lines are skipped.
    if (!field.empty() && field.back() == '\r') field.remove_suffix(1);
    if (!field.empty()) entries.push_back(replaceAll(field, kCommaMark, kComma));
    start = end + 1;
  }
  return entries;
}
