// The charset step's own routines, with a RegexObject of its own alive through the recoding,
// as in WebRequest, so that COM is initialised for both on this thread.
#include "posts/saved_page.h"

#include <algorithm>
#include <vector>

#include "engine/search_threads.h"
#include "engine/worker_pool.h"
#include "http/charset_step.h"
#include "regex/regex_object.h"
#include "winapi/com/charset_labels.h"

namespace velthorn::posts {

namespace {

constexpr std::size_t kCharsetSearchBytes = 1024;
// Below this a page is looked through on one thread; a larger one in parts of about this.
constexpr std::size_t kPartBytes = std::size_t{1} << 21;

// A declaration found by reading the page's bytes as ASCII cannot be of a charset of two or
// four bytes a character, whose ASCII letters would each stand beside zero bytes; nor is UTF-7
// a charset pages are read in. Browsers read a page that declares one of them as UTF-8.
Text CharsetToReadIn(const Text& declared) {
  const std::string label = com::NormalizeCharsetLabel(std::u16string(declared.begin(), declared.end()));
  const com::CharsetLabelGroup* group = com::FindCharsetLabelGroup(label);
  const bool twoBytes = group != nullptr && (group->CodePage == 1200 || group->CodePage == 1201);
  const bool otherUnicodeForm = label.starts_with("utf-32") || label.starts_with("ucs-4") || label == "utf-7";
  return twoBytes || otherUnicodeForm ? Text("utf-8") : declared;
}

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
    name = CharsetToReadIn(name);
  }
  if (!NeedsRecoding(name)) return SavedPageDecoding::AsItStands;
  std::optional<Text> text = RecodeThroughStream(ByteBuffer(bytes), name);
  if (!text) return charset ? SavedPageDecoding::Refused : SavedPageDecoding::AsItStands;
  recoded = std::move(*text);
  return SavedPageDecoding::Recoded;
}

std::size_t FirstZeroByte(std::string_view bytes) {
  const std::size_t parts = bytes.size() / kPartBytes;
  if (parts < 2) return bytes.find('\0');
  std::vector<std::size_t> found(parts, std::string_view::npos);
  engine::RunOnThreads(parts, engine::SearchThreads(), [&](std::size_t part) {
    const std::size_t from = bytes.size() / parts * part;
    const std::size_t to = part + 1 == parts ? bytes.size() : bytes.size() / parts * (part + 1);
    const std::size_t at = bytes.substr(from, to - from).find('\0');
    if (at != std::string_view::npos) found[part] = from + at;
  });
  return *std::min_element(found.begin(), found.end());
}

std::optional<std::string_view> SavedPageText(std::string_view bytes, const std::optional<Text>& charset,
                                              Text& recoded) {
  std::string_view text = bytes;
  switch (DecodeSavedPage(bytes, charset, recoded)) {
    case SavedPageDecoding::Refused: return std::nullopt;
    case SavedPageDecoding::Recoded: text = recoded; break;
    case SavedPageDecoding::AsItStands: break;
  }
  return text.substr(0, FirstZeroByte(text));
}

Text PageTextOf(ByteBuffer bytes) {
  Text recoded;
  if (DecodeSavedPage(bytes, std::nullopt, recoded) == SavedPageDecoding::Recoded) bytes = std::move(recoded);
  bytes.resize(std::min(bytes.size(), FirstZeroByte(bytes)));
  return bytes;
}

}  // namespace velthorn::posts
