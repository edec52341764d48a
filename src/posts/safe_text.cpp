// The escapes are made once, in a table by character; UTF-8 is walked character by character
// only to find C1 controls and bytes that belong to no character.
#include "posts/safe_text.h"

#include <array>
#include <cstdio>

namespace velthorn::posts {

namespace {

using EscapeTable = std::array<std::array<char, 5>, 128>;

constexpr EscapeTable MakeEscapes() {
  EscapeTable table{};
  constexpr char kDigits[] = "0123456789abcdef";
  for (unsigned character = 0; character < 128; ++character) {
    if ((character >= 0x20 && character != 0x7F) || character == '\t' || character == '\n') continue;
    table[character] = {'\\', 'x', kDigits[character >> 4], kDigits[character & 0xF], '\0'};
  }
  table['\r'] = {'\\', 'r', '\0', '\0', '\0'};
  return table;
}

constexpr EscapeTable kEscapes = MakeEscapes();

// The length of the UTF-8 character that starts at `at`, or 0 when no character does.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t next = 1; next < length; ++next) {
    if ((static_cast<unsigned char>(text[at + next]) & 0xC0) != 0x80) return 0;
  }
  const unsigned char second = static_cast<unsigned char>(text[at + 1]);
  // Overlong forms, surrogates and code points beyond U+10FFFF are no characters.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second > 0x8F)) {
    return 0;
  }
  return length;
}

void AppendHex(std::string& out, const char* prefix, unsigned value, int digits) {
  char escape[12];
  std::snprintf(escape, sizeof escape, "%s%0*x", prefix, digits, value);
  out += escape;
}

}  // namespace

const char* ControlEscape(unsigned char character) {
  return character < 128 && kEscapes[character][0] != '\0' ? kEscapes[character].data() : nullptr;
}

void AppendSafeText(std::string& out, std::string_view utf8) {
  std::size_t plain = 0;  // where the run of characters that stand for themselves began
  std::size_t at = 0;
  while (at < utf8.size()) {
    const unsigned char byte = static_cast<unsigned char>(utf8[at]);
    if (byte < 0x80) {
      if (ControlEscape(byte) == nullptr) {
        ++at;
        continue;
      }
      out.append(utf8, plain, at - plain);
      out += ControlEscape(byte);
      plain = ++at;
      continue;
    }
    const std::size_t length = CharacterLength(utf8, at);
    const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(utf8[at + 1]) < 0xA0;
    if (length != 0 && !c1) {
      at += length;
      continue;
    }
    out.append(utf8, plain, at - plain);
    if (c1) {
      AppendHex(out, "\\u00", static_cast<unsigned char>(utf8[at + 1]), 2);
      at += 2;
    } else {
      AppendHex(out, "\\x", byte, 2);
      ++at;
    }
    plain = at;
  }
  out.append(utf8, plain, utf8.size() - plain);
}

std::string SafeText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  AppendSafeText(out, utf8);
  return out;
}

}  // namespace velthorn::posts
