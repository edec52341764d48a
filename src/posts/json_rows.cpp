// The cells go in as they are; a byte that is no UTF-8 is replaced when the document is
// written (nlohmann's error handler), never here.
#include "posts/json_rows.h"

namespace velthorn::posts {

nlohmann::ordered_json ColumnsJson() { return nlohmann::ordered_json(kColumnCaptions); }

nlohmann::ordered_json PostRowsJson(const std::vector<Post>& posts) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const Post& post : posts) rows.push_back(post.Cells);
  return rows;
}

}  // namespace velthorn::posts
