// The conversions the INI reader needs: a UTF-8 or UTF-16 file's text in code page 936 (ICU on
// POSIX, the system's converters on Windows); whether a file is UTF-8 is the engine's UTF
// conversion's to say.
#pragma once

#include <string>
#include <string_view>

namespace profile {
// Characters that code page 936 lacks become its default character; empty on failure.
std::string Utf8ToCodePage936(std::string_view utf8);
// The same for UTF-16 units that hold no unpaired surrogate.
std::string Utf16ToCodePage936(std::u16string_view units);
}  // namespace profile
