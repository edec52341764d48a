// Automation strings (UTF-16) to and from the system ANSI code page, as the system converts
// ANSI texts for COM. The ANSI code page of our POSIX build is 936.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/unit_string.h"

namespace com {

// Invalid or truncated sequences become U+FFFD.
std::u16string StringFromAnsi(std::string_view text);
// The same, made for sharing: a page to be searched is decoded straight into the string
// that Variants share, and known to be valid UTF-16.
std::shared_ptr<const engine::UnitString> SharedStringFromAnsi(std::string_view text);
// Characters the code page cannot hold become '?'.
std::string AnsiFromString(std::u16string_view units);
// Whether AnsiFromString and StringFromAnsi give back the very same units, so that a reader
// of the text can take the units as they are. False where that is not certain.
bool AnsiKeepsString(std::u16string_view units);
// The same for one unit: AnsiKeepsString holds for exactly the strings of units it holds for.
bool AnsiKeepsUnit(char16_t unit);

}  // namespace com
