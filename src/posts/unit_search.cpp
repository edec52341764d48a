// Every pattern goes through the engine's own translation of the dialect, so a layout's
// pattern means here what it means to match and to the window.
#include "posts/unit_search.h"

#include "engine/regexp_matcher.h"
#include "engine/utf_conversion.h"
#include "text/utf8.h"

namespace velthorn::posts {

std::shared_ptr<const engine::UnitString> SearchText(std::u16string units) {
  return std::make_shared<const engine::UnitString>(std::move(units));
}

std::shared_ptr<const engine::MatchResults> Search(std::string_view pattern,
                                                   const std::shared_ptr<const engine::UnitString>& subject, bool all,
                                                   std::string& failure, const engine::SearchChoice& search) {
  engine::MatchOptions options;
  options.IgnoreCase = true;
  options.Global = all;
  options.Search = search;
  std::u16string why;
  std::shared_ptr<const engine::MatchResults> results =
      engine::FindMatches(engine::UnitsFromUtf8(pattern), options, subject, why);
  if (!results) failure = engine::Utf8FromUnits(why);
  return results;
}

std::u16string_view FirstGroupWithText(const engine::MatchResults& results, std::size_t match) {
  for (int group = 1; group <= results.GroupCount(); ++group) {
    const std::u16string_view text = results.Text(match, group);
    if (!text.empty()) return text;
  }
  return {};
}

}  // namespace velthorn::posts
