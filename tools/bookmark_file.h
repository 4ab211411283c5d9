#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Memory bookmarks: an address with a description, held as one entry text
// "$" + four upper-case hex digits + " - " + description ("$C0A2 - lives"). Texts are the
// file's bytes, one character per byte (Latin-1), so any description survives a round trip.

// The answer to "what address...?" as "$" + four upper-case hex digits: "c0a2" gives "$C0A2",
// "$a" gives "$000A". Surrounding spaces are ignored. Anything else that is not one
// hexadecimal number from 0 to FFFF (empty, "$", "C0G1", "12345", "-1") gives nullopt, so
// the caller can say so instead of bookmarking an address the user never meant.
std::optional<std::string> normaliseBookmarkAddress(std::string answer);

// address + " - " + text; address as normaliseBookmarkAddress gives it.
std::string bookmarkEntry(std::string_view address, std::string_view text);
// The entry's first five characters ("$C0A2"), and its text from the ninth character on.
std::string bookmarkEntryAddress(std::string_view entry);
std::string bookmarkEntryText(std::string_view entry);
// The four hex digits after the entry's "$" as a number (0xC0A2); nullopt for an entry that
// does not start that way (possible only in a file edited by hand).
std::optional<int> bookmarkEntryNumber(std::string_view entry);

// "<folder>/<gameName>.obm"; folder ends in '/' or is empty.
std::string bookmarkFilePath(const std::string& folder, const std::string& gameName);

// Replaces the file with one CR LF line per entry, each "," written as "$COMMA$"; an empty
// list deletes the file instead. Written beside the file and renamed over it, so a failed
// write keeps the earlier list. False when the file could not be written or deleted (a
// missing file to delete is no failure); callers may ignore it.
bool writeBookmarkFile(const std::string& path, const std::vector<std::string>& entries);
// Every comma-separated field of every line, "$COMMA$" turned back into ","; empty fields
// are skipped. A missing or unreadable file gives no entries.
std::vector<std::string> readBookmarkFile(const std::string& path);
