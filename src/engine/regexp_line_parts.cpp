// A few parts a thread even out lines of unequal cost: the pool hands them out in order from
// one counter, so a thread that finished a short part takes the next one.
#include "engine/regexp_line_parts.h"

#include <algorithm>

namespace engine {

namespace {

constexpr std::size_t kPartsPerThread = 4;

bool IsLineTerminator(char16_t unit) { return unit == 0x0A || unit == 0x0D || unit == 0x2028 || unit == 0x2029; }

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
      const auto terminator = std::find_if(subject.begin() + static_cast<std::ptrdiff_t>(share), subject.end(),
                                           IsLineTerminator);
      if (terminator == subject.end()) break;
      const std::size_t after = static_cast<std::size_t>(terminator - subject.begin()) + 1;
      if (after >= size) break;
      if (after > starts.back()) starts.push_back(after);
    }
  }
  starts.push_back(size);
  return starts;
}

}  // namespace engine
