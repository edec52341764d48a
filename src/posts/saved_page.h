// The text of a page saved to a file, as the window reads a page it fetched: decoded as
// WebRequest decodes a body that arrives, by the charset the page declares in its first 1024
// bytes or by one the caller names, and ending at its first zero byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "seams/text_types.h"

namespace velthorn::posts {

enum class SavedPageDecoding {
  AsItStands,  // code page 936 already: the text is the bytes up to the first zero byte
  Recoded,     // `recoded` holds the text
  Refused,     // the named charset is not one the stream component knows
};

// Without `charset`, the charset the page declares ("gbk", "gb2312" or none: as it stands; a
// declared charset the stream refuses leaves the page as it stands, as WebRequest does; a
// declared UTF-16, UTF-32 or UTF-7 reads as UTF-8, as browsers read it). Bytes that are no
// UTF-8 in a page read as UTF-8 become U+FFFD (in code page 936 "?").
// With it, that charset whatever the page declares.
SavedPageDecoding DecodeSavedPage(std::string_view bytes, const std::optional<Text>& charset, Text& recoded);

// The same choice of charset, the page decoded into `units` (every character kept) where it
// is recoded.
SavedPageDecoding DecodeSavedPageUnits(std::string_view bytes, const std::optional<Text>& charset,
                                       std::u16string& units);

// Where the first zero byte is (the end of a page's text), npos when there is none. A large
// page is looked through in parts side by side, so that its memory is also first read (and
// mapped) on several threads.
std::size_t FirstZeroByte(std::string_view bytes);

// The page's text: the bytes, or `recoded` where DecodeSavedPage recodes them, up to the first
// zero byte. None when the named charset is refused.
std::optional<std::string_view> SavedPageText(std::string_view bytes, const std::optional<Text>& charset,
                                              Text& recoded);

// Every character of the page in UTF-16, as the built-in engines' layouts read it: up to its
// first zero byte, decoded by `charset` when given, else by its byte-order mark or the charset
// it declares in its head; without either, a JSON document and a page of well-formed UTF-8 are
// UTF-8, any other page code page 936. None when the named charset is refused.
std::optional<std::u16string> PageUnits(std::string_view bytes, const std::optional<Text>& charset);

// The text of a page's bytes as they arrived (watch's pages), read as SavedPageText reads a
// saved page by the charset it declares. The bytes are taken over: a page that stands as it
// is becomes its own text, not a copy of it.
Text PageTextOf(ByteBuffer bytes);

}  // namespace velthorn::posts
