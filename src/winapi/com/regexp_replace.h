// The "Replace" of "VBScript.RegExp": the subject with its matches replaced, the
// replacement understanding $1..$99, $&, $`, $' and $$.
#pragma once

#include <string>
#include <string_view>

#include "winapi/com/regexp_matcher.h"

namespace com {

// Every match of `results` replaced in its subject (the run decides whether that is all
// matches or the first).
std::u16string ReplaceMatches(const MatchResults& results, std::u16string_view replacement);

}  // namespace com
