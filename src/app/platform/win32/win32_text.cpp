// Code page 936 conversions for the window layer over kernel32 (always 936, whatever the
// machine's own ANSI code page is).
#include "app/platform/win32/win32_text.h"

#include <windows.h>

namespace velthorn {

namespace {
constexpr UINT kTextCodePage = 936;
}

std::wstring WideFromText(const Text& text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(kTextCodePage, 0, text.data(), length, nullptr, 0);
  if (units <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(kTextCodePage, 0, text.data(), length, wide.data(), units);
  return wide;
}

Text TextFromWide(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  const int bytes = WideCharToMultiByte(kTextCodePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  Text text(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(kTextCodePage, 0, wide.data(), length, text.data(), bytes, nullptr, nullptr);
  return text;
}

}  // namespace velthorn
