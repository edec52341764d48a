// The escapes of a tab-separated cell: the four that keep a post on one line, and those of
// safe_text.h for the other control characters.
#include "posts/tab_separated.h"

#include <algorithm>
#include <cstdint>

#include "engine/utf_conversion.h"
#include "posts/safe_text.h"
#include "text/utf8.h"
#include "winapi/com/ansi_string.h"

namespace velthorn::posts {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// "\u0080" to "\u009f" into `to`; gives the end.
char* WriteC1Escape(char* to, unsigned code) {
  for (const char character : {'\\', 'u', '0', '0'}) *to++ = character;
  *to++ = kHexDigits[code >> 4];
  *to++ = kHexDigits[code & 0xF];
  return to;
}

}  // namespace

const char* TabSeparatedEscape(char byte) {
  switch (byte) {
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\\': return "\\\\";
    default: return ControlEscape(static_cast<unsigned char>(byte));
  }
}

void AppendTabSeparatedCell(std::string& out, std::string_view utf8Cell) {
  for (std::size_t at = 0; at < utf8Cell.size(); ++at) {
    const char byte = utf8Cell[at];
    if (const char* escape = TabSeparatedEscape(byte)) {
      out += escape;
    } else if (byte == '\xC2' && at + 1 < utf8Cell.size() && static_cast<unsigned char>(utf8Cell[at + 1]) < 0xA0 &&
               static_cast<unsigned char>(utf8Cell[at + 1]) >= 0x80) {
      char escaped[6];
      out.append(escaped, WriteC1Escape(escaped, static_cast<unsigned char>(utf8Cell[++at])));
    } else {
      out += byte;
    }
  }
}

char* WriteTabSeparatedUnits(char* to, std::u16string_view units) {
  for (std::size_t at = 0; at < units.size();) {
    const std::uint32_t code = units[at];
    if (code >= 0x20 && code < 0x7F && code != '\\') {  // most of a page: stands for itself
      *to++ = static_cast<char>(code);
      ++at;
      continue;
    }
    if (code < 0x80) {
      const char byte = static_cast<char>(code);
      if (const char* escape = TabSeparatedEscape(byte)) {
        while (*escape != '\0') *to++ = *escape++;
      } else {
        *to++ = byte;
      }
      ++at;
      continue;
    }
    if (code < 0xA0) {
      to = WriteC1Escape(to, code);
      ++at;
      continue;
    }
    to = engine::WriteUtf8(to, engine::NextCodePoint(units, at));
  }
  return to;
}

bool AppendTabSeparatedUnitsIf(std::string& out, std::u16string_view units, bool (*keeps)(char16_t unit)) {
  if (keeps != nullptr) {
    for (const char16_t unit : units) {
      if ((unit < 0x20 || unit >= 0x7F || unit == '\\') && !keeps(unit)) return false;
    }
  }
  // The UTF-8 goes through a small buffer and reaches `out` in appends of what was written,
  // so nothing is filled first; a pair of surrogates stays in one piece.
  constexpr std::size_t kPieceUnits = 128;
  char buffer[kPieceUnits * kMostCellBytesPerUnit];
  while (!units.empty()) {
    std::size_t take = std::min(units.size(), kPieceUnits);
    if (take < units.size() && units[take - 1] >= 0xD800 && units[take - 1] <= 0xDBFF) --take;
    out.append(buffer, static_cast<std::size_t>(WriteTabSeparatedUnits(buffer, units.substr(0, take)) - buffer));
    units.remove_prefix(take);
  }
  return true;
}

void AppendTabSeparatedUnits(std::string& out, std::u16string_view units) {
  AppendTabSeparatedUnitsIf(out, units, nullptr);
}

void AppendTabSeparatedUnitsAsText(std::string& out, std::u16string_view units) {
  if (!AppendTabSeparatedUnitsIf(out, units, &com::AnsiKeepsUnit)) {
    AppendTabSeparatedCell(out, TextToUtf8(com::AnsiFromString(units)));
  }
}

}  // namespace velthorn::posts
