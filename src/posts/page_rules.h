// A layout's rules for the pages of a thread: which page is the last, as the first page
// tells it, and the address of page N.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "seams/text_types.h"
#include "posts/layout.h"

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

// The address of page `number` (from 1) of the thread whose first page is `firstAddress`;
// none when the address has no place for a page number (for the window's layout: no "-1").
std::optional<Text> PageAddress(const Layout& layout, const Text& firstAddress, long long number);

// The text of the page's <title> (UTF-8, markup removed); empty when it has none.
std::string PageTitle(const Text& page);

// The highest number the pager rule finds on a page; none when it finds none.
std::optional<long long> PagerNumber(const PagerRule& pager, const Text& page);

}  // namespace velthorn::posts
