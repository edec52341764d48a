// The conversions the INI reader needs: whether a file is UTF-8, and a UTF-8 file's text in
// code page 936.
#pragma once

#include <string>
#include <string_view>

namespace profile {
// Characters that code page 936 lacks become its default character; empty on failure.
std::string Utf8ToCodePage936(std::string_view utf8);
// True when every byte belongs to a well-formed UTF-8 sequence.
bool IsWellFormedUtf8(std::string_view bytes);
}  // namespace profile
