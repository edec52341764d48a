// UTF-16 to UTF-8 as the Unicode standard defines both, for the linear engine, which reads
// UTF-8: a pair of surrogates is one character of four bytes; a lone surrogate has no UTF-8
// form, so a text that holds one is refused, never altered.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The UTF-8 bytes of the character that starts at `unit` of `text`: 1 to 3, 4 for the first
// unit of a pair of surrogates and 0 for its second, 3 for a lone surrogate (as its code
// point would take, though no copy holds it).
std::size_t Utf8BytesAt(std::u16string_view text, std::size_t unit);

// Appends the UTF-8 of `units` to `out`; false on a lone surrogate (part of the text may
// have been appended by then).
bool AppendUtf8(std::u16string_view units, std::string& out);

}  // namespace engine
