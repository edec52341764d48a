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
#include "engine/worker_pool.h"
#include "http/charset_step.h"
#include "regex/regex_object.h"

namespace velthorn::posts {

namespace {

constexpr std::size_t kCharsetSearchBytes = 1024;
// Below this a page is looked through on one thread; a larger one in parts of about this.
constexpr std::size_t kPartBytes = std::size_t{1} << 21;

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

}  // namespace velthorn::posts
