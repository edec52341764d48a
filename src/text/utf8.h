// Texts (code page 936) to and from UTF-8, for what arrives or leaves in UTF-8: our own
// source literals, the command line, Qt and JSON. UTF-16 units to and from UTF-8 are the
// engine's (engine/utf_conversion.h).
#pragma once

#include <string>
#include <string_view>

#include "seams/text_types.h"

namespace velthorn {

// Characters that code page 936 cannot hold become '?'; invalid UTF-8 becomes the
// replacement character first, so it comes out as '?' too.
Text TextFromUtf8(std::string_view utf8);

// Invalid or truncated code page 936 sequences become U+FFFD.
std::string TextToUtf8(const Text& text);

}  // namespace velthorn
