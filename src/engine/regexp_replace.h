// The "Replace" of "VBScript.RegExp": the subject with its matches replaced, the
// replacement understanding $1..$99, $&, $`, $' and $$.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/regexp_matcher.h"

namespace engine {

// A replaced text may grow far beyond its subject (every empty match of a long subject
// replaced by a long text); beyond the length of the longest page the tool reads, the
// replacement fails before building it.
inline constexpr std::size_t kMaxReplacedUnits = std::size_t{1} << 28;

// Every match of `results` replaced in its subject (the run decides whether that is all
// matches or the first); null when the result would be longer than maxUnits, which is
// known before any of it is built.
std::optional<std::u16string> ReplaceMatches(const MatchResults& results, std::u16string_view replacement,
                                             std::size_t maxUnits);

// The same within kMaxReplacedUnits; null with `failure` saying so beyond it.
std::optional<std::u16string> ReplaceMatches(const MatchResults& results, std::u16string_view replacement,
                                             std::u16string& failure);

}  // namespace engine
