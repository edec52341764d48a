// UTF-8 to code page 936 over ICU's windows-936 converter.
#include "winapi/profile/utf8_to_code_page_936.h"

#include <unicode/ucnv.h>

namespace profile {

std::string Utf8ToCodePage936(std::string_view utf8) {
  if (utf8.empty()) return {};
  UErrorCode status = U_ZERO_ERROR;
  const auto sourceLength = static_cast<int32_t>(utf8.size());
  const int32_t needed = ucnv_convert("windows-936", "UTF-8", nullptr, 0, utf8.data(), sourceLength, &status);
  // The measuring call has no target buffer, so it ends in U_BUFFER_OVERFLOW_ERROR even when it
  // succeeds; any other failure gives an empty result.
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
  std::string converted(static_cast<std::size_t>(needed), '\0');
  // ICU functions do nothing when status already holds a failure, so the overflow is cleared
  // before the fill.
  status = U_ZERO_ERROR;
  ucnv_convert("windows-936", "UTF-8", converted.data(), needed, utf8.data(), sourceLength, &status);
  if (U_FAILURE(status)) return {};
  return converted;
}

}  // namespace profile
