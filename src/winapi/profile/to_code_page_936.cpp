// UTF-8 and UTF-16 to code page 936 over the shared code page core.
#include "winapi/profile/to_code_page_936.h"

#include "winapi/codepage/code_page_936.h"
#include "winapi/codepage/icu_conversion.h"

namespace profile {

std::string Utf8ToCodePage936(std::string_view utf8) {
  std::u16string units;
  if (!standin::DecodeBytes(standin::CodePageCharset::kUtf8, utf8, standin::OnInvalid::kSubstitute, units)) return {};
  return standin::EncodeCodePage936(units);
}

std::string Utf16ToCodePage936(std::u16string_view units) { return standin::EncodeCodePage936(units); }

bool IsWellFormedUtf8(std::string_view bytes) {
  std::u16string units;
  return standin::DecodeBytes(standin::CodePageCharset::kUtf8, bytes, standin::OnInvalid::kFail, units);
}

}  // namespace profile
