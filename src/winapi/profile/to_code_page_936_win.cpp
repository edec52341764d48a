// UTF-8 and UTF-16 to code page 936 through UTF-16 with the system's converters.
#include "winapi/profile/to_code_page_936.h"

#include <windows.h>

#include "winapi/system/code_page_win.h"

namespace profile {

std::string Utf8ToCodePage936(std::string_view utf8) {
  return velthorn::CodePageFromWide(936, velthorn::WideFromCodePage(CP_UTF8, utf8));
}

std::string Utf16ToCodePage936(std::u16string_view units) {
  // wchar_t is a UTF-16 unit on Windows.
  return velthorn::CodePageFromWide(936, std::wstring(units.begin(), units.end()));
}

bool IsWellFormedUtf8(std::string_view bytes) {
  if (bytes.empty()) return true;
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

}  // namespace profile
