// Which page of its thread a page is, and how many there are, as its pager shows them; and
// how many posts a page holds, for forums whose addresses count posts instead of pages.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/regexp_matcher.h"
#include "engine/unit_string.h"

namespace velthorn::posts {

struct PagerRules {
  // Where the pager stands (every match); none: the whole page.
  std::vector<std::string> Areas;
  // Tried in turn inside the areas: the first group with text of the first match is the
  // page shown.
  std::vector<std::string> Current;
  // Every match inside the areas gives a page number by its first group with text; the
  // highest of them (or the page shown, when higher) is the last page.
  std::vector<std::string> Numbers;
  // Tried in turn over the whole page: a pattern of one group gives the posts on a full
  // page; one of two gives a link's post offset and page number (offset / (page - 1)).
  std::vector<std::string> PerPage;
  // The posts on a full page where PerPage finds nothing; 0: none known.
  long long FixedPerPage = 0;
};

struct PageNumbers {
  std::optional<long long> Current;
  std::optional<long long> Last;
  std::optional<long long> PerPage;
};

// A page with no pager at all is page 1 of 1. False when a pattern does not run, `failure`
// saying why.
bool ReadPageNumbers(const PagerRules& rules, const std::shared_ptr<const engine::UnitString>& page,
                     PageNumbers& numbers, std::string& failure, const engine::SearchChoice& search = {});

// The highest page number or count taken: a number beyond it is no page a forum serves, and
// an address made of it stays short.
inline constexpr long long kHighestPage = 1'000'000'000;

// "12" (nothing else) as a page number or count: 1 to kHighestPage; none otherwise.
std::optional<long long> PageNumberOf(std::u16string_view digits);

}  // namespace velthorn::posts
