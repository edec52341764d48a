// The charset step's own routines, with a RegexObject of its own alive through the recoding,
// as in WebRequest, so that COM is initialised for both on this thread.
#include "posts/saved_page.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <vector>

#include "engine/search_threads.h"
#include "engine/utf_conversion.h"
#include "text/text_operations.h"
#include "text/utf8.h"
#include "winapi/com/ansi_string.h"
#include "engine/worker_pool.h"
#include "http/charset_step.h"
#include "regex/regex_object.h"
#include "winapi/com/charset_labels.h"

namespace velthorn::posts {

namespace {

constexpr std::size_t kCharsetSearchBytes = 1024;
// Below this a page is looked through on one thread; a larger one in parts of about this.
constexpr std::size_t kPartBytes = std::size_t{1} << 21;

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool IsUtf8Name(const Text& charset) { return TextCompare(charset, "utf-8") == 0 || TextCompare(charset, "utf8") == 0; }

// Where a page declares its charset: its first 1024 bytes as the window reads them, and up to
// the end of its head (at most 64 KiB), where a saved page's added lines may have pushed it.
std::string_view HeadOf(std::string_view bytes) {
  constexpr std::size_t kLongestHead = std::size_t{1} << 16;
  const std::string_view start = bytes.substr(0, kLongestHead);
  const std::size_t end = start.find("</head>");
  return start.substr(0, std::max(kCharsetSearchBytes, end == std::string_view::npos ? start.size() : end));
}

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool StartsLikeJson(std::string_view bytes) {
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && (bytes[first] == '{' || bytes[first] == '[');
}

// Where the first zero byte is, npos when there is none: sixty-four bytes at a time where the
// processor compares sixteen at once (the C library's memchr of the Windows build, Wine's
// among them, looks at one byte at a time: 7 ms for a 20 MB page).
std::size_t FindZeroByte(std::string_view bytes) {
  std::size_t at = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  const auto* data = reinterpret_cast<const __m128i*>(bytes.data());
  for (; at + 64 <= bytes.size(); at += 64, data += 4) {
    const __m128i first = _mm_min_epu8(_mm_loadu_si128(data), _mm_loadu_si128(data + 1));
    const __m128i second = _mm_min_epu8(_mm_loadu_si128(data + 2), _mm_loadu_si128(data + 3));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(first, second), zero)) != 0) break;
  }
  for (; at + 16 <= bytes.size(); at += 16) {
    const auto found = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at)), zero)));
    if (found != 0) return at + static_cast<std::size_t>(std::countr_zero(found));
  }
#endif
  const std::size_t rest = bytes.substr(at).find('\0');
  return rest == std::string_view::npos ? rest : at + rest;
}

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

// The charset a saved page is read in: the one named, else the one it declares; none where it
// stands as code page 936. `charsetRegex` keeps COM initialised through the caller's recoding.
std::optional<Text> CharsetToRecode(RegexObject& charsetRegex, std::string_view bytes,
                                    const std::optional<Text>& charset) {
  Text name;
  if (charset) {
    name = *charset;
  } else {
    // The page's first bytes, up to a zero byte: only they are looked at (the rest of a large
    // page is not even read).
    const std::string_view first = bytes.substr(0, kCharsetSearchBytes);
    const Text head(first.substr(0, first.find('\0')));
    if (!FindDeclaredCharset(charsetRegex, head, name)) return std::nullopt;
    name = CharsetToReadIn(name);
  }
  if (!NeedsRecoding(name)) return std::nullopt;
  return name;
}

// What a recoding that gave `decoded` makes of the page.
template <typename Decoded>
SavedPageDecoding Outcome(std::optional<Decoded> decoded, const std::optional<Text>& charset, Decoded& recoded) {
  if (!decoded) return charset ? SavedPageDecoding::Refused : SavedPageDecoding::AsItStands;
  recoded = std::move(*decoded);
  return SavedPageDecoding::Recoded;
}

}  // namespace

SavedPageDecoding DecodeSavedPage(std::string_view bytes, const std::optional<Text>& charset, Text& recoded) {
  RegexObject charsetRegex;
  const std::optional<Text> name = CharsetToRecode(charsetRegex, bytes, charset);
  if (!name) return SavedPageDecoding::AsItStands;
  return Outcome(RecodeThroughStream(ByteBuffer(bytes), *name), charset, recoded);
}

SavedPageDecoding DecodeSavedPageUnits(std::string_view bytes, const std::optional<Text>& charset,
                                       std::u16string& units) {
  RegexObject charsetRegex;
  const std::optional<Text> name = CharsetToRecode(charsetRegex, bytes, charset);
  if (!name) return SavedPageDecoding::AsItStands;
  // UTF-8 by its own rules, an ill-formed sequence as U+FFFD, as the stream reads it.
  if (IsUtf8Name(*name)) {
    units = engine::UnitsFromUtf8(bytes);
    return SavedPageDecoding::Recoded;
  }
  return Outcome(DecodeThroughStream(ByteBuffer(bytes), *name), charset, units);
}

std::size_t FirstZeroByte(std::string_view bytes) {
  const std::size_t parts = bytes.size() / kPartBytes;
  if (parts < 2) return FindZeroByte(bytes);
  std::vector<std::size_t> found(parts, std::string_view::npos);
  engine::RunOnThreads(parts, engine::SearchThreads(), [&](std::size_t part) {
    const std::size_t from = bytes.size() / parts * part;
    const std::size_t to = part + 1 == parts ? bytes.size() : bytes.size() / parts * (part + 1);
    const std::size_t at = FindZeroByte(bytes.substr(from, to - from));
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

std::optional<std::u16string> PageUnits(std::string_view bytes, const std::optional<Text>& charset) {
  bytes = bytes.substr(0, FirstZeroByte(bytes));
  // Alive through the decoding, as in DecodeSavedPage: COM stays initialised for the stream.
  RegexObject charsetRegex;
  Text name;
  if (charset) {
    name = *charset;
  } else if (bytes.starts_with(kUtf8ByteOrderMark)) {
    return engine::UnitsFromUtf8(bytes.substr(kUtf8ByteOrderMark.size()));
  } else if (!FindDeclaredCharset(charsetRegex, Text(HeadOf(bytes)), name) || name.empty()) {
    // Nothing declared: a JSON document is UTF-8, and so is a page whose bytes are UTF-8 (a
    // browser tells it as well), else it is the window's code page.
    name = StartsLikeJson(bytes) || (!IsAscii(bytes) && engine::IsWellFormedUtf8(bytes)) ? "utf-8" : "";
  } else {
    name = CharsetToReadIn(name);
  }
  if (IsUtf8Name(name)) return engine::UnitsFromUtf8(bytes);
  if (NeedsRecoding(name)) {
    if (std::optional<std::u16string> units = DecodeThroughStream(ByteBuffer(bytes), name)) return units;
    if (charset) return std::nullopt;
  }
  return com::StringFromAnsi(bytes);
}

Text PageTextOf(ByteBuffer bytes) {
  Text recoded;
  if (DecodeSavedPage(bytes, std::nullopt, recoded) == SavedPageDecoding::Recoded) bytes = std::move(recoded);
  bytes.resize(std::min(bytes.size(), FirstZeroByte(bytes)));
  return bytes;
}

}  // namespace velthorn::posts
