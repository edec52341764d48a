// The charset step's own routines, with a RegexObject of its own alive through the recoding,
// as in WebRequest, so that COM is initialised for both on this thread.
#include "posts/saved_page.h"

#include "http/charset_step.h"
#include "regex/regex_object.h"

namespace velthorn::posts {

namespace {
constexpr std::size_t kCharsetSearchBytes = 1024;
}  // namespace

SavedPageDecoding DecodeSavedPage(std::string_view bytes, const std::optional<Text>& charset, Text& recoded) {
  RegexObject charsetRegex;
  Text name;
  if (charset) {
    name = *charset;
  } else {
    // The page's first bytes, up to a zero byte: only they are looked at (the rest of a large
    // page is not even read).
    const std::string_view first = bytes.substr(0, kCharsetSearchBytes);
    const Text head(first.substr(0, first.find('\0')));
    if (!FindDeclaredCharset(charsetRegex, head, name)) return SavedPageDecoding::AsItStands;
  }
  if (!NeedsRecoding(name)) return SavedPageDecoding::AsItStands;
  std::optional<Text> text = RecodeThroughStream(ByteBuffer(bytes), name);
  if (!text) return charset ? SavedPageDecoding::Refused : SavedPageDecoding::AsItStands;
  recoded = std::move(*text);
  return SavedPageDecoding::Recoded;
}

}  // namespace velthorn::posts
