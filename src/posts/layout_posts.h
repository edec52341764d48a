// The posts of a page as a layout finds them: one pattern of the RegExp dialect over the
// page, the groups that give each of the four cells and the post's id, and each cell's
// clean-up. The window's own pattern is one such layout (WindowPostLayout).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "seams/text_types.h"

namespace velthorn::posts {

enum class CellCleanup {
  AsFound,    // the group's text as the engine gives it, as the window shows it
  PlainText,  // markup removed, character references decoded (MarkupAsPlainText)
};

inline constexpr std::size_t kPostCells = 4;

struct PostLayout {
  Text Pattern;                // code page 936
  bool CaseSensitive = false;
  bool QuoteMarker = false;    // "#引号" in Pattern stands for a double quote
  // For each cell, the groups (from 1) that may give it: the first with text wins, none
  // leaves the cell empty.
  std::array<std::vector<int>, kPostCells> CellGroups;
  std::array<CellCleanup, kPostCells> Cleanups{};
  // The groups that give the post's id the same way; none: the layout names no id.
  std::vector<int> IdGroups;
};

// The window's pattern, options and cells exactly as ShowPosts runs them; no id.
const PostLayout& WindowPostLayout();

struct LayoutPost {
  std::array<std::string, kPostCells> Cells;  // UTF-8
  std::string Id;                             // UTF-8; empty when the layout names none
  std::int32_t Position = 0;                  // the match's 0-based byte offset in the page
};

struct LayoutPosts {
  bool Ran = false;    // false: the pattern did not run, and Failure says why when the engine did
  Text Failure;
  std::vector<LayoutPost> Posts;  // in page order
};

// Runs the layout's pattern over the page text (code page 936, only read).
LayoutPosts FindLayoutPosts(const PostLayout& layout, std::string_view pageText);

// The same, handing each post to `take` in page order as it is made instead of keeping them
// (a page of a great many posts), with the number of posts the page holds; `Posts` of the
// result stays empty.
LayoutPosts ForEachLayoutPost(const PostLayout& layout, std::string_view pageText,
                              const std::function<void(LayoutPost&& post, std::size_t posts)>& take);

}  // namespace velthorn::posts
