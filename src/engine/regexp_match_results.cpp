// Offsets lie in blocks of 32-bit numbers that never move, so a run of many matches grows
// without copying what it has found, and the parts of a run split after line terminators
// are joined by handing their blocks over.
#include "engine/regexp_match_results.h"

#include <algorithm>

namespace engine {

MatchResults::Match MatchResults::At(std::size_t match, std::size_t& block) const {
  if (full_) {
    block = match / kMatchesPerBlock;
  } else if (block >= blocks_.size() || match < firsts_[block] || match >= firsts_[block] + blocks_[block].Count) {
    // Not the block of the last match read, nor the next: looked for among the blocks.
    if (block + 1 < blocks_.size() && match >= firsts_[block + 1] && match < firsts_[block + 1] + blocks_[block + 1].Count) {
      ++block;
    } else {
      block = static_cast<std::size_t>(std::upper_bound(firsts_.begin(), firsts_.end(), match) - firsts_.begin()) - 1;
    }
  }
  return Match(blocks_[block].Offsets.get() + (match - firsts_[block]) * stride_);
}

std::u16string_view MatchResults::Text(std::size_t match, int group) const {
  const Match found = At(match);
  if (!found.Participated(group)) return {};
  return Subject().substr(found.Start(group), found.End(group) - found.Start(group));
}

void MatchResults::Append(const std::size_t* offsets) {
  if (blocks_.empty() || blocks_.back().Count == kMatchesPerBlock) {
    blocks_.push_back(Block{std::unique_ptr<std::uint32_t[]>(new std::uint32_t[kMatchesPerBlock * stride_]), 0});
    firsts_.push_back(count_);
  }
  Block& last = blocks_.back();
  std::uint32_t* entry = last.Offsets.get() + last.Count * stride_;
  for (std::size_t i = 0; i < stride_; ++i) entry[i] = offsets[i] == kUnset ? kUnset32 : static_cast<std::uint32_t>(offsets[i]);
  ++last.Count;
  ++count_;
}

void MatchResults::AppendAll(MatchResults&& other) {
  if (other.count_ == 0) return;
  if (!blocks_.empty() && blocks_.back().Count != kMatchesPerBlock) full_ = false;
  full_ = full_ && other.full_;
  for (std::size_t index = 0; index < other.blocks_.size(); ++index) {
    firsts_.push_back(count_ + other.firsts_[index]);
    blocks_.push_back(std::move(other.blocks_[index]));
  }
  count_ += other.count_;
  LinearSearches += other.LinearSearches;
  other.blocks_.clear();
  other.firsts_.clear();
  other.count_ = 0;
}

}  // namespace engine
