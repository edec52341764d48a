// Pieces of patterns for the markup forums write, tolerant of what themes and browsers
// change: attribute order, extra classes, either quote, white space and line breaks between
// tags.
#pragma once

#include <string>
#include <string_view>

namespace velthorn::posts {

// A class attribute that holds `name` among its classes.
std::string ClassHas(std::string_view name);

// An opening tag of one of `tags` ("div|table") that has `attribute` (ClassHas(...) or
// R"(id=["']p(\d+)["'])") anywhere among its attributes, up to its '>'.
std::string TagWith(std::string_view tags, std::string_view attribute);

// The same with two attributes, in either order.
std::string TagWithBoth(std::string_view tags, std::string_view first, std::string_view second);

}  // namespace velthorn::posts
