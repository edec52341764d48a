// The input of posts and match: the file named, or standard input for "-".
#pragma once

#include <cstddef>
#include <string>

#include "runtime/whole_file.h"

namespace velthorn::cli {

// Every byte of the file (of standard input for "-"), zero bytes included; false when it
// cannot be read or holds more than maxBytes, with the reason in `problem`.
bool ReadInput(const std::string& name, std::size_t maxBytes, WholeFile& input, std::string& problem);

}  // namespace velthorn::cli
