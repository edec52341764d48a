// The one conversion the INI reader needs: a UTF-8 file's text into code page 936.
#pragma once

#include <string>
#include <string_view>

namespace profile {
// Characters that code page 936 lacks become its default character; empty on failure.
std::string Utf8ToCodePage936(std::string_view utf8);
}  // namespace profile
