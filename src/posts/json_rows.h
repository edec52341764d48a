// Posts as JSON: as watch writes them in its document, its notification and its feed's
// readers see them, each post the array of its four cells under the captions of the window's
// columns; and as velthorn-cli posts writes a page, each post an object of its members under
// the layout's own column names.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "posts/layout.h"
#include "posts/page_numbers.h"
#include "posts/post.h"

namespace velthorn::posts {

// ["经脉", "Kestal", "Vombri", "发 帖 时 间"]
nlohmann::ordered_json ColumnsJson();

// [[cell, cell, cell, cell], ...] in the order given.
nlohmann::ordered_json PostRowsJson(const std::vector<Post>& posts);

// {"id": ID, "floor": …, "author": …, "text": …, "time": …, "datetime": … or null where the
// page has none}.
nlohmann::ordered_json PostObjectJson(const Post& post);

// {"layout": NAME, "columns": [the layout's column names], "page": {"current": N, "last": M}
// (null where the page tells none), "posts": [PostObjectJson, ...]}.
nlohmann::ordered_json PostsDocumentJson(const Layout& layout, const PageNumbers& numbers,
                                         const std::vector<Post>& posts);

}  // namespace velthorn::posts
