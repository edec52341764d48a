// Addresses as watch shows, keeps and groups them: a password in an address
// (http://user:password@host/) never reaches the output, the state file, the feed or a
// notification, and threads are told apart by the host they are on.
#pragma once

#include <string>
#include <string_view>

#include "http/request_address.h"
#include "seams/text_types.h"

namespace velthorn::watch {

// ShownAddress (http/request_address.h) of an address in code page 936, given in UTF-8: the
// password of its user information replaced by "***" ("http://u:***@host/t-1.html").
std::string ShownAddressOf(const Text& address);

// The same address as watch keeps it, in its state and its feed: without its password, its
// user name kept ("http://u@host/t-1.html").
std::string KeptAddressOf(const Text& address);

// The scheme, host and port the address names, in lower case, without user information
// ("http://forum.example:8080"): requests with the same one go to the same server.
std::string HostOf(std::string_view address);

}  // namespace velthorn::watch
