// WideCharToMultiByte stand-in: argument rules of the Windows function over the ICU core.
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "winapi/codepage/code_page_functions.h"
#include "winapi/codepage/code_page_selection.h"
#include "winapi/codepage/composite_check.h"

namespace standin {
namespace {

bool FlagsAllowed(CodePageCharset charset, DWORD flags) {
  const DWORD allowed = charset == CodePageCharset::kUtf8
                            ? WC_ERR_INVALID_CHARS
                            : WC_COMPOSITECHECK | WC_SEPCHARS | WC_DISCARDNS | WC_NO_BEST_FIT_CHARS;
  if ((flags & ~allowed) != 0) return false;
  // How to treat marks that do not compose is only asked together with the composite check.
  const bool asksMarkTreatment = (flags & (WC_SEPCHARS | WC_DISCARDNS)) != 0;
  return !asksMarkTreatment || (flags & WC_COMPOSITECHECK) != 0;
}

// The system takes the first character of the caller's default string: one byte, or two
// when the first is a lead byte followed by a second.
std::string_view FirstCharacter(LPCSTR text) {
  if (text == nullptr || text[0] == '\0') return {};
  const bool leadByte = static_cast<unsigned char>(text[0]) >= 0x80 && text[1] != '\0';
  return std::string_view(text, leadByte ? 2 : 1);
}

std::u16string_view SourceUnits(LPCWSTR wide, int wideLength) {
  if (wideLength != -1) return std::u16string_view(wide, static_cast<std::size_t>(wideLength));
  return std::u16string_view(wide);
}

}  // namespace

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR multiByte,
                        int multiByteSize, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  const std::optional<CodePageCharset> charset = CharsetOfCodePage(codePage);
  if (!charset || !FlagsAllowed(*charset, flags)) return 0;
  if (*charset == CodePageCharset::kUtf8 && (defaultChar != nullptr || usedDefaultChar != nullptr)) return 0;
  if (wide == nullptr || wideLength == 0 || wideLength < -1) return 0;
  if (multiByteSize < 0 || (multiByteSize > 0 && multiByte == nullptr)) return 0;

  std::u16string composed;
  std::u16string_view units = SourceUnits(wide, wideLength);
  if ((flags & WC_COMPOSITECHECK) != 0 && HasCombiningMarks(units)) {
    composed = ComposeCombiningSequences(units, (flags & WC_DISCARDNS) != 0);
    units = composed;
  }
  bool usedDefault = false;
  EncodeOptions options;
  options.onInvalid = (flags & WC_ERR_INVALID_CHARS) != 0 ? OnInvalid::kFail : OnInvalid::kSubstitute;
  options.defaultCharacter = FirstCharacter(defaultChar);
  options.usedDefaultCharacter = usedDefaultChar != nullptr ? &usedDefault : nullptr;
  std::string bytes;
  if (!EncodeUnits(*charset, units, options, bytes)) return 0;
  if (wideLength == -1) bytes.push_back('\0');
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return 0;

  const int needed = static_cast<int>(bytes.size());
  if (multiByteSize != 0) {
    if (needed > multiByteSize) return 0;
    std::memcpy(multiByte, bytes.data(), bytes.size());
  }
  if (usedDefaultChar != nullptr) *usedDefaultChar = usedDefault ? TRUE : FALSE;
  return needed;
}

}  // namespace standin
