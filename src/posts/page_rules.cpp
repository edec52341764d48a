// The window's layout keeps the window's own routines (posts/last_page.h), so that watch and
// the window always agree on a thread's last page; other layouts run their patterns through
// RegexObject.
#include "posts/page_rules.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "posts/last_page.h"
#include "regex/regex_object.h"
#include "text/markup_text.h"
#include "text/text_operations.h"
#include "text/utf8.h"

namespace velthorn::posts {

namespace {

constexpr std::string_view kPagePlace = "{page}";

std::optional<long long> NumberOf(const Text& digits) {
  long long number = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, number);
  if (digits.empty() || error != std::errc() || stop != end || number < 1) return std::nullopt;
  return number;
}

// The number a page marker ("-23") holds; none when it holds anything else.
std::optional<long long> MarkerNumber(const Text& marker) {
  if (marker.size() < 2 || marker.front() != '-') return std::nullopt;
  return NumberOf(marker.substr(1));
}

// The highest number the first group with text of each match gives.
void TakeHighest(RegexObject& numbers, std::optional<long long>& highest) {
  const std::int32_t matches = numbers.MatchCount();
  const std::int32_t groups = numbers.SubMatchCount();
  for (std::int32_t match = 1; match <= matches; ++match) {
    for (std::int32_t group = 1; group <= groups; ++group) {
      const Text text = numbers.SubMatchText(match, group);
      if (text.empty()) continue;
      if (const std::optional<long long> number = NumberOf(text); number && (!highest || *number > *highest)) {
        highest = number;
      }
      break;
    }
  }
}

}  // namespace

std::optional<long long> PagerNumber(const PagerRule& pager, const Text& page) {
  std::optional<long long> highest;
  RegexObject numbers;
  if (pager.Area.empty()) {
    if (numbers.Create(pager.Numbers, page, /*CaseSensitive=*/false, /*MultilineMode=*/false, /*FindAll=*/true)) {
      TakeHighest(numbers, highest);
    }
    return highest;
  }
  RegexObject areas;
  if (!areas.Create(pager.Area, page, /*CaseSensitive=*/false, /*MultilineMode=*/false, /*FindAll=*/true)) {
    return std::nullopt;
  }
  const std::int32_t count = areas.MatchCount();
  for (std::int32_t area = 1; area <= count; ++area) {
    if (numbers.Create(pager.Numbers, areas.MatchText(area), /*CaseSensitive=*/false, /*MultilineMode=*/false,
                       /*FindAll=*/true)) TakeHighest(numbers, highest);
  }
  return highest;
}

std::optional<Text> PageAddress(const Layout& layout, const Text& firstAddress, long long number) {
  const std::string digits = std::to_string(number);
  if (layout.AddressForms.empty()) {
    const Text address = LastPageAddress(firstAddress, "-" + digits);
    if (address == firstAddress && number != 1) return std::nullopt;
    return address;
  }
  for (const AddressForm& form : layout.AddressForms) {
    RegexObject place;
    if (!place.Create(form.Pattern, firstAddress, /*CaseSensitive=*/false, /*MultilineMode=*/false,
                      /*FindAll=*/false) ||
        place.MatchCount() == 0) {
      continue;
    }
    return place.ReplaceMatches(TextReplace(form.Replacement, Text(kPagePlace), digits, 1, -1, /*CaseSensitive=*/true));
  }
  return std::nullopt;
}

namespace {

// Where `needle` (ASCII, lower case) first stands in the text from `from` on, in any letter
// case; npos when it does not.
std::size_t FindIgnoringCase(std::string_view text, std::string_view needle, std::size_t from) {
  const auto at = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
                              needle.begin(), needle.end(), [](char a, char b) {
                                return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
                              });
  return at == text.end() ? std::string_view::npos : static_cast<std::size_t>(at - text.begin());
}

}  // namespace

std::string PageTitle(const Text& page) {
  // The pattern's first match lies from the first "<title" to the first "</title>" after the
  // tag's end: only that stretch is searched, not the whole of a large page. A "<" is never
  // the second byte of a two-byte character, so the stretch starts and ends between them.
  const std::size_t open = FindIgnoringCase(page, "<title", 0);
  const std::size_t tagEnd = open == Text::npos ? Text::npos : page.find('>', open);
  const std::size_t close = tagEnd == Text::npos ? Text::npos : FindIgnoringCase(page, "</title>", tagEnd);
  if (close == Text::npos) return {};
  RegexObject title;
  if (!title.Create("<title[^>]*>([\\s\\S]*?)</title>", page.substr(open, close + 8 - open), /*CaseSensitive=*/false,
                    /*MultilineMode=*/false, /*FindAll=*/false) ||
      title.MatchCount() == 0) {
    return {};
  }
  return MarkupAsPlainText(TextToUtf8(title.SubMatchText(1, 1)));
}

LastPageFound FindLastPage(const Layout& layout, const Text& firstAddress, const Text& firstPage) {
  LastPageFound found;
  if (!layout.Pager) {
    const Text marker = PageMarker(firstPage);
    // The marker without the "-" that PageMarker puts before it.
    if (marker.size() - 1 > kLongestPageMarker) {
      found.OverlongMarker = marker.size() - 1;
      return found;
    }
    found.Number = MarkerNumber(marker);
    found.MarkerIsNoNumber = marker.size() > 1 && !found.Number;
    found.Address = LastPageAddress(firstAddress, marker);
    return found;
  }
  // A thread of one page shows no pager: its first page is its last.
  found.Number = PagerNumber(*layout.Pager, firstPage).value_or(1);
  const std::optional<Text> address = PageAddress(layout, firstAddress, *found.Number);
  found.Address = address ? *address : firstAddress;
  return found;
}

}  // namespace velthorn::posts
