// Offsets lie in blocks of 32-bit numbers that never move, so a run of many matches grows
// without copying what it has found.
#include "engine/regexp_match_results.h"

namespace engine {

std::u16string_view MatchResults::Text(std::size_t match, int group) const {
  if (!Participated(match, group)) return {};
  return Subject().substr(Start(match, group), End(match, group) - Start(match, group));
}

void MatchResults::Append(const std::size_t* offsets) {
  if (count_ % kMatchesPerBlock == 0) blocks_.emplace_back(new std::uint32_t[kMatchesPerBlock * stride_]);
  std::uint32_t* entry = blocks_.back().get() + (count_ % kMatchesPerBlock) * stride_;
  for (std::size_t i = 0; i < stride_; ++i) entry[i] = offsets[i] == kUnset ? kUnset32 : static_cast<std::uint32_t>(offsets[i]);
  ++count_;
}

}  // namespace engine
