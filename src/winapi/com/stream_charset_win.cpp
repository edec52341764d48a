// Charset names and decoders of our stream class on Windows: the label table, then the
// numbered names (windows-1251, cp866, iso-8859-5 ...) and a few common others, decoded with
// the system's MultiByteToWideChar; UTF-16 needs no converter.
#include "winapi/com/stream_charset.h"

#include <windows.h>

#include <charconv>

#include "winapi/com/charset_labels.h"
#include "winapi/system/code_page_win.h"

namespace com {

namespace {

constexpr unsigned kUtf16LittleEndian = 1200;
constexpr unsigned kUtf16BigEndian = 1201;
constexpr unsigned kIso8859Base = 28590;  // iso-8859-N is code page 28590 + N

struct NamedCodePage {
  const char* Name;
  unsigned CodePage;
};

// Names outside the label table that pages commonly declare.
constexpr NamedCodePage kOtherNames[] = {
    {"gb18030", 54936}, {"koi8-r", 20866},  {"koi8-u", 21866},    {"euc-jp", 20932},
    {"iso-2022-jp", 50220}, {"macintosh", 10000}, {"x-mac-cyrillic", 10007}, {"ibm866", 866},
};

// The number after a prefix ("windows-1251" gives 1251), or 0.
unsigned NumberAfter(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || name.size() == prefix.size()) return 0;
  unsigned number = 0;
  const char* end = name.data() + name.size();
  const auto [stop, error] = std::from_chars(name.data() + prefix.size(), end, number);
  return error == std::errc() && stop == end ? number : 0;
}

unsigned CodePageOfName(std::string_view name) {
  if (const CharsetLabelGroup* group = FindCharsetLabelGroup(name)) return group->CodePage;
  for (const NamedCodePage& other : kOtherNames) {
    if (name == other.Name) return other.CodePage;
  }
  for (std::string_view prefix : {"windows-", "cp", "ibm", "x-cp"}) {
    if (unsigned number = NumberAfter(name, prefix)) return number;
  }
  for (std::string_view prefix : {"iso-8859-", "iso8859-", "iso_8859-"}) {
    const unsigned part = NumberAfter(name, prefix);
    if (part >= 2 && part <= 16) return kIso8859Base + part;
  }
  return 0;
}

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string text;
  text.reserve(bytes.size() / 2 + 1);
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    text.push_back(static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first));
  }
  if (bytes.size() % 2 != 0) text.push_back(u'\uFFFD');  // a lone last byte is no character
  return text;
}

}  // namespace

std::string ResolveCharset(std::u16string_view label) {
  const std::string name = NormalizeCharsetLabel(label);
  if (name.empty()) return {};
  const unsigned codePage = CodePageOfName(name);
  if (codePage == 0) return {};
  if (codePage != kUtf16LittleEndian && codePage != kUtf16BigEndian && !IsValidCodePage(codePage)) return {};
  return std::to_string(codePage);
}

std::u16string Decode(const std::string& decoder, std::string_view bytes) {
  unsigned codePage = 0;
  const auto [stop, error] = std::from_chars(decoder.data(), decoder.data() + decoder.size(), codePage);
  if (error != std::errc() || codePage == 0 || bytes.empty()) return {};
  std::u16string text;
  if (codePage == kUtf16LittleEndian || codePage == kUtf16BigEndian) {
    text = DecodeUtf16(bytes, codePage == kUtf16BigEndian);
  } else {
    const std::wstring wide = velthorn::WideFromCodePage(codePage, bytes);
    text.assign(wide.begin(), wide.end());
  }
  if (!text.empty() && text.front() == u'\uFEFF') text.erase(0, 1);  // a byte-order mark is not text
  return text;
}

}  // namespace com
