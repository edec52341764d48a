// Header lines, user names and passwords travel as bytes in the system ANSI code page (936):
// the conversions between those bytes and the UTF-16 strings of the WinHTTP functions.
#pragma once

#include <string>
#include <string_view>

#ifndef _WIN32
namespace standin::winhttp {
std::string WireBytes(std::u16string_view text);
std::u16string WireText(std::string_view bytes);
// The address text as UTF-8 for libcurl, with spaces, controls and non-ASCII percent-encoded.
std::string EscapedUtf8(std::u16string_view text);
}  // namespace standin::winhttp
#endif
