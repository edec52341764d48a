// The four escapes of a tab-separated cell.
#include "watch/tab_separated.h"

#include <cstdint>

namespace velthorn::watch {

const char* TabSeparatedEscape(char byte) {
  switch (byte) {
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\\': return "\\\\";
    default: return nullptr;
  }
}

void AppendTabSeparatedCell(std::string& out, std::string_view utf8Cell) {
  for (const char byte : utf8Cell) {
    if (const char* escape = TabSeparatedEscape(byte)) {
      out += escape;
    } else {
      out += byte;
    }
  }
}

void AppendTabSeparatedUnits(std::string& out, std::u16string_view units) {
  // The UTF-8 goes through a small buffer and reaches `out` in appends of what was written,
  // so nothing is filled first: a unit takes at most three bytes (a pair four, an escape two).
  constexpr std::size_t kBufferBytes = 512;
  char buffer[kBufferBytes + 4];
  char* to = buffer;
  for (std::size_t at = 0; at < units.size(); ++at) {
    if (to - buffer >= static_cast<std::ptrdiff_t>(kBufferBytes)) {
      out.append(buffer, static_cast<std::size_t>(to - buffer));
      to = buffer;
    }
    std::uint32_t code = units[at];
    if (code < 0x80) {
      const char byte = static_cast<char>(code);
      if (const char* escape = TabSeparatedEscape(byte)) {
        *to++ = escape[0];
        *to++ = escape[1];
      } else {
        *to++ = byte;
      }
      continue;
    }
    if (code < 0x800) {
      *to++ = static_cast<char>(0xC0 | code >> 6);
      *to++ = static_cast<char>(0x80 | (code & 0x3F));
      continue;
    }
    if (code >= 0xD800 && code <= 0xDFFF) {
      const bool pair = code <= 0xDBFF && at + 1 < units.size() && units[at + 1] >= 0xDC00 && units[at + 1] <= 0xDFFF;
      if (pair) {
        code = 0x10000 + ((code - 0xD800) << 10) + (units[++at] - 0xDC00u);
        *to++ = static_cast<char>(0xF0 | code >> 18);
        *to++ = static_cast<char>(0x80 | (code >> 12 & 0x3F));
        *to++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *to++ = static_cast<char>(0x80 | (code & 0x3F));
        continue;
      }
      code = 0xFFFD;
    }
    *to++ = static_cast<char>(0xE0 | code >> 12);
    *to++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
    *to++ = static_cast<char>(0x80 | (code & 0x3F));
  }
  out.append(buffer, static_cast<std::size_t>(to - buffer));
}

}  // namespace velthorn::watch
