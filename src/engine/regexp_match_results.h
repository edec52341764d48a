// The matches of one run of a pattern over a shared UTF-16 subject, kept as offsets into
// that subject: the texts of matches and groups are stretches of it, made only when asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/unit_string.h"

namespace engine {

// The matches of one run. Offsets count UTF-16 units; a group that took no part in a
// match has kUnset for both of its ends.
class MatchResults {
 public:
  static constexpr std::size_t kUnset = static_cast<std::size_t>(-1);
  // The longest subject a run takes: its offsets are kept in 32 bits.
  static constexpr std::size_t kMaxSubjectUnits = 0xFFFFFFFEu;

  // The offsets of one match, as long as its results live. Group 0 is the whole match.
  class Match {
   public:
    std::size_t Start(int group) const { return Value(2 * static_cast<std::size_t>(group)); }
    std::size_t End(int group) const { return Value(2 * static_cast<std::size_t>(group) + 1); }
    bool Participated(int group) const { return Start(group) != kUnset; }

   private:
    friend class MatchResults;
    explicit Match(const std::uint32_t* offsets) : offsets_(offsets) {}
    std::size_t Value(std::size_t index) const {
      const std::uint32_t value = offsets_[index];
      return value == kUnset32 ? kUnset : value;
    }
    const std::uint32_t* offsets_;
  };

  MatchResults(std::shared_ptr<const UnitString> subject, int groupCount)
      : subject_(std::move(subject)), groupCount_(groupCount), stride_(2 * static_cast<std::size_t>(groupCount + 1)) {}

  std::size_t MatchCount() const { return count_; }
  int GroupCount() const { return groupCount_; }
  std::u16string_view Subject() const { return subject_->View(); }
  const std::shared_ptr<const UnitString>& SharedSubject() const { return subject_; }

  // Match `match` (below MatchCount()). A reader going through the matches in order keeps
  // `block` from call to call (0 at first): the match is then found at once.
  Match At(std::size_t match, std::size_t& block) const;
  Match At(std::size_t match) const {
    std::size_t block = 0;
    return At(match, block);
  }
  std::size_t Start(std::size_t match, int group) const { return At(match).Start(group); }
  std::size_t End(std::size_t match, int group) const { return At(match).End(group); }
  bool Participated(std::size_t match, int group) const { return At(match).Participated(group); }
  std::u16string_view Text(std::size_t match, int group) const;

  // Appends one match: 2 * (GroupCount() + 1) offsets, start and end of each group.
  void Append(const std::size_t* offsets);
  // Appends every match of `other`, a run over the same subject with as many groups, whose
  // matches all follow these, by taking over its storage: nothing is copied.
  void AppendAll(MatchResults&& other);

  // How many searches of the run the linear engine made.
  std::size_t LinearSearches = 0;

 private:
  // The offsets lie in blocks of up to this many matches, which stay where they are as more
  // come; only blocks taken over from another run can hold fewer before the last one.
  static constexpr std::size_t kMatchesPerBlock = 1024;
  static constexpr std::uint32_t kUnset32 = 0xFFFFFFFFu;

  struct Block {
    std::unique_ptr<std::uint32_t[]> Offsets;
    std::size_t Count = 0;
  };

  std::shared_ptr<const UnitString> subject_;
  int groupCount_;
  std::size_t stride_;
  std::size_t count_ = 0;
  std::vector<Block> blocks_;
  std::vector<std::size_t> firsts_;  // the first match of each block
  bool full_ = true;                 // every block but the last holds kMatchesPerBlock matches
};

}  // namespace engine
