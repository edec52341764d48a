// The input of posts and match: the file named, or standard input for "-".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/whole_file.h"

namespace velthorn::cli {

// Every byte of the file (of standard input for "-"), zero bytes included; false when it
// cannot be read or holds more than maxBytes, with the reason in `problem`.
bool ReadInput(const std::string& name, std::size_t maxBytes, WholeFile& input, std::string& problem);

// Where the first zero byte is (the end of a page's text), npos when there is none. A large
// input is looked through in parts side by side, so that its pages are also first read
// (and mapped) on several threads.
std::size_t FirstZeroByte(std::string_view bytes);

}  // namespace velthorn::cli
