// Patterns of the engine's dialect (written in UTF-8) run straight over a page's UTF-16 text,
// as the layouts of the command line read pages: letter case ignored, "^" and "$" at the
// text's ends, every character of the page as it is (none lost to code page 936).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/regexp_match_results.h"
#include "engine/regexp_matcher.h"
#include "engine/unit_string.h"

namespace velthorn::posts {

// The text a search runs over.
std::shared_ptr<const engine::UnitString> SearchText(std::u16string units);

// Every match (`all`) or the first of `pattern` in `subject`, by the engines `search` names;
// null when the pattern does not run, `failure` (UTF-8) saying why.
std::shared_ptr<const engine::MatchResults> Search(std::string_view pattern,
                                                   const std::shared_ptr<const engine::UnitString>& subject, bool all,
                                                   std::string& failure, const engine::SearchChoice& search = {});

// The stretch of the first group of match `match` that took part and is not empty; an empty
// view (at the match's end) when none did.
std::u16string_view FirstGroupWithText(const engine::MatchResults& results, std::size_t match);

}  // namespace velthorn::posts
