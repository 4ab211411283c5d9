#pragma once
#include <QString>
#include <cstdint>

// Hexadecimal as the user sees it: upper case, zero-padded, "$" before addresses.

// A one-character text gets a "0" in front; any other text is returned unchanged.
QString twoDigitText(const QString& text);
// Padded with zeros to four characters when it has one to three; otherwise unchanged.
QString fourDigitText(const QString& text);

QString byteText(int32_t value);     // "0A"; the low byte
QString addressText(int32_t value);  // "$C0D9"; the low 16 bits

// A typed hexadecimal number: every "$" is dropped, surrounding blanks are ignored, digits
// may be either case. At most eight digits; false when nothing else is left to read.
bool readHexText(const QString& text, uint32_t& value);
