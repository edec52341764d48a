// Through ICU's UTF macros (unicode/utf8.h, utf16.h), which are whole in its headers: the
// engine opens no ICU library. The macros take an ill-formed sequence apart as ICU's UTF-8
// converter does. Long texts are written in pieces through a buffer on the stack, never
// splitting a pair of surrogates, into room made for the whole result at once: the result is
// written once, never filled with zeros first nor copied as it grows.
#include "engine/utf_conversion.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Room for `more` bytes after what `out` holds, growing at least twofold, so that a caller
// that appends piece after piece is not copied again for each.
void MakeRoom(std::string& out, std::size_t more) {
  const std::size_t needed = out.size() + more;
  if (needed > out.capacity()) out.reserve(std::max(needed, 2 * out.capacity()));
}

}  // namespace

bool AppendUtf8(std::u16string_view units, std::string& out, IllFormed illFormed, bool* replaced) {
  constexpr std::size_t kPieceUnits = 4096;
  std::uint8_t piece[3 * kPieceUnits];  // a unit gives at most three bytes, a pair four
  bool substituted = false;
  // A unit below 0x80 gives one byte, any other at most three.
  std::size_t room = units.size();
  for (const char16_t unit : units) room += unit < 0x80 ? 0 : 2;
  MakeRoom(out, room);
  while (!units.empty()) {
    std::size_t take = std::min(units.size(), kPieceUnits);
    if (take < units.size() && U16_IS_LEAD(units[take - 1])) --take;
    std::size_t written = 0;
    for (std::size_t at = 0; at < take;) {
      if (units[at] < 0x80) {
        piece[written++] = static_cast<std::uint8_t>(units[at++]);
        continue;
      }
      UChar32 codePoint;
      U16_NEXT(units.data(), at, take, codePoint);
      if (U_IS_SURROGATE(codePoint)) {  // a lone one
        if (illFormed == IllFormed::kRefuse) {
          out.append(reinterpret_cast<const char*>(piece), written);
          return false;
        }
        codePoint = kReplacement;
        substituted = true;
      }
      U8_APPEND_UNSAFE(piece, written, codePoint);
    }
    out.append(reinterpret_cast<const char*>(piece), written);
    units.remove_prefix(take);
  }
  if (replaced != nullptr) *replaced = substituted;
  return true;
}

std::string Utf8FromUnits(std::u16string_view units) {
  std::string utf8;
  AppendUtf8(units, utf8, IllFormed::kReplace);
  return utf8;
}

std::size_t Utf8BytesAt(std::u16string_view text, std::size_t unit) {
  const char16_t c = text[unit];
  if (U16_IS_LEAD(c) && unit + 1 < text.size() && U16_IS_TRAIL(text[unit + 1])) return 4;
  if (U16_IS_TRAIL(c) && unit > 0 && U16_IS_LEAD(text[unit - 1])) return 0;
  if (U16_IS_SURROGATE(c)) return 3;
  return U8_LENGTH(c);
}

char32_t NextCodePoint(std::u16string_view units, std::size_t& at) {
  UChar32 codePoint;
  U16_NEXT(units.data(), at, units.size(), codePoint);
  return U_IS_SURROGATE(codePoint) ? kReplacement : static_cast<char32_t>(codePoint);
}

char* WriteUtf8(char* to, char32_t codePoint) {
  std::size_t written = 0;
  auto* bytes = reinterpret_cast<std::uint8_t*>(to);
  U8_APPEND_UNSAFE(bytes, written, codePoint);
  return to + written;
}

void AppendCodePointUtf8(std::string& out, char32_t codePoint) {
  if (U_IS_SURROGATE(codePoint) || codePoint > 0x10FFFF) codePoint = kReplacement;
  char bytes[kMaxUtf8Bytes];
  out.append(bytes, WriteUtf8(bytes, codePoint));
}

bool AppendUnitsFromUtf8(std::string_view bytes, std::u16string& units, IllFormed illFormed) {
  const std::size_t before = units.size();
  units.resize(before + bytes.size());  // a byte of UTF-8 gives at most one UTF-16 unit
  char16_t* out = units.data() + before;
  const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t filled = 0;
  std::size_t at = 0;
  while (at < size) {
    if (in[at] < 0x80) {
      out[filled++] = in[at++];
      continue;
    }
    UChar32 codePoint;
    U8_NEXT(in, at, size, codePoint);
    if (codePoint < 0) {
      if (illFormed == IllFormed::kRefuse) {
        units.resize(before);
        return false;
      }
      codePoint = kReplacement;
    }
    // A character of four bytes gives two units, so the room of one unit per byte holds.
    U16_APPEND_UNSAFE(out, filled, codePoint);
  }
  units.resize(before + filled);
  return true;
}

std::u16string UnitsFromUtf8(std::string_view bytes) {
  std::u16string units;
  AppendUnitsFromUtf8(bytes, units, IllFormed::kReplace);
  return units;
}

bool IsWellFormedUtf8(std::string_view bytes) {
  std::u16string units;
  return AppendUnitsFromUtf8(bytes, units, IllFormed::kRefuse);
}

}  // namespace engine
