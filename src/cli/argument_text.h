// Command-line arguments (UTF-8) as the system's texts (code page 936).
#pragma once

#include <optional>
#include <string>

#include "seams/text_types.h"

namespace velthorn::cli {

// The argument as a text; none when code page 936 cannot hold all of it, since a character
// that became '?' would change what the argument means (a URL's path, a pattern).
std::optional<Text> TextFromArgument(const std::string& utf8);

}  // namespace velthorn::cli
