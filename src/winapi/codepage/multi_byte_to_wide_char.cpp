// MultiByteToWideChar stand-in: argument rules of the Windows function over the ICU core.
#include <climits>
#include <cstring>
#include <string_view>

#include "winapi/codepage/code_page_functions.h"
#include "winapi/codepage/code_page_selection.h"

namespace standin {
namespace {

// Checks the arguments, decodes the whole input into a temporary UTF-16 string and only then
// compares its length with the caller's room, so a call that returns 0 has written nothing to the
// buffer. Flags outside the charset's own set are refused: MB_PRECOMPOSED passes for code page 936
// but not for UTF-8.
bool FlagsAllowed(CodePageCharset charset, DWORD flags) {
  const DWORD allowed = charset == CodePageCharset::kUtf8 ? MB_ERR_INVALID_CHARS
                                                          : MB_PRECOMPOSED | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
  return (flags & ~allowed) == 0;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength, LPWSTR wide,
                        int wideCapacity) {
  const std::optional<CodePageCharset> charset = CharsetOfCodePage(codePage);
  if (!charset || !FlagsAllowed(*charset, flags)) return 0;
  if (multiByte == nullptr || multiByteLength == 0 || multiByteLength < -1) return 0;
  if (wideCapacity < 0 || (wideCapacity > 0 && wide == nullptr)) return 0;

  const bool terminated = multiByteLength == -1;
  const std::string_view bytes(multiByte, terminated ? std::strlen(multiByte) : static_cast<std::size_t>(multiByteLength));
  std::u16string units;
  const OnInvalid onInvalid = (flags & MB_ERR_INVALID_CHARS) != 0 ? OnInvalid::kFail : OnInvalid::kSubstitute;
  if (!DecodeBytes(*charset, bytes, onInvalid, units)) return 0;
  // The terminator is converted apart, so that a lead byte just before it stays truncated.
  if (terminated) units.push_back(u'\0');
  // The count is returned as an int, so a longer result has to fail before the cast below.
  if (units.size() > static_cast<std::size_t>(INT_MAX)) return 0;

  const int needed = static_cast<int>(units.size());
  // Capacity 0 only asks for the size: "ab" gives 3 with length -1, the terminator included, and 2
  // with length 2.
  if (wideCapacity == 0) return needed;
  if (needed > wideCapacity) return 0;
  std::memcpy(wide, units.data(), units.size() * sizeof(char16_t));
  return needed;
}

}  // namespace standin
