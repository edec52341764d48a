// A layout: how the posts of a forum's thread pages are found, how a page tells which page of
// the thread it is and how many there are, and how the address of any page is made from the
// first page's. The window's own and one for each forum engine people read are built in; a
// layout file of the user's describes another forum (layout_file.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "posts/html_posts.h"
#include "posts/json_posts.h"
#include "posts/layout_posts.h"
#include "posts/page_numbers.h"
#include "seams/text_types.h"

namespace velthorn::posts {

// One way an address names its page: the first match of `Pattern` in the first page's address
// is replaced by `Replacement` ("$1" and the others as ReplaceMatches has them, "{page}" the
// page's number, "{start}" the place of its first post among the thread's, from 0).
struct AddressForm {
  Text Pattern;      // code page 936
  Text Replacement;  // code page 936
};

// The captions of a layout's four columns (UTF-8), over its cells wherever they are shown.
using ColumnNames = std::array<std::string, 4>;

// A forum that lets a thread show its newest posts first (Discuz!'s ordertype), whose last
// page then holds the oldest: how a page tells it, and how its address asks for oldest first.
struct PostOrder {
  std::string NewestFirst;  // a pattern (UTF-8) that finds something only on such a page
  std::vector<AddressForm> OldestFirst;  // tried in turn, as a page's address forms
};

struct Layout {
  std::string Name;  // "velthorn", "discuz", "phpbb", ..., or the layout file's name
  // How a page's posts are read: by the engine's HTML markup (Html), from a JSON document
  // (Json), or else by one pattern (Posts, as the window's and the user's regular-expression
  // layouts). A layout with both Html and Json reads a JSON document by Json.
  PostLayout Posts;
  std::optional<HtmlPostRules> Html;
  std::optional<JsonPostRules> Json;
  ColumnNames Columns{"floor", "author", "text", "time"};
  // None: the first page's "< N){" marker, as the window finds the last page.
  std::optional<PagerRules> Pager;
  // Tried in order, the first whose pattern matches wins. None: the window's page field, the
  // first "-1" that no digit follows.
  std::vector<AddressForm> AddressForms;
  std::optional<PostOrder> Order;
  // What the engine says to a guest where a thread for members should be (UTF-8), in any
  // letter case; login_page.h looks for every engine's.
  std::vector<std::string> LoginWords;

  // Whether the layout reads the engine's own pages (HTML or JSON) rather than by one pattern.
  bool ReadsEnginePages() const { return Html.has_value() || Json.has_value(); }
};

inline constexpr std::string_view kDefaultLayoutName = "velthorn";
// The layout named by the page itself (engine_signs.h), the window's where its posts are found.
inline constexpr std::string_view kAutoLayoutName = "auto";

// The built-in layout of that name; null for any other name ("auto" included).
const Layout* BuiltInLayout(std::string_view name);

// A built-in layout in one byte, for what is kept of every thread a state remembers: 0 for a
// name of none, else its number.
using BuiltInLayoutNumber = std::uint8_t;
BuiltInLayoutNumber NumberOfBuiltInLayout(std::string_view name);
// The layout of that number; null for 0 and a number of none.
const Layout* BuiltInLayoutOfNumber(BuiltInLayoutNumber number);
// "velthorn, discuz, phpbb, ...": for messages.
std::string BuiltInLayoutNames();

}  // namespace velthorn::posts
