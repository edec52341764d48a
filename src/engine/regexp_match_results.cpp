// Offsets lie in blocks of 32-bit numbers that never move, so a run of many matches grows
// without copying what it has found.
#include "engine/regexp_match_results.h"

#include <algorithm>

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

void MatchResults::AppendAll(const MatchResults& other) {
  for (std::size_t match = 0; match < other.count_;) {
    if (count_ % kMatchesPerBlock == 0) blocks_.emplace_back(new std::uint32_t[kMatchesPerBlock * stride_]);
    // As many matches as fit in this block and lie in one block of the other.
    const std::size_t room = kMatchesPerBlock - count_ % kMatchesPerBlock;
    const std::size_t inOther = kMatchesPerBlock - match % kMatchesPerBlock;
    const std::size_t take = std::min({room, inOther, other.count_ - match});
    const std::uint32_t* from = other.blocks_[match / kMatchesPerBlock].get() + (match % kMatchesPerBlock) * stride_;
    std::copy(from, from + take * stride_, blocks_.back().get() + (count_ % kMatchesPerBlock) * stride_);
    count_ += take;
    match += take;
  }
  LinearSearches += other.LinearSearches;
}

}  // namespace engine
