// What a layout can say of a post beside its id, each under the name that JSON output and
// layout files give it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velthorn::posts {

enum class PostField {
  Floor,     // the post's place as the forum shows it ("5#", "#12", "Reply #3")
  Author,
  Time,      // as the page shows it ("Yesterday, 10:15 PM", "3 天前")
  DateTime,  // the machine-readable time where the page has one (a <time datetime>, a title)
  Text,      // markup removed, character references decoded, line breaks kept
};

inline constexpr std::size_t kPostFieldCount = 5;

// "floor", "author", "time", "datetime", "text".
std::string_view PostFieldName(PostField field);
// The field of that name; none for another name.
std::optional<PostField> PostFieldNamed(std::string_view name);

// A post as a layout read it: its id and each field (UTF-8; empty where the post shows none).
struct PostFields {
  std::string Id;
  std::array<std::string, kPostFieldCount> Values;

  std::string& operator[](PostField field) { return Values[static_cast<std::size_t>(field)]; }
  const std::string& operator[](PostField field) const { return Values[static_cast<std::size_t>(field)]; }
};

}  // namespace velthorn::posts
