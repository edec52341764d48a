// Addresses as watch shows and keeps them: a password in an address (http://user:password@host/)
// never reaches the output, the state file or a notification.
#pragma once

#include <string>
#include <string_view>

#include "seams/text_types.h"

namespace velthorn::watch {

// The address with the password of its user information replaced by "***"
// ("http://u:***@host/t-1.html"); an address without one as it is.
std::string ShownAddress(std::string_view utf8Address);

// The same for an address in code page 936, given in UTF-8.
std::string ShownAddressOf(const Text& address);

}  // namespace velthorn::watch
