// A layout's rules for the pages of a thread: which page is the last, as the first page
// tells it, and the address of page N.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "seams/text_types.h"
#include "posts/layout.h"
#include "posts/page_numbers.h"

namespace velthorn::posts {

// The longest page marker (the text between "< " and "){") put into an address: a page
// number has a few digits, and no forum serves an address with kilobytes in their place.
inline constexpr std::size_t kLongestPageMarker = 4096;

// What the first page says of the last one.
struct LastPageFound {
  // None: the first page has no "< N){" marker (a pager rule takes a page without a pager
  // for the only page, 1).
  std::optional<long long> Number;
  Text Address;                     // the last page's address; the first page's when it names none
  // The length of a page marker longer than kLongestPageMarker, which names no page: the
  // address is then empty. 0 otherwise.
  std::size_t OverlongMarker = 0;
  // The first page has a marker, but it names no page number (no digits, or beyond the largest).
  bool MarkerIsNoNumber = false;
};

LastPageFound FindLastPage(const Layout& layout, const Text& firstAddress, const Text& firstPage);

// The same by the page numbers the first page gave (a layout with a pager: LayoutPage's).
LastPageFound FindLastPage(const Layout& layout, const Text& firstAddress, const PageNumbers& numbers);

// The address of page `number` (from 1) of the thread whose first page is `firstAddress`;
// none when the address has no place for a page number (for the window's layout: no "-1"),
// or where it names the page by its first post's place and `perPage` is unknown.
std::optional<Text> PageAddress(const Layout& layout, const Text& firstAddress, long long number,
                                std::optional<long long> perPage = std::nullopt);

// The text of the page's <title> (UTF-8, markup removed); empty when it has none.
std::string PageTitle(const Text& page);

// The page numbers a pager finds on a page (code page 936).
PageNumbers PagerNumbers(const PagerRules& pager, const Text& page);

}  // namespace velthorn::posts
