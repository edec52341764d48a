// A post as the layouts give it: its four cells and what tells it apart from every other post
// of its thread, even after its author edits it.
#pragma once

#include <array>
#include <string>

namespace velthorn::posts {

// The four cells in UTF-8, in the order of the window's columns: the floor, the author, the
// text and the time (as the page shows it).
using PostCells = std::array<std::string, 4>;

// The captions of the window's four columns (UTF-8), over the cells wherever they are shown.
inline constexpr std::array<const char*, 4> kColumnCaptions = {"经脉", "Kestal", "Vombri", "发 帖 时 间"};

struct Post {
  PostCells Cells;
  // What stays when the post's text is edited, as the page's markup gives it: for the
  // window's markup the id of the post's element, else its time. Never empty for a post
  // read from a page.
  std::string Id;
  // The post's time as a machine reads it, where the page has one (a <time datetime>, a
  // title, a timestamp); empty otherwise.
  std::string DateTime = {};

  bool operator==(const Post&) const = default;
};

}  // namespace velthorn::posts
