// The text of an INI file as the editors that write 配置.ini save it: code page 936, UTF-8
// with or without a byte-order mark, or UTF-16 in either byte order with its mark (what
// Notepad calls "Unicode" and "Unicode big endian").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace profile {

// The file's text in code page 936. A file that starts with a byte-order mark is in that
// encoding; without one, a well-formed UTF-8 file that holds non-ASCII bytes is UTF-8 (Chinese
// text in code page 936 is practically never well-formed UTF-8), anything else is code page
// 936 already. Null when the file says it is UTF-16 or UTF-8 and is not, with the problem in
// `problem` ("UTF-16 text with an odd number of bytes", ...).
std::optional<std::string> ProfileText(std::string_view fileBytes, std::string& problem);

}  // namespace profile
