// The bytes of a command's input: a file, or standard input for "-".
#pragma once

#include <optional>
#include <string>

namespace velthorn::cli {

// Every byte of the file (or of standard input for "-"); null when it cannot be read, with
// the reason in `error`.
std::optional<std::string> ReadInputBytes(const std::string& name, std::string& error);

}  // namespace velthorn::cli
