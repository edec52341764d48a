// On POSIX the code page 936 tables do the work, in one pass each way; the result is written
// once, never filled with zeros first.
#include "winapi/com/ansi_string.h"

#include "winapi/codepage/code_page_936_table.h"

namespace com {

namespace {
constexpr std::size_t kShortText = 1024;
}  // namespace

std::u16string StringFromAnsi(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());  // a byte gives at most one unit
  standin::AppendDecodedCodePage936(text, standin::OnInvalid::kSubstitute, units);
  return units;
}

std::string AnsiFromString(std::u16string_view units) {
  std::string text;
  // A short text arrives in one append of its exact length; a long one gets room for two
  // bytes a unit, which costs nothing where it is not written.
  if (units.size() > kShortText) text.reserve(2 * units.size());
  standin::AppendEncodedCodePage936(units, standin::EncodeOptions{}, text);
  return text;
}

}  // namespace com
