// Texts to and from UTF-8, for what arrives or leaves in UTF-8: our own source literals,
// the command line, Qt and JSON.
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

// UTF-16 units as UTF-8, as TextToUtf8 gives them for a text that holds them all.
std::string UnitsToUtf8(std::u16string_view units);

// UTF-8 as UTF-16 units, every character kept; invalid UTF-8 becomes U+FFFD.
std::u16string UnitsFromUtf8(std::string_view utf8);

}  // namespace velthorn
