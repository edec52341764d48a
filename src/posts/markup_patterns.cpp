#include "posts/markup_patterns.h"

namespace velthorn::posts {

std::string ClassHas(std::string_view name) {
  return R"(class=["'](?:[^"']*\s)?(?:)" + std::string(name) + R"()(?:\s[^"']*)?["'])";
}

std::string TagWith(std::string_view tags, std::string_view attribute) {
  return "<(?:" + std::string(tags) + R"()\b[^>]*?\s)" + std::string(attribute) + "[^>]*>";
}

std::string TagWithBoth(std::string_view tags, std::string_view first, std::string_view second) {
  const std::string a(first), b(second);
  return TagWith(tags, "(?:" + a + "[^>]*?\\s" + b + "|" + b + "[^>]*?\\s" + a + ")");
}

}  // namespace velthorn::posts
