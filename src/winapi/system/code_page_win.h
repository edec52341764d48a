// Byte strings in a code page to and from UTF-16 with the system's converters (Windows
// build only): the one place that sizes and fills MultiByteToWideChar / WideCharToMultiByte.
#pragma once

#ifdef _WIN32
#include <cstddef>
#include <string>
#include <string_view>

namespace velthorn {
// Invalid bytes become the converter's replacement character; empty on failure.
std::wstring WideFromCodePage(unsigned codePage, std::string_view bytes);
// The same written from `wide` on, with room for `room` units: the number written, or -1.
int WideFromCodePageInto(unsigned codePage, std::string_view bytes, wchar_t* wide, std::size_t room);
// Characters the code page lacks become its default character; empty on failure.
std::string CodePageFromWide(unsigned codePage, std::wstring_view wide);
}  // namespace velthorn
#endif
