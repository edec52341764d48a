// Conversions over ICU's windows-936 converter.
#include "app/platform/interim_utf8.h"

#include <unicode/ucnv.h>

namespace velthorn {
namespace {
std::string Convert(const char* to, const char* from, std::string_view bytes) {
  if (bytes.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  const auto length = static_cast<int32_t>(bytes.size());
  const int32_t needed = ucnv_convert(to, from, nullptr, 0, bytes.data(), length, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
  std::string out(static_cast<std::size_t>(needed), '\0');
  status = U_ZERO_ERROR;
  ucnv_convert(to, from, out.data(), needed, bytes.data(), length, &status);
  return U_FAILURE(status) ? std::string() : out;
}
}  // namespace
std::string TextToUtf8(const Text& text) { return Convert("UTF-8", "windows-936", text); }
Text TextFromUtf8(std::string_view utf8) { return Convert("windows-936", "UTF-8", utf8); }
}  // namespace velthorn
