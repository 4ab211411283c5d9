/*
 * Formats numbers as padded upper-case hexadecimal and reads typed hexadecimal back into an
 * unsigned value.
 */
#include "host/platform/number_text.h"

QString twoDigitText(const QString& text) {
  return text.size() == 1 ? QStringLiteral("0") + text : text;
}

QString fourDigitText(const QString& text) {
  switch (text.size()) {
    case 1: return QStringLiteral("000") + text;
    case 2: return QStringLiteral("00") + text;
    case 3: return QStringLiteral("0") + text;
    default: return text;
  }
}

QString byteText(int32_t value) {
  // Only the low byte is kept, so -1 gives "FF" and 0x1A5 gives "A5".
  return twoDigitText(QString::number(value & 0xFF, 16).toUpper());
}

QString addressText(int32_t value) {
  return QStringLiteral("$") + fourDigitText(QString::number(value & 0xFFFF, 16).toUpper());
}

bool readHexText(const QString& text, uint32_t& value) {
  QString digits = text;
  digits.remove(QLatin1Char('$'));
  digits = digits.trimmed();
  // Eight digits at most, so the value always fits 32 bits.
  if (digits.isEmpty() || digits.size() > 8) return false;
  value = 0;
  for (const QChar c : digits) {
    // The character is upper-cased first, so "c0d9" reads like "C0D9".
    const int digit = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
    if (digit < 0) return false;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return true;
}
