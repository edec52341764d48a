// The charset step's own routines, with a RegexObject of its own alive through the recoding,
// as in WebRequest, so that COM is initialised for both on this thread.
#include "http/saved_page.h"

#include <algorithm>

#include "http/charset_step.h"
#include "regex/regex_object.h"

namespace velthorn {

namespace {
constexpr std::size_t kCharsetSearchBytes = 1024;
}  // namespace

SavedPageDecoding DecodeSavedPage(std::string_view bytes, const std::optional<Text>& charset, Text& recoded) {
  RegexObject charsetRegex;
  Text name;
  if (charset) {
    name = *charset;
  } else {
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    const Text head(text.substr(0, std::min(text.size(), kCharsetSearchBytes)));
    if (!FindDeclaredCharset(charsetRegex, head, name)) return SavedPageDecoding::AsItStands;
  }
  if (!NeedsRecoding(name)) return SavedPageDecoding::AsItStands;
  std::optional<Text> text = RecodeThroughStream(ByteBuffer(bytes), name);
  if (!text) return charset ? SavedPageDecoding::Refused : SavedPageDecoding::AsItStands;
  recoded = std::move(*text);
  return SavedPageDecoding::Recoded;
}

}  // namespace velthorn
