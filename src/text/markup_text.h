// The text a reader sees in a piece of HTML (a post as a forum marks it up): tags removed,
// line breaks where the markup breaks lines, character references decoded.
#pragma once

#include <string>
#include <string_view>

namespace velthorn {

// UTF-8 in, UTF-8 out. Scripts, styles and comments go whole; <br>, paragraphs, divisions,
// list items, rows, quotes and their citations, preformatted blocks and the sections of
// HTML5 end a line, table cells are set apart by a space, any other tag leaves nothing. Runs of white space in the markup are one space, as a browser shows
// them; lines are trimmed, and blank lines never stand first, last or two in a row.
// A non-breaking space is an ordinary space in the result.
std::string MarkupAsPlainText(std::string_view utf8);

}  // namespace velthorn
