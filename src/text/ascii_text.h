// Letter case and spaces of ASCII text, as header names, INI keys and cookie attributes are
// compared: bytes beyond ASCII (UTF-8 or code page 936) stay as they are.
#pragma once

#include <string>
#include <string_view>

namespace velthorn {

// A to Z in lower case.
std::string AsciiLower(std::string_view text);

// Without the spaces and tabs at either end.
std::string_view TrimSpacesAndTabs(std::string_view text);

}  // namespace velthorn
