// Numbers are read from a pager's digits only: a page number never comes from arithmetic on
// what a page says, but the posts per page do, from a link's offset and page number.
#include "posts/page_numbers.h"

#include <algorithm>

#include "posts/unit_search.h"

namespace velthorn::posts {

namespace {

// The texts to look in: the areas' matches, or the whole page.
bool Areas(const PagerRules& rules, const std::shared_ptr<const engine::UnitString>& page,
           const engine::SearchChoice& search, std::vector<std::shared_ptr<const engine::UnitString>>& areas,
           std::string& failure) {
  if (rules.Areas.empty()) {
    areas.push_back(page);
    return true;
  }
  for (const std::string& pattern : rules.Areas) {
    const std::shared_ptr<const engine::MatchResults> found = Search(pattern, page, /*all=*/true, failure, search);
    if (!found) return false;
    for (std::size_t match = 0; match < found->MatchCount(); ++match) {
      areas.push_back(SearchText(std::u16string(found->Text(match, 0))));
    }
  }
  return true;
}

}  // namespace

std::optional<long long> PageNumberOf(std::u16string_view digits) {
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  long long number = 0;
  for (const char16_t unit : digits) {
    if (unit < u'0' || unit > u'9') return std::nullopt;
    number = number * 10 + (unit - u'0');
  }
  if (number < 1 || number > kHighestPage) return std::nullopt;
  return number;
}

bool ReadPageNumbers(const PagerRules& rules, const std::shared_ptr<const engine::UnitString>& page,
                     PageNumbers& numbers, std::string& failure, const engine::SearchChoice& search) {
  numbers = {};
  std::vector<std::shared_ptr<const engine::UnitString>> areas;
  if (!Areas(rules, page, search, areas, failure)) return false;
  for (const std::string& pattern : rules.Current) {
    for (const auto& area : areas) {
      const std::shared_ptr<const engine::MatchResults> found = Search(pattern, area, /*all=*/false, failure, search);
      if (!found) return false;
      if (found->MatchCount() > 0) numbers.Current = PageNumberOf(FirstGroupWithText(*found, 0));
      if (numbers.Current) break;
    }
    if (numbers.Current) break;
  }
  std::optional<long long> highest = numbers.Current;
  for (const std::string& pattern : rules.Numbers) {
    for (const auto& area : areas) {
      const std::shared_ptr<const engine::MatchResults> found = Search(pattern, area, /*all=*/true, failure, search);
      if (!found) return false;
      for (std::size_t match = 0; match < found->MatchCount(); ++match) {
        const std::optional<long long> number = PageNumberOf(FirstGroupWithText(*found, match));
        if (number && (!highest || *number > *highest)) highest = number;
      }
    }
  }
  numbers.Last = highest;
  if (!numbers.Current && !numbers.Last) numbers.Current = numbers.Last = 1;
  for (const std::string& pattern : rules.PerPage) {
    const std::shared_ptr<const engine::MatchResults> found = Search(pattern, page, /*all=*/true, failure, search);
    if (!found) return false;
    for (std::size_t match = 0; match < found->MatchCount() && !numbers.PerPage; ++match) {
      if (found->GroupCount() < 2) {
        numbers.PerPage = PageNumberOf(FirstGroupWithText(*found, match));
        continue;
      }
      const std::optional<long long> start = PageNumberOf(found->Text(match, 1));
      const std::optional<long long> number = PageNumberOf(found->Text(match, 2));
      if (start && number && *number > 1 && *start % (*number - 1) == 0) numbers.PerPage = *start / (*number - 1);
    }
    if (numbers.PerPage) break;
  }
  if (!numbers.PerPage && rules.FixedPerPage > 0) numbers.PerPage = rules.FixedPerPage;
  return true;
}

}  // namespace velthorn::posts
