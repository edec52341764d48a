// Runs a pattern of the "VBScript.RegExp" dialect over a UTF-16 subject with PCRE2 (16-bit,
// JIT) and keeps every match as offsets into the one shared copy of the subject.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace com {

struct MatchOptions {
  bool IgnoreCase = false;
  bool Multiline = false;
  bool Global = false;
};

// The matches of one run. Offsets count UTF-16 units; a group that took no part in a
// match has kUnset for both of its ends.
class MatchResults {
 public:
  static constexpr std::size_t kUnset = static_cast<std::size_t>(-1);

  MatchResults(std::shared_ptr<const std::u16string> subject, int groupCount)
      : subject_(std::move(subject)), groupCount_(groupCount) {}

  std::size_t MatchCount() const { return offsets_.size() / Stride(); }
  int GroupCount() const { return groupCount_; }
  const std::u16string& Subject() const { return *subject_; }

  // Group 0 is the whole match.
  std::size_t Start(std::size_t match, int group) const { return offsets_[match * Stride() + 2 * group]; }
  std::size_t End(std::size_t match, int group) const { return offsets_[match * Stride() + 2 * group + 1]; }
  bool Participated(std::size_t match, int group) const { return Start(match, group) != kUnset; }
  std::u16string_view Text(std::size_t match, int group) const;

  // Appends one match: 2 * (GroupCount() + 1) offsets, start and end of each group.
  void Append(const std::size_t* offsets);

 private:
  std::size_t Stride() const { return 2 * static_cast<std::size_t>(groupCount_ + 1); }

  std::shared_ptr<const std::u16string> subject_;
  int groupCount_;
  std::vector<std::size_t> offsets_;
};

// Each search of a match-limited run may take this many steps of the engine at one starting
// point: far more than a lazy scan along a 50 MB line needs, and reached within a fraction
// of a second by catastrophic backtracking such as "(a+)+$" on a long subject.
inline constexpr std::uint32_t kMatchStepLimit = 100'000'000;

// Each search stays within the step limit, but a pattern can take nearly that many steps
// for every match of a long subject; the searches of one run stop after this long. A thread
// page of 10 MB takes a few milliseconds.
inline constexpr std::chrono::milliseconds kRunTimeLimit{2000};

// The matches of the pattern, all of them with Global, else at most the first. Null when
// the pattern does not compile, the subject is not valid UTF-16, a search exceeds the
// engine's limits or the run exceeds runTimeLimit. After an empty match the next search
// starts one character further on, as the dialect's engine does.
std::shared_ptr<const MatchResults> FindMatches(std::u16string_view pattern, const MatchOptions& options,
                                                std::shared_ptr<const std::u16string> subject,
                                                std::chrono::milliseconds runTimeLimit = kRunTimeLimit);

}  // namespace com
