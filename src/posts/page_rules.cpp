// The window's layout keeps the window's own routines (posts/last_page.h), so that watch and
// the window always agree on a thread's last page; other layouts read their pagers over the
// page's UTF-16 (page_numbers.h) and make addresses through RegexObject.
#include "posts/page_rules.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "posts/last_page.h"
#include "regex/regex_object.h"
#include "winapi/com/ansi_string.h"
#include "text/markup_text.h"
#include "text/text_operations.h"
#include "text/utf8.h"

namespace velthorn::posts {

namespace {

constexpr std::string_view kPagePlace = "{page}";
constexpr std::string_view kStartPlace = "{start}";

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

}  // namespace

PageNumbers PagerNumbers(const PagerRules& pager, const Text& page) {
  PageNumbers numbers;
  std::string failure;
  ReadPageNumbers(pager, com::SharedStringFromAnsi(page), numbers, failure);
  return numbers;
}

std::optional<Text> PageAddress(const Layout& layout, const Text& firstAddress, long long number,
                                std::optional<long long> perPage) {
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
    Text replacement = TextReplace(form.Replacement, Text(kPagePlace), digits, 1, -1, /*CaseSensitive=*/true);
    if (TextFind(replacement, Text(kStartPlace), 1, /*CaseInsensitive=*/false) != -1) {
      // The first page starts at post 0 however many a page holds.
      if (!perPage && number != 1) return std::nullopt;
      const std::string start = std::to_string((number - 1) * perPage.value_or(0));
      replacement = TextReplace(replacement, Text(kStartPlace), start, 1, -1, /*CaseSensitive=*/true);
    }
    return place.ReplaceMatches(replacement);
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
  return FindLastPage(layout, firstAddress, PagerNumbers(*layout.Pager, firstPage));
}

LastPageFound FindLastPage(const Layout& layout, const Text& firstAddress, const PageNumbers& numbers) {
  LastPageFound found;
  // A thread of one page shows no pager: its first page is its last.
  found.Number = numbers.Last.value_or(1);
  const std::optional<Text> address = PageAddress(layout, firstAddress, *found.Number, numbers.PerPage);
  found.Address = address ? *address : firstAddress;
  return found;
}

}  // namespace velthorn::posts
