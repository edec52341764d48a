// The one conversion between UTF-16 and UTF-8, for every layer: the engine's UTF-8 copy of a
// subject, the texts and cells that are shown or written out, the code page stand-ins'
// UTF-8. What has no form in the other encoding (a lone surrogate, an ill-formed UTF-8
// sequence) becomes U+FFFD in text that is shown; the linear engine refuses it instead, so
// that its copy of a subject is never altered (the search then stays with PCRE2).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// What becomes of a lone surrogate or an ill-formed UTF-8 sequence.
enum class IllFormed {
  kReplace,  // U+FFFD in its place (one for each maximal part of an ill-formed sequence)
  kRefuse,   // the conversion fails
};

// The most bytes one code point takes in UTF-8.
inline constexpr std::size_t kMaxUtf8Bytes = 4;

// UTF-16 to UTF-8.

// Appends the UTF-8 of `units` to `out`, with room for all of it made at once. kReplace: true,
// and `replaced` (when given) tells whether a U+FFFD stands for a lone surrogate. kRefuse:
// false at the first lone surrogate, part of the text may have been appended by then.
bool AppendUtf8(std::u16string_view units, std::string& out, IllFormed illFormed, bool* replaced = nullptr);

// The UTF-8 of `units`, a lone surrogate as U+FFFD.
std::string Utf8FromUnits(std::u16string_view units);

// The UTF-8 bytes of the character that starts at `unit` of `text`: 1 to 3, 4 for the first
// unit of a pair of surrogates and 0 for its second, 3 for a lone surrogate (as its code
// point would take, though no copy holds it).
std::size_t Utf8BytesAt(std::u16string_view text, std::size_t unit);

// For writers that look at each character as they write it: the code point that starts at
// unit `at` (a lone surrogate as U+FFFD), `at` moved past it.
char32_t NextCodePoint(std::u16string_view units, std::size_t& at);

// Writes the UTF-8 of a code point that is no surrogate (at most kMaxUtf8Bytes bytes) at `to`
// and gives the end of what it wrote.
char* WriteUtf8(char* to, char32_t codePoint);

// Appends the UTF-8 of one code point; a surrogate or a number beyond U+10FFFF as U+FFFD.
void AppendCodePointUtf8(std::string& out, char32_t codePoint);

// UTF-8 to UTF-16.

// Appends the UTF-16 of `bytes` to `units`, as ICU's UTF-8 converter decodes them. kReplace:
// true, each maximal part of an ill-formed sequence one U+FFFD. kRefuse: false at the first
// ill-formed sequence, `units` as it was before.
bool AppendUnitsFromUtf8(std::string_view bytes, std::u16string& units, IllFormed illFormed);

// The UTF-16 of `bytes`, ill-formed parts as U+FFFD.
std::u16string UnitsFromUtf8(std::string_view bytes);

// True when every byte belongs to a well-formed UTF-8 sequence.
bool IsWellFormedUtf8(std::string_view bytes);

}  // namespace engine
