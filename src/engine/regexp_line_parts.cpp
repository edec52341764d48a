// A few parts a thread even out lines of unequal cost: the pool hands them out in order from
// one counter, so a thread that finished a short part takes the next one.
#include "engine/regexp_line_parts.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>

namespace engine {

namespace {

constexpr std::size_t kPartsPerThread = 4;

bool IsLineTerminator(char16_t unit) { return unit == 0x0A || unit == 0x0D || unit == 0x2028 || unit == 0x2029; }

// The first line terminator at or after `from`, else the subject's end: eight units at a time
// where the processor compares them at once, for a page of one long line is looked through
// to its end.
std::size_t NextLineTerminator(std::u16string_view subject, std::size_t from) {
  std::size_t at = from;
#ifdef __SSE2__
  const __m128i lineFeed = _mm_set1_epi16(0x0A);
  const __m128i carriageReturn = _mm_set1_epi16(0x0D);
  const __m128i separators = _mm_set1_epi16(0x2029);  // U+2028 and U+2029 with their last bit set
  const __m128i lastBit = _mm_set1_epi16(1);
  for (; at + 8 <= subject.size(); at += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(subject.data() + at));
    const __m128i terminators =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, lineFeed), _mm_cmpeq_epi16(units, carriageReturn)),
                     _mm_cmpeq_epi16(_mm_or_si128(units, lastBit), separators));
    if (const auto found = static_cast<unsigned>(_mm_movemask_epi8(terminators)); found != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(found)) / 2;
    }
  }
#endif
  for (; at < subject.size(); ++at) {
    if (IsLineTerminator(subject[at])) return at;
  }
  return subject.size();
}

}  // namespace

std::vector<std::size_t> LineParts(std::u16string_view subject, unsigned threads, std::size_t fromUnits) {
  const std::size_t size = subject.size();
  const std::size_t from = std::max<std::size_t>(1, fromUnits);
  std::vector<std::size_t> starts{0};
  if (threads > 1 && size >= from) {
    const std::size_t minPart = std::max<std::size_t>(1, from / 4);
    const std::size_t parts = std::max<std::size_t>(1, std::min<std::size_t>(std::size_t{threads} * kPartsPerThread, size / minPart));
    for (std::size_t part = 1; part < parts; ++part) {
      const std::size_t share = std::max(starts.back(), size / parts * part);
      const std::size_t terminator = NextLineTerminator(subject, share);
      if (terminator == size) break;
      const std::size_t after = terminator + 1;
      if (after >= size) break;
      if (after > starts.back()) starts.push_back(after);
    }
  }
  starts.push_back(size);
  return starts;
}

}  // namespace engine
