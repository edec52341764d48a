// What a request's address must be before anything is sent: an absolute http or https
// address with a host. Checked up front by the command line (request, watch --url), so that
// a mistyped address is a usage error in plain words rather than a failed request.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velthorn {

// Why no request can be made to `address`, in English, quoting it with the password of its
// user information shown as "***"; none when it is an http or https address with a host
// (and a port, if any, from 1 to 65535).
std::optional<std::string> AddressProblem(std::string_view address);

}  // namespace velthorn
