// Posts as JSON, as watch writes them in its document, its notification and its feed's
// readers see them: each post the array of its four cells, under the captions of the
// window's columns.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "posts/post.h"

namespace velthorn::posts {

// ["经脉", "Kestal", "Vombri", "发 帖 时 间"]
nlohmann::ordered_json ColumnsJson();

// [[cell, cell, cell, cell], ...] in the order given.
nlohmann::ordered_json PostRowsJson(const std::vector<Post>& posts);

}  // namespace velthorn::posts
