// The "Replace" of "VBScript.RegExp": the subject with its matches replaced, the
// replacement understanding $1..$99, $&, $`, $' and $$.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/regexp_matcher.h"

namespace engine {

// Every match of `results` replaced in its subject (the run decides whether that is all
// matches or the first); null when the result would be longer than maxUnits, which is
// known before any of it is built.
std::optional<std::u16string> ReplaceMatches(const MatchResults& results, std::u16string_view replacement,
                                             std::size_t maxUnits);

}  // namespace engine
