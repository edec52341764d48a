// UTF-8 to code page 936 through UTF-16 with the system's converters.
#include "winapi/profile/utf8_to_code_page_936.h"

#include <windows.h>

#include "winapi/system/code_page_win.h"

namespace profile {

std::string Utf8ToCodePage936(std::string_view utf8) {
  return velthorn::CodePageFromWide(936, velthorn::WideFromCodePage(CP_UTF8, utf8));
}

bool IsWellFormedUtf8(std::string_view bytes) {
  if (bytes.empty()) return true;
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

}  // namespace profile
