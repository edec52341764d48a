// Runs a pattern of the "VBScript.RegExp" dialect over a UTF-16 subject and keeps every match
// as offsets into the one shared copy of the subject. PCRE2 (16-bit, JIT) finds the matches;
// a search that takes more than a small step budget is handed to the linear-time engine
// (RE2), which finds the same next match, and the run goes on with PCRE2 after it. So no
// page stalls the matcher or loses a match, wherever the linear engine can run the pattern.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/regexp_compiled_code.h"
#include "engine/regexp_line_parts.h"
#include "engine/regexp_match_results.h"
#include "engine/regexp_pattern.h"
#include "engine/unit_string.h"

namespace engine {

// Which engines a run uses. The product runs kBacktrackingWithFallback; the others let tests
// (and the command line's --regexp-engine) run the same searches on one engine alone.
enum class MatchEngine {
  kBacktrackingWithFallback,
  // A step budget of 0: every search by the linear engine, where it can run the pattern.
  kLinear,
  // PCRE2 alone, with the limits of patterns the linear engine cannot run.
  kBacktrackingOnly,
};

// How a run searches, whatever its pattern: the product's way unless its caller asks for
// another.
struct SearchChoice {
  MatchEngine Engine = MatchEngine::kBacktrackingWithFallback;
  // A global run of a line-local pattern over a subject of this many units or more is split
  // into parts of whole lines, searched side by side (regexp_line_parts.h).
  std::size_t LinePartsFromUnits = kLinePartsFromUnits;
};

struct MatchOptions {
  bool IgnoreCase = false;
  bool Multiline = false;
  bool Global = false;
  SearchChoice Search{};
};

// Each search may take this many steps of the backtracking engine at one starting point
// (tens of microseconds) before the linear engine takes the search over: far more than a
// post of a thread page needs, and reached at once by a search that would try every split
// of a long line.
inline constexpr std::uint32_t kSearchStepBudget = 10'000;

// For a pattern the linear engine cannot run (back references, look-ahead), a search fails
// the run beyond this many steps at one starting point: far more than a lazy scan along a
// 50 MB line needs, and reached within a fraction of a second by catastrophic backtracking
// such as "(a+)\1+$" on a long subject.
inline constexpr std::uint32_t kMatchStepLimit = 100'000'000;

// For such a pattern each search stays within the step limit, but a pattern can take
// nearly that many steps for every match of a long subject; the searches of one run stop
// after this long.
inline constexpr std::chrono::milliseconds kRunTimeLimit{2000};

// Takes the matches of a run one at a time, as they are found.
class MatchSink {
 public:
  virtual ~MatchSink() = default;
  // Before the first match: the number of the pattern's groups.
  virtual void Begin(int groupCount) = 0;
  // One match: 2 * (groupCount + 1) offsets in UTF-16 units, the start and end of the whole
  // match and of each group (MatchResults::kUnset for a group that took no part). False
  // ends the run there.
  virtual bool Take(const std::size_t* offsets) = 0;

  // How many searches of the run the linear engine made.
  std::size_t LinearSearches = 0;
};

// One run of a pattern made ready for texts that are searched one at a time, each as if it
// were the whole subject: the parts of a large page, each decoded and searched on its own by
// whichever thread takes it. The pattern is translated and compiled once, and the run's time
// limit counts from Prepare for every part. Only read once made: parts may be searched on
// several threads at once.
class PreparedRun {
 public:
  // Null when the pattern does not compile; `failure` says why.
  static std::unique_ptr<const PreparedRun> Prepare(std::u16string_view pattern, const MatchOptions& options,
                                                    std::u16string& failure,
                                                    std::chrono::milliseconds runTimeLimit = kRunTimeLimit);

  int GroupCount() const { return translated_.GroupCount; }
  // A global run's matches are those of the subject's lines searched in parts, each part on
  // its own (TranslatedPattern::LineLocal), when every part ends just after a line terminator.
  bool SearchesLinesApart() const { return options_.Global && translated_.LineLocal; }
  // Whether a search can still fail the run now that the pattern compiled: where the linear
  // engine cannot take over a search that reaches the step budget (or is not to), a limit or
  // the time limit can end the run part of the way through.
  bool MayFailWhileSearching() const;

  // Runs the pattern over `text` as StreamMatches does over a subject; false when the text is
  // too long for a run or a search fails, `failure` saying why.
  bool Stream(std::u16string_view text, bool knownValidUtf16, MatchSink& sink, std::u16string& failure) const;

 private:
  PreparedRun(TranslatedPattern translated, const MatchOptions& options, std::chrono::milliseconds runTimeLimit)
      : translated_(std::move(translated)),
        options_(options),
        runTimeLimit_(runTimeLimit),
        deadline_(std::chrono::steady_clock::now() + runTimeLimit) {}

  TranslatedPattern translated_;
  MatchOptions options_;
  std::chrono::milliseconds runTimeLimit_;
  std::chrono::steady_clock::time_point deadline_;
  std::shared_ptr<const Pcre2Code> code_;
};

// Runs the pattern as FindMatches does, handing each match to `sink` as it is found instead
// of keeping it: the run needs the memory of one match whatever their number. False when
// FindMatches would give null, `failure` saying why; the sink may have taken matches before
// a limit ended the run.
bool StreamMatches(std::u16string_view pattern, const MatchOptions& options, const UnitString& subject,
                   MatchSink& sink, std::u16string& failure, std::chrono::milliseconds runTimeLimit = kRunTimeLimit);

// The matches of the pattern, all of them with Global, else at most the first. Null when
// the pattern does not compile, the subject is not valid UTF-16 (it is checked once, unless
// its maker knows it valid) or longer than kMaxSubjectUnits, or (for a pattern the
// linear engine cannot run) a search exceeds the engine's limits or the run exceeds
// runTimeLimit; `failure` then says why. After an empty match the next search starts one
// character further on, as the dialect's engine does.
std::shared_ptr<const MatchResults> FindMatches(std::u16string_view pattern, const MatchOptions& options,
                                                std::shared_ptr<const UnitString> subject, std::u16string& failure,
                                                std::chrono::milliseconds runTimeLimit = kRunTimeLimit);

}  // namespace engine
