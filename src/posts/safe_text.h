// Text from pages and servers as the command line shows it: a control character other than tab
// and line feed never reaches the terminal as it is (ESC could move the cursor, set the title
// or, through OSC 52, the clipboard; BEL rings), but shown escaped.
#pragma once

#include <string>
#include <string_view>

namespace velthorn::posts {

// The escape that shows a control character, for each character below 0x80: "\\x1b" for ESC
// and the other C0 controls and DEL, "\\r" for a carriage return; null for a character that
// stands for itself (tab and line feed among them).
const char* ControlEscape(unsigned char character);

// Appends the UTF-8 text with its control characters escaped: C0 and DEL as above, C1 (U+0080
// to U+009F) as "\\u009b"; a byte that is no part of a UTF-8 character as "\\xff".
void AppendSafeText(std::string& out, std::string_view utf8);

std::string SafeText(std::string_view utf8);

}  // namespace velthorn::posts
