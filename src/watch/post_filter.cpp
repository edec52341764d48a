// Each cell is searched on its own, so that a pattern never matches across two cells.
#include "watch/post_filter.h"

#include <algorithm>

#include "regex/regex_object.h"
#include "text/utf8.h"

namespace velthorn::watch {

std::string FilterPatternProblem(const Text& pattern) {
  RegexObject trial;
  if (trial.Create(pattern, Text())) return {};
  const Text reason = trial.FailureReason();
  return reason.empty() ? "the pattern does not run" : "the pattern does not run: " + TextToUtf8(reason);
}

bool PassesFilter(const PostFilter& filter, const std::array<std::string, 4>& cells) {
  if (!filter.Authors.empty() &&
      std::find(filter.Authors.begin(), filter.Authors.end(), cells[kAuthorColumn]) == filter.Authors.end()) {
    return false;
  }
  if (!filter.Pattern) return true;
  RegexObject search;
  return std::any_of(cells.begin(), cells.end(), [&](const std::string& cell) {
    return search.Create(*filter.Pattern, TextFromUtf8(cell), /*CaseSensitive=*/false, /*MultilineMode=*/true,
                         /*FindAll=*/false) &&
           search.MatchCount() > 0;
  });
}

}  // namespace velthorn::watch
