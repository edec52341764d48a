// UTF-8 conversions through UTF-16: the UTF-8 half by the engine's UTF conversion; code page
// 936 by the code page core on POSIX, kernel32 on Windows.
#include "text/utf8.h"

#include "engine/utf_conversion.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "winapi/codepage/code_page_936.h"
#endif

namespace velthorn {
namespace {

#ifdef _WIN32
// Turns texts from code page 936 to UTF-8 and back by way of UTF-16 units. TextFromUtf8 decodes
// with the engine and encodes with the helper here; TextToUtf8 goes the other way. On Windows each
// helper asks for the needed size, allocates it and converts, and gives an empty result for empty
// input, for more than 0x7fffffff bytes or units, or when the size call fails.
std::u16string DecodeCodePage936(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > 0x7fffffff) return {};
  const int length = static_cast<int>(bytes.size());
  const int needed = ::MultiByteToWideChar(936, 0, bytes.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  std::u16string units(static_cast<std::size_t>(needed), u'\0');
  ::MultiByteToWideChar(936, 0, bytes.data(), length, reinterpret_cast<LPWSTR>(units.data()), needed);
  return units;
}

std::string EncodeCodePage936(std::u16string_view units) {
  if (units.empty() || units.size() > 0x7fffffff) return {};
  const auto* wide = reinterpret_cast<LPCWSTR>(units.data());
  // The length is passed explicitly, so a zero unit inside the text does not end it and no
  // terminator is written.
  const int length = static_cast<int>(units.size());
  const int needed = ::WideCharToMultiByte(936, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string bytes(static_cast<std::size_t>(needed), '\0');
  ::WideCharToMultiByte(936, 0, wide, length, bytes.data(), needed, nullptr, nullptr);
  return bytes;
}
#else
using standin::DecodeCodePage936;
using standin::EncodeCodePage936;
#endif

}  // namespace

Text TextFromUtf8(std::string_view utf8) { return EncodeCodePage936(engine::UnitsFromUtf8(utf8)); }

std::string TextToUtf8(const Text& text) { return engine::Utf8FromUnits(DecodeCodePage936(text)); }


}  // namespace velthorn
