// UTF-8 conversions through UTF-16: the code page core on POSIX, kernel32 on Windows.
#include "text/utf8.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "winapi/codepage/icu_conversion.h"
#endif

namespace velthorn {
namespace {

#ifdef _WIN32
using Charset = UINT;
constexpr Charset kCodePage936 = 936;
constexpr Charset kUtf8 = CP_UTF8;

std::u16string Decode(Charset codePage, std::string_view bytes) {
  if (bytes.empty() || bytes.size() > 0x7fffffff) return {};
  const int length = static_cast<int>(bytes.size());
  const int needed = ::MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  std::u16string units(static_cast<std::size_t>(needed), u'\0');
  ::MultiByteToWideChar(codePage, 0, bytes.data(), length, reinterpret_cast<LPWSTR>(units.data()), needed);
  return units;
}

std::string Encode(Charset codePage, std::u16string_view units) {
  if (units.empty() || units.size() > 0x7fffffff) return {};
  const auto* wide = reinterpret_cast<LPCWSTR>(units.data());
  const int length = static_cast<int>(units.size());
  const int needed = ::WideCharToMultiByte(codePage, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string bytes(static_cast<std::size_t>(needed), '\0');
  ::WideCharToMultiByte(codePage, 0, wide, length, bytes.data(), needed, nullptr, nullptr);
  return bytes;
}
#else
using Charset = standin::CodePageCharset;
constexpr Charset kCodePage936 = Charset::kGbk936;
constexpr Charset kUtf8 = Charset::kUtf8;

std::u16string Decode(Charset charset, std::string_view bytes) {
  std::u16string units;
  standin::DecodeBytes(charset, bytes, standin::OnInvalid::kSubstitute, units);
  return units;
}

std::string Encode(Charset charset, std::u16string_view units) {
  std::string bytes;
  standin::EncodeUnits(charset, units, standin::EncodeOptions{}, bytes);
  return bytes;
}
#endif

}  // namespace

Text TextFromUtf8(std::string_view utf8) { return Encode(kCodePage936, Decode(kUtf8, utf8)); }

std::string TextToUtf8(const Text& text) { return Encode(kUtf8, Decode(kCodePage936, text)); }

std::string UnitsToUtf8(std::u16string_view units) { return Encode(kUtf8, units); }

std::u16string UnitsFromUtf8(std::string_view utf8) { return Decode(kUtf8, utf8); }

}  // namespace velthorn
