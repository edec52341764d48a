// What watch tells the user on standard error: one line each, after "velthorn-cli watch: ",
// with every control character that came from a page, a server or an argument shown escaped.
#pragma once

#include <string>

namespace velthorn::watch {

void Tell(const std::string& message);

}  // namespace velthorn::watch
