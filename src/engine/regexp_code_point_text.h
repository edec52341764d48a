// Code points written as \x{...}, the one form in which both engines read any character the
// same way, and ASCII letters and digits, which both read as themselves.
#pragma once

#include <string>

namespace engine {

inline void AppendHexCodePoint(std::u16string& out, char32_t codePoint) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  out += u"\\x{";
  char16_t digits[8];
  int count = 0;
  do {
    digits[count++] = kDigits[codePoint & 0xF];
    codePoint >>= 4;
  } while (codePoint != 0);
  while (count > 0) out += digits[--count];
  out += u'}';
}

inline bool IsAsciiAlphanumeric(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

// A literal character: letters and digits as themselves, everything else as \x{...}.
inline void AppendLiteralCodePoint(std::u16string& out, char32_t codePoint) {
  if (IsAsciiAlphanumeric(codePoint)) {
    out += static_cast<char16_t>(codePoint);
  } else {
    AppendHexCodePoint(out, codePoint);
  }
}

}  // namespace engine
