// Automation strings to and from the system's texts: the texts are code page 936 whatever
// the machine's own ANSI code page is. UTF-16 units are wchar_t on Windows.
#include "winapi/com/ansi_string.h"

#include <windows.h>

#include <cstdint>

#include "winapi/system/code_page_win.h"

namespace com {

namespace {
constexpr unsigned kTextCodePage = 936;
}

std::u16string StringFromAnsi(std::string_view text) {
  const std::wstring wide = velthorn::WideFromCodePage(kTextCodePage, text);
  return std::u16string(wide.begin(), wide.end());
}

std::shared_ptr<const engine::UnitString> SharedStringFromAnsi(std::string_view text) {
  return std::make_shared<const engine::UnitString>(StringFromAnsi(text));
}

std::ptrdiff_t DecodeAnsiInto(std::string_view text, char16_t* units) {
  return velthorn::WideFromCodePageInto(kTextCodePage, text, reinterpret_cast<wchar_t*>(units), text.size());
}

std::string AnsiFromString(std::u16string_view units) {
  return velthorn::CodePageFromWide(kTextCodePage,
                                    std::wstring_view(reinterpret_cast<const wchar_t*>(units.data()), units.size()));
}

namespace {

// The units of the plane above ASCII that the system's code page 936 keeps: encoded as two
// bytes that decode to the unit itself (a lead byte always takes the byte after it, so such a
// pair decodes alike in any context). Found once, from the system's own conversions: the
// whole plane encoded in one call, and its bytes decoded again in another, each character
// (one or two bytes) giving one unit.
class KeptUnits {
 public:
  static const KeptUnits& Get() {
    static const KeptUnits kept;
    return kept;
  }
  bool Keeps(char16_t unit) const { return (bits_[unit / 64] >> (unit % 64) & 1) != 0; }

 private:
  KeptUnits() {
    std::wstring plane;
    for (char32_t unit = 0x80; unit <= 0xFFFF; ++unit) {
      if (unit < 0xD800 || unit > 0xDFFF) plane += static_cast<wchar_t>(unit);
    }
    const std::string bytes = velthorn::CodePageFromWide(kTextCodePage, plane);
    const std::wstring decoded = velthorn::WideFromCodePage(kTextCodePage, bytes);
    std::size_t at = 0;
    std::size_t character = 0;
    for (const wchar_t unit : plane) {
      if (at >= bytes.size() || character >= decoded.size()) return;  // not as expected: keeps none
      const bool pair = IsDBCSLeadByteEx(kTextCodePage, static_cast<BYTE>(bytes[at])) && at + 1 < bytes.size();
      if (pair && decoded[character] == unit) bits_[unit / 64] |= std::uint64_t{1} << (unit % 64);
      at += pair ? 2 : 1;
      ++character;
    }
  }

  std::uint64_t bits_[0x10000 / 64] = {};
};

}  // namespace

// ASCII other than zero is the same in both; above it, what the system's conversions keep.
bool AnsiKeepsUnit(char16_t unit) {
  if (unit < 0x80) return unit != 0;
  return KeptUnits::Get().Keeps(unit);
}

bool AnsiKeepsString(std::u16string_view units) {
  for (char16_t unit : units) {
    if (!AnsiKeepsUnit(unit)) return false;
  }
  return true;
}

}  // namespace com
