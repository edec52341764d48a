// Automation strings to and from the system's texts with kernel32: the texts are code page
// 936 whatever the machine's own ANSI code page is.
#include "winapi/com/ansi_string.h"

#include <windows.h>

namespace com {

namespace {
constexpr UINT kTextCodePage = 936;
}

std::u16string StringFromAnsi(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(kTextCodePage, 0, text.data(), length, nullptr, 0);
  if (units <= 0) return {};
  std::u16string wide(static_cast<std::size_t>(units), u'\0');
  MultiByteToWideChar(kTextCodePage, 0, text.data(), length, reinterpret_cast<wchar_t*>(wide.data()), units);
  return wide;
}

std::string AnsiFromString(std::u16string_view units) {
  if (units.empty()) return {};
  const auto* wide = reinterpret_cast<const wchar_t*>(units.data());
  const int length = static_cast<int>(units.size());
  const int bytes = WideCharToMultiByte(kTextCodePage, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string text(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(kTextCodePage, 0, wide, length, text.data(), bytes, nullptr, nullptr);
  return text;
}

}  // namespace com
