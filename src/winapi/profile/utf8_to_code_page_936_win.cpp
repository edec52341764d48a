// UTF-8 to code page 936 through UTF-16 with the system's converters.
#include "winapi/profile/utf8_to_code_page_936.h"

#include <windows.h>

namespace profile {

std::string Utf8ToCodePage936(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int sourceLength = static_cast<int>(utf8.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), sourceLength, nullptr, 0);
  if (units <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), sourceLength, wide.data(), units);
  const int bytes = WideCharToMultiByte(936, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string converted(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(936, 0, wide.data(), units, converted.data(), bytes, nullptr, nullptr);
  return converted;
}

}  // namespace profile
