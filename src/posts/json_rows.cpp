// A string is escaped by nlohmann::json itself, one string at a time, so that the rows are
// the dump's to the byte; the brackets and the indentation around them are ours.
#include "posts/json_rows.h"

#include <nlohmann/json.hpp>

namespace velthorn::posts {

namespace {

template <typename Texts>
void AppendArray(std::string& out, const Texts& texts, int indent) {
  out += '[';
  bool first = true;
  for (const auto& text : texts) {
    if (!first) out += ',';
    first = false;
    if (indent >= 0) out.append("\n").append(static_cast<std::size_t>(indent) + 2, ' ');
    AppendJsonString(out, text);
  }
  if (indent >= 0) out.append("\n").append(static_cast<std::size_t>(indent), ' ');
  out += ']';
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AppendJsonRow(std::string& out, const PostCells& cells, int indent) { AppendArray(out, cells, indent); }

void AppendJsonColumns(std::string& out, int indent) { AppendArray(out, kColumnCaptions, indent); }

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
