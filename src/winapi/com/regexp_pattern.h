// Translation of a pattern in the dialect of "VBScript.RegExp" (the ECMAScript 3 engine it
// shares with JScript) into a PCRE2 pattern that matches exactly the same texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace com {

struct TranslatedPattern {
  std::u16string Pcre2Pattern;
  int GroupCount = 0;  // capture groups, numbered in the order of their opening parentheses
};

// Null when the pattern is not valid in the dialect (unbalanced parentheses, a quantifier
// with nothing to repeat, a reversed range, a construct the dialect does not have, ...).
// The translated pattern must be compiled with PCRE2_UTF and PCRE2_MATCH_UNSET_BACKREF and
// without PCRE2_UCP, so that \d \s \w \b keep their ASCII meaning.
std::optional<TranslatedPattern> TranslatePattern(std::u16string_view pattern, bool multiline);

}  // namespace com
