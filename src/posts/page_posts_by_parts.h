// The posts of a page as watch keeps them (Post values, in page order), read without the page
// decoded whole: where every match of the layout's pattern lies within a line, the page is
// read in parts of whole lines, each decoded, searched and made into posts on its own by
// whichever thread takes it, each post's cells and id read straight from its match's offsets.
// Otherwise the page is decoded and searched whole, and its posts made from the matches.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/regexp_matcher.h"
#include "posts/layout_posts.h"
#include "posts/post.h"
#include "posts/post_rows.h"
#include "seams/text_types.h"

namespace velthorn::posts {

// What tells a post apart, as the layout reads it.
enum class PostIdentity {
  OpeningIdAttribute,  // the window's: the id attribute that opens the match (PostIdAt)
  IdGroups,            // the layout's id groups, else the time cell
};

struct PagePostsRead {
  bool Ran = false;  // false: the pattern did not run, and Failure says why (code page 936) when the engine did
  Text Failure;
  std::vector<Post> Posts;  // in page order; none when the pattern did not run
};

// Runs the layout's pattern over the page text (code page 936, only read) as PageMatches does:
// the same posts, cells and ids as the matches of the page decoded whole give, on any number
// of threads and for any split (its PartBytes and BytesPerThread, from 1).
PagePostsRead ReadPagePosts(const PostLayout& layout, std::string_view page, PostIdentity identity,
                            const engine::SearchChoice& search = {}, const PostRowsSplit& split = {});

// Whether the layout's pattern finds a post on the page, by its parts one after the other
// until one holds a match; none when its matches may cross lines (then the page is to be
// searched whole).
std::optional<bool> FindsAPostByParts(const PostLayout& layout, std::string_view page);

// The identity of the post whose match starts at byte `matchStart` of the page: the value
// of the id attribute that opens every match of the post pattern ('<div id="…"'), else
// (an empty id) the post's time cell.
std::string PostIdAt(std::string_view page, std::size_t matchStart, const PostCells& cells);

}  // namespace velthorn::posts
