// Layouts of the user's own: a small INI file in UTF-8 that says how another forum's posts
// and pages are found, so that a forum needs no new build. Values are taken as written
// (only the spaces around them go): a pattern keeps its quotes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "posts/layout.h"

namespace velthorn::posts {

// The largest layout file read.
inline constexpr std::size_t kMaxLayoutFileBytes = std::size_t{1} << 20;

// The layout a file's bytes describe; none with the reason in `problem`, which names the
// section and key (or the line) at fault. `name` becomes the layout's name.
std::optional<Layout> ParseLayoutFile(std::string_view bytes, const std::string& name, std::string& problem);

// A built-in layout by its name, else the layout file of that name (UTF-8); none with the
// reason in `problem`.
std::optional<Layout> LoadLayout(const std::string& nameOrFile, std::string& problem);

}  // namespace velthorn::posts
