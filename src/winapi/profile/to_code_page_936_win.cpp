// UTF-8 and UTF-16 to code page 936 through UTF-16, code page 936 with the system's converters.
#include "winapi/profile/to_code_page_936.h"

#include <windows.h>

#include "engine/utf_conversion.h"
#include "winapi/system/code_page_win.h"

namespace profile {

std::string Utf8ToCodePage936(std::string_view utf8) { return Utf16ToCodePage936(engine::UnitsFromUtf8(utf8)); }

std::string Utf16ToCodePage936(std::u16string_view units) {
  // wchar_t is a UTF-16 unit on Windows.
  return velthorn::CodePageFromWide(936, std::wstring(units.begin(), units.end()));
}

}  // namespace profile
