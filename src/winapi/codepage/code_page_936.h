// Code page 936 (Windows GBK) to and from UTF-16 over ICU's windows-936 converter: the
// core of the MultiByteToWideChar / WideCharToMultiByte stand-ins, also used wherever the
// POSIX build needs the system ANSI code page (which is 936 there).
#pragma once

#include <string>
#include <string_view>

#ifndef _WIN32
namespace standin {
// Invalid or truncated byte sequences become U+FFFD, as the system converter does with flags 0.
std::u16string DecodeCodePage936(std::string_view bytes);
// Characters that code page 936 cannot hold become its default character '?'.
std::string EncodeCodePage936(std::u16string_view units);
}  // namespace standin
#endif
