#include "posts/post_field.h"

namespace velthorn::posts {

namespace {
constexpr std::array<std::string_view, kPostFieldCount> kNames = {"floor", "author", "time", "datetime", "text"};
}  // namespace

std::string_view PostFieldName(PostField field) { return kNames[static_cast<std::size_t>(field)]; }

std::optional<PostField> PostFieldNamed(std::string_view name) {
  for (std::size_t field = 0; field < kNames.size(); ++field) {
    if (kNames[field] == name) return static_cast<PostField>(field);
  }
  return std::nullopt;
}

}  // namespace velthorn::posts
