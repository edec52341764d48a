// Character references of HTML in UTF-8 text: named ones ("&amp;", "&nbsp;", and the legacy
// names also written without the semicolon) and numeric ones ("&#20013;", "&#x4E2D;").
#pragma once

#include <string>
#include <string_view>

namespace velthorn {

// The text with every reference it holds replaced by its characters, as a browser reads them
// in text: an unknown name stays as written, a numeric reference to 0, a surrogate or beyond
// U+10FFFF is U+FFFD, one to 0x80-0x9F the windows-1252 character of that byte.
std::string DecodeHtmlEntities(std::string_view utf8);

}  // namespace velthorn
