// The code page 936 core over the shared ICU conversion pass.
#include "winapi/codepage/code_page_936.h"

#include "winapi/codepage/icu_conversion.h"

namespace standin {

std::u16string DecodeCodePage936(std::string_view bytes) {
  std::u16string units;
  DecodeBytes(CodePageCharset::kGbk936, bytes, OnInvalid::kSubstitute, units);
  return units;
}

std::string EncodeCodePage936(std::u16string_view units) {
  std::string bytes;
  EncodeUnits(CodePageCharset::kGbk936, units, EncodeOptions{}, bytes);
  return bytes;
}

}  // namespace standin
