// The named references come from a table generated at build time from the standard list
// (html_entity_table.py), looked up by binary search.
#include "text/html_entities.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "engine/utf_conversion.h"

namespace velthorn {

namespace {

struct HtmlEntityRow {
  std::string_view Name;   // without the semicolon
  std::string_view Value;  // UTF-8
  bool Legacy;             // also recognised without the semicolon
};

#include "html_entity_table.inc"

constexpr std::size_t kLongestName = 32;
constexpr char32_t kReplacement = 0xFFFD;

const HtmlEntityRow* FindName(std::string_view name) {
  const auto found = std::lower_bound(std::begin(kHtmlEntityRows), std::end(kHtmlEntityRows), name,
                                      [](const HtmlEntityRow& row, std::string_view key) { return row.Name < key; });
  return found != std::end(kHtmlEntityRows) && found->Name == name ? found : nullptr;
}

bool IsAlphanumeric(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The numeric reference at `text` ("&#..."): its length, 0 when there is none.
std::size_t NumericReference(std::string_view text, std::string& out) {
  std::size_t at = 2;
  const bool hex = at < text.size() && (text[at] == 'x' || text[at] == 'X');
  if (hex) ++at;
  const std::size_t digits = at;
  std::uint32_t code = 0;
  for (int digit; at < text.size() && (digit = DigitValue(text[at], hex)) >= 0; ++at) {
    code = std::min<std::uint32_t>(code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit), 0x110000);
  }
  if (at == digits) return 0;
  if (at < text.size() && text[at] == ';') ++at;
  // A surrogate or a number beyond the last plane becomes U+FFFD in the conversion.
  if (code == 0) {
    code = kReplacement;
  } else if (code >= 0x80 && code <= 0x9F && kWindows1252Controls[code - 0x80] != 0) {
    code = kWindows1252Controls[code - 0x80];
  }
  engine::AppendCodePointUtf8(out, code);
  return at;
}

// The named reference at `text` ("&name;"): its length, 0 when there is none.
std::size_t NamedReference(std::string_view text, std::string& out) {
  std::size_t end = 1;
  while (end < text.size() && end <= kLongestName && IsAlphanumeric(text[end])) ++end;
  const std::string_view name = text.substr(1, end - 1);
  if (name.empty()) return 0;
  if (end < text.size() && text[end] == ';') {
    if (const HtmlEntityRow* row = FindName(name)) {
      out += row->Value;
      return end + 1;
    }
  }
  // Without its semicolon only a legacy name counts, the longest one the text starts with.
  for (std::size_t length = name.size(); length >= 2; --length) {
    const HtmlEntityRow* row = FindName(name.substr(0, length));
    if (row != nullptr && row->Legacy) {
      out += row->Value;
      return length + 1;
    }
  }
  return 0;
}

}  // namespace

std::string DecodeHtmlEntities(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    const std::size_t amp = utf8.find('&', at);
    out.append(utf8, at, (amp == std::string_view::npos ? utf8.size() : amp) - at);
    if (amp == std::string_view::npos) break;
    const std::string_view rest = utf8.substr(amp);
    const std::size_t taken = rest.size() > 1 && rest[1] == '#' ? NumericReference(rest, out) : NamedReference(rest, out);
    if (taken == 0) out += '&';
    at = amp + std::max<std::size_t>(taken, 1);
  }
  return out;
}

}  // namespace velthorn
