// Automation strings to and from the system's texts: the texts are code page 936 whatever
// the machine's own ANSI code page is. UTF-16 units are wchar_t on Windows.
#include "winapi/com/ansi_string.h"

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

// ASCII other than zero is the same in both; other characters are left to the conversions.
bool AnsiKeepsUnit(char16_t unit) { return unit != 0 && unit < 0x80; }

bool AnsiKeepsString(std::u16string_view units) {
  for (char16_t unit : units) {
    if (!AnsiKeepsUnit(unit)) return false;
  }
  return true;
}

}  // namespace com
