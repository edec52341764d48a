// UTF-8 and UTF-16 to code page 936 over the shared code page core.
#include "winapi/profile/to_code_page_936.h"

#include "engine/utf_conversion.h"
#include "winapi/codepage/code_page_936.h"

namespace profile {

std::string Utf8ToCodePage936(std::string_view utf8) { return standin::EncodeCodePage936(engine::UnitsFromUtf8(utf8)); }

std::string Utf16ToCodePage936(std::u16string_view units) { return standin::EncodeCodePage936(units); }

}  // namespace profile
