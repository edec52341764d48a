// The copy is written in pieces through a buffer on the stack, so the result is written once
// and never filled with zeros first.
#include "engine/utf16_to_utf8.h"

#include <algorithm>

namespace engine {

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::size_t Utf8BytesAt(std::u16string_view text, std::size_t unit) {
  const char16_t c = text[unit];
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (IsHighSurrogate(c) && unit + 1 < text.size() && IsLowSurrogate(text[unit + 1])) return 4;
  if (IsLowSurrogate(c) && unit > 0 && IsHighSurrogate(text[unit - 1])) return 0;
  return 3;
}

bool AppendUtf8(std::u16string_view units, std::string& out) {
  constexpr std::size_t kPieceUnits = 4096;
  // Three bytes a unit at most, and one more where the piece's last unit opens a pair
  // whose second unit lies beyond the piece.
  char piece[3 * kPieceUnits + 1];
  std::size_t i = 0;
  while (i < units.size()) {
    const std::size_t end = std::min(units.size(), i + kPieceUnits);
    char* written = piece;
    for (; i < end; ++i) {
      const char16_t c = units[i];
      if (c < 0x80) {
        *written++ = static_cast<char>(c);
      } else if (c < 0x800) {
        *written++ = static_cast<char>(0xC0 | (c >> 6));
        *written++ = static_cast<char>(0x80 | (c & 0x3F));
      } else if (!IsHighSurrogate(c) && !IsLowSurrogate(c)) {
        *written++ = static_cast<char>(0xE0 | (c >> 12));
        *written++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *written++ = static_cast<char>(0x80 | (c & 0x3F));
      } else {
        if (!IsHighSurrogate(c) || i + 1 >= units.size() || !IsLowSurrogate(units[i + 1])) return false;
        const char32_t codePoint = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
        *written++ = static_cast<char>(0xF0 | (codePoint >> 18));
        *written++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        *written++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *written++ = static_cast<char>(0x80 | (codePoint & 0x3F));
        ++i;
      }
    }
    out.append(piece, static_cast<std::size_t>(written - piece));
  }
  return true;
}

}  // namespace engine
