// Pairwise canonical composition of a base character with the marks that follow it, by ICU
// (opened when a text first has a unit that may be a mark).
#include "winapi/codepage/composite_check.h"

#include <unicode/utf16.h>

#include "winapi/codepage/icu_library.h"

namespace standin {
namespace {

void AppendCodePoint(std::u16string& out, UChar32 codePoint) {
  if (U_IS_BMP(codePoint)) {
    out.push_back(static_cast<char16_t>(codePoint));
  } else {
    out.push_back(static_cast<char16_t>(U16_LEAD(codePoint)));
    out.push_back(static_cast<char16_t>(U16_TRAIL(codePoint)));
  }
}

// No character below U+0300 is a combining mark.
constexpr char16_t kFirstCombiningMark = 0x0300;

}  // namespace

bool HasCombiningMarks(std::u16string_view units) {
  const auto length = static_cast<int32_t>(units.size());
  for (int32_t index = 0; index < length;) {
    if (units[static_cast<std::size_t>(index)] < kFirstCombiningMark) {
      ++index;
      continue;
    }
    UChar32 codePoint;
    U16_NEXT(units.data(), index, length, codePoint);
    if (Icu().getCombiningClass(codePoint) != 0) return true;
  }
  return false;
}

std::u16string ComposeCombiningSequences(std::u16string_view units, bool discardMarks) {
  const IcuFunctions& icu = Icu();
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* composition = icu.getNFCInstance(&status);
  if (U_FAILURE(status)) return std::u16string(units);

  std::u16string out;
  out.reserve(units.size());
  // The base that the next mark may join: only while it is the last thing written.
  UChar32 base = U_SENTINEL;
  std::size_t baseStart = 0;
  const auto length = static_cast<int32_t>(units.size());
  int32_t index = 0;
  while (index < length) {
    UChar32 codePoint;
    U16_NEXT(units.data(), index, length, codePoint);
    if (icu.getCombiningClass(codePoint) == 0) {
      base = codePoint;
      baseStart = out.size();
      AppendCodePoint(out, codePoint);
      continue;
    }
    const UChar32 composed = base == U_SENTINEL ? -1 : icu.composePair(composition, base, codePoint);
    if (composed >= 0) {
      out.resize(baseStart);
      base = composed;
      AppendCodePoint(out, composed);
      continue;
    }
    base = U_SENTINEL;
    if (!discardMarks) AppendCodePoint(out, codePoint);
  }
  return out;
}

}  // namespace standin
