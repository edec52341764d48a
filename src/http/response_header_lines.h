// What WebRequest reads from the raw response header text: the status text, the cookie item
// of a Set-Cookie line, the value of a Location line and that of any header by its name.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "seams/text_types.h"

namespace velthorn {

// The first line from byte 10 on (after "HTTP/1.1 "), up to its CR LF: the status code, a
// space and the reason phrase. Empty when no CR LF follows.
Text StatusTextOf(const Text& headerText);

// Every "Set-Cookie", in any letter case, spelt "Set-Cookie".
Text WithSetCookieSpelledOut(const Text& headerText);

// The line's cookie item (its first name=value pair, trimmed), when the line's header name
// is Set-Cookie; a line that merely mentions set-cookie in its value is no cookie.
std::optional<Text> CookieItemOf(const Text& line);

// The rest of the line when its first 10 bytes are "Location: ", letter case ignored.
std::optional<Text> LocationOf(const Text& line);

// The value of the first header line of that name (letter case ignored), trimmed; none when
// the block has no such line.
std::optional<Text> HeaderValueOf(const Text& headerText, std::string_view name);

// The body length that the response declares (its Content-Length), when its body is to be
// that long: none for a chunked body, a response that has no body (1xx, 204, 304) and a
// length that is not a plain number.
std::optional<std::uint64_t> DeclaredBodyLength(const Text& headerText);

}  // namespace velthorn
