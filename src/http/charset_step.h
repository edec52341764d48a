// The charset step of WebRequest: the charset a page declares in a meta tag, and the
// recoding of the body from that charset through the "Adodb.Stream" component.
#pragma once

#include <optional>
#include <string>

#include "regex/regex_object.h"
#include "seams/text_types.h"

namespace velthorn {

// Runs the meta pattern over the page's first 1024 bytes with the routine's RegexObject;
// false when Create fails. Charset receives the first capture of the first match.
bool FindDeclaredCharset(RegexObject& regex, const Text& pageHead, Text& charset);

// Whether a declared charset calls for recoding: not empty and neither "gbk" nor "gb2312"
// as written (the names in capitals are recoded).
bool NeedsRecoding(const Text& charset);

// The body decoded in the charset, in code page 936. No value when the component cannot be
// created or refuses the charset: the page text then stays undecoded. The empty text when
// ReadText fails.
std::optional<Text> RecodeThroughStream(ByteBuffer body, const Text& charset);

// The same in UTF-16, every character kept (the command line's layouts read pages so).
std::optional<std::u16string> DecodeThroughStream(ByteBuffer body, const Text& charset);

}  // namespace velthorn
