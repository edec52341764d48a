// What watch and posts say instead of guessing: a page that the layout in use cannot read but
// another built-in layout can, and an address that gives the page number no place.
#pragma once

#include <string>

#include "seams/text_types.h"
#include "posts/layout.h"

namespace velthorn::posts {

// A first page without the layout's last-page sign but with another built-in layout's pager:
// "the first page has no "< N){" marker but a Discuz! pager of 12 pages: try --layout discuz".
// Empty when there is nothing to say.
std::string MissingMarkerHint(const Layout& used, const Text& firstPage);

// A page that gave no posts but looks like a page of a forum a built-in layout reads:
// "the page looks like a Discuz! page: try --layout discuz". Empty otherwise.
std::string NoPostsHint(const Layout& used, const Text& page);

// For a layout that puts the page number in place of "-1": an address without one is
// watched as one page, and this says where the page number goes. Empty when it has one.
std::string OnePageAddressHint(const Layout& used, const Text& firstAddress);

}  // namespace velthorn::posts
