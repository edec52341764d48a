// Posts as JSON: as watch writes them in its document and its notification, each post the
// array of its four cells under the captions of the window's columns, written as text a row
// at a time, in time linear in what is written (the same bytes as nlohmann::json's dump of
// those arrays, compact or indented two spaces a level); and as velthorn-cli posts writes a
// page, each post an object of its members under the layout's own column names.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "posts/layout.h"
#include "posts/page_numbers.h"
#include "posts/post.h"

namespace velthorn::posts {

// The text as a JSON string; a byte that is no UTF-8 becomes U+FFFD, as the dump's "replace"
// error handler makes it.
void AppendJsonString(std::string& out, std::string_view text);

// [cell, cell, cell, cell]: compact when `indent` is negative; otherwise for an array that
// stands `indent` spaces deep: each cell on a line of its own, two spaces deeper.
void AppendJsonRow(std::string& out, const PostCells& cells, int indent);

// ["经脉", "Kestal", "Vombri", "发 帖 时 间"] likewise.
void AppendJsonColumns(std::string& out, int indent);

// {"id": ID, "floor": …, "author": …, "text": …, "time": …, "datetime": … or null where the
// page has none}.
nlohmann::ordered_json PostObjectJson(const Post& post);

// {"layout": NAME, "columns": [the layout's column names], "page": {"current": N, "last": M}
// (null where the page tells none), "posts": [PostObjectJson, ...]}.
nlohmann::ordered_json PostsDocumentJson(const Layout& layout, const PageNumbers& numbers,
                                         const std::vector<Post>& posts);

}  // namespace velthorn::posts
