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
// The units of `text` written from `units` on, as StringFromAnsi gives them, with room for one
// unit a byte (a byte never gives more): for a reader that decodes a large page a part at a
// time into room of its own. The number written; -1 when the code page cannot be had.
std::ptrdiff_t DecodeAnsiInto(std::string_view text, char16_t* units);
// Where a text can be cut into parts that each decode on their own as they do in the whole:
// just after the first byte below 0x80 at or after `from` (such a byte never starts a
// character of two bytes, so the next byte starts a character); npos when there is none.
std::size_t AnsiCutAfter(std::string_view text, std::size_t from);
// The same cut just after a line feed that is a character of its own (the byte before it is
// below 0x80 too), so that each part is whole lines: npos when there is none.
std::size_t AnsiLineCutAfter(std::string_view text, std::size_t from);
// Characters the code page cannot hold become '?'.
std::string AnsiFromString(std::u16string_view units);
// Whether AnsiFromString and StringFromAnsi give back the very same units, so that a reader
// of the text can take the units as they are. False where that is not certain.
bool AnsiKeepsString(std::u16string_view units);
// The same for one unit: AnsiKeepsString holds for exactly the strings of units it holds for.
bool AnsiKeepsUnit(char16_t unit);

}  // namespace com
