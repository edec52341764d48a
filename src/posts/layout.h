// A layout: how the posts of a forum's thread pages are found, how the first page tells the
// thread's last page, and how the address of any page is made from the first page's. Two are
// built in; a layout file of the user's describes another forum (layout_file.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "posts/layout_posts.h"
#include "seams/text_types.h"

namespace velthorn::posts {

// The pager of a first page: the highest number that `Numbers` (its first group with text)
// finds inside the parts of the page that `Area` matches, or in the whole page without one.
struct PagerRule {
  Text Area;     // pattern, code page 936; empty: the whole page
  Text Numbers;  // pattern, code page 936
};

// One way an address names its page: the first match of `Pattern` in the first page's address
// is replaced by `Replacement` ("$1" and the others as ReplaceMatches has them, "{page}" the
// page's number).
struct AddressForm {
  Text Pattern;      // code page 936
  Text Replacement;  // code page 936
};

struct Layout {
  std::string Name;  // "velthorn", "discuz", or the layout file's name
  PostLayout Posts;
  // None: the first page's "< N){" marker, as the window finds the last page.
  std::optional<PagerRule> Pager;
  // Tried in order, the first whose pattern matches wins. None: the window's page field, the
  // first "-1" that no digit follows.
  std::vector<AddressForm> AddressForms;
};

inline constexpr std::string_view kDefaultLayoutName = "velthorn";

// The built-in layout of that name ("velthorn": the window's; "discuz": stock Discuz! X3);
// null for any other name.
const Layout* BuiltInLayout(std::string_view name);
// "velthorn, discuz": for messages.
std::string BuiltInLayoutNames();

}  // namespace velthorn::posts
