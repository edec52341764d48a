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

nlohmann::ordered_json PostObjectJson(const Post& post) {
  return {{"id", post.Id},
          {"floor", post.Cells[0]},
          {"author", post.Cells[1]},
          {"text", post.Cells[2]},
          {"time", post.Cells[3]},
          {"datetime", post.DateTime.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(post.DateTime)}};
}

nlohmann::ordered_json PostsDocumentJson(const Layout& layout, const PageNumbers& numbers,
                                         const std::vector<Post>& posts) {
  const auto number = [](const std::optional<long long>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
  };
  nlohmann::ordered_json objects = nlohmann::ordered_json::array();
  for (const Post& post : posts) objects.push_back(PostObjectJson(post));
  return {{"layout", layout.Name},
          {"columns", layout.Columns},
          {"page", {{"current", number(numbers.Current)}, {"last", number(numbers.Last)}}},
          {"posts", std::move(objects)}};
}

}  // namespace velthorn::posts
