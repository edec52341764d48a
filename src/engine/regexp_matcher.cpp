// Compiles once per process (engine/regexp_compiled_code.h), checks the subject's UTF-16 once
// (on the first search, which starts at offset 0) unless its maker knows it valid, and passes
// PCRE2_NO_UTF_CHECK on every later search: without it each search would rescan the whole
// subject. The linear engine compiles its pattern and converts the subject only when a
// search first needs it, so a page where PCRE2 never trips pays nothing for it.
//
// A global run of a line-local pattern (engine/regexp_pattern.h) over a large subject is
// searched in parts split after line terminators, each part on its own as if it were the
// whole subject (every match lies within one line, and nothing the pattern looks at lies
// beyond it), on a few threads; the parts' matches are joined in order. Each part has the
// step budget, the linear engine and the limits of a whole run; the deadline is the run's.
#include "engine/regexp_matcher.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <mutex>
#include <optional>

#include "engine/regexp_compiled_code.h"
#include "engine/regexp_line_parts.h"
#include "engine/worker_pool.h"
#include "engine/regexp_linear_search.h"
#include "engine/regexp_pattern.h"
#include "engine/search_threads.h"

namespace engine {

namespace {

struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextDeleter {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

// The JIT stack grows on demand up to this size; a pattern that needs more fails the run
// (or, where it can, goes to the linear engine).
constexpr PCRE2_SIZE kJitStackStart = 32 * 1024;
constexpr PCRE2_SIZE kJitStackMaximum = 64 * 1024 * 1024;

// JIT stacks kept for later searches: a search takes one for itself and gives it back, so
// that the parts of a large run (and the runs after it) do not each map and unmap a stack
// of kJitStackMaximum while other threads fault their pages in. Never freed: there are at
// most as many as searches ever ran at once.
class JitStacks {
 public:
  static JitStacks& Get() {
    static auto* stacks = new JitStacks;
    return *stacks;
  }
  pcre2_jit_stack* Take() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!free_.empty()) {
        pcre2_jit_stack* stack = free_.back();
        free_.pop_back();
        return stack;
      }
    }
    return pcre2_jit_stack_create(kJitStackStart, kJitStackMaximum, nullptr);
  }
  void Give(pcre2_jit_stack* stack) {
    const std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(stack);
  }

 private:
  std::mutex mutex_;
  std::vector<pcre2_jit_stack*> free_;
};

// A JIT stack of the pool for the length of one search.
class PooledJitStack {
 public:
  PooledJitStack() : stack_(JitStacks::Get().Take()) {}
  ~PooledJitStack() {
    if (stack_ != nullptr) JitStacks::Get().Give(stack_);
  }
  PooledJitStack(const PooledJitStack&) = delete;
  PooledJitStack& operator=(const PooledJitStack&) = delete;
  pcre2_jit_stack* get() const { return stack_; }

 private:
  pcre2_jit_stack* stack_;
};
// The same bound for the interpreter, in case JIT is not available.
constexpr std::uint32_t kHeapLimitKibibytes = 256 * 1024;

// The callout that opens a pattern without the linear engine: it makes PCRE2 give up
// several start-of-match optimisations, so only such patterns have it.
constexpr std::u16string_view kDeadlineCallout = u"(?C1)";

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::u16string Decimal(std::size_t value) {
  std::u16string digits;
  for (char c : std::to_string(value)) digits += static_cast<char16_t>(c);
  return digits;
}

std::u16string Pcre2Message(int error) {
  PCRE2_UCHAR buffer[256];
  const int length = pcre2_get_error_message(error, buffer, sizeof buffer / sizeof buffer[0]);
  if (length <= 0) return u"error " + Decimal(static_cast<std::size_t>(std::abs(error)));
  return std::u16string(reinterpret_cast<const char16_t*>(buffer), static_cast<std::size_t>(length));
}

std::u16string SyntaxError(std::size_t offset, std::u16string_view reason) {
  return u"syntax error at offset " + Decimal(offset) + u": " + std::u16string(reason);
}

std::u16string CompileFailure(int error, std::size_t patternOffset) {
  switch (error) {
    case PCRE2_ERROR_PATTERN_TOO_LARGE:
    case PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP:
    case PCRE2_ERROR_TOO_MANY_CAPTURES:
    case PCRE2_ERROR_HEAP_FAILED:
      return u"the pattern is too large: " + Pcre2Message(error);
    default:
      return SyntaxError(patternOffset, Pcre2Message(error));
  }
}

std::u16string SearchFailure(int error, std::chrono::milliseconds runTimeLimit) {
  switch (error) {
    case PCRE2_ERROR_MATCHLIMIT:
    case PCRE2_ERROR_DEPTHLIMIT:
      return u"step budget exceeded: a search took more than " + Decimal(kMatchStepLimit) + u" steps at one position";
    case PCRE2_ERROR_JIT_STACKLIMIT:
      return u"stack limit exceeded: a search needed more than " + Decimal(kJitStackMaximum >> 20) + u" MiB";
    case PCRE2_ERROR_HEAPLIMIT:
      return u"memory limit exceeded: a search needed more than " + Decimal(kHeapLimitKibibytes >> 10) + u" MiB";
    case PCRE2_ERROR_CALLOUT:
      return u"time limit exceeded: the searches took more than " +
             Decimal(static_cast<std::size_t>(runTimeLimit.count())) + u" ms";
    case PCRE2_ERROR_NOMEMORY:
      return u"out of memory";
    default:
      if (error <= PCRE2_ERROR_UTF16_ERR1 && error >= PCRE2_ERROR_UTF16_ERR3) return u"the subject is not valid UTF-16";
      return u"the search failed: " + Pcre2Message(error);
  }
}

// The limits a search can reach that the linear engine lifts.
bool IsBacktrackingLimit(int error) {
  return error == PCRE2_ERROR_MATCHLIMIT || error == PCRE2_ERROR_DEPTHLIMIT || error == PCRE2_ERROR_JIT_STACKLIMIT ||
         error == PCRE2_ERROR_HEAPLIMIT;
}

// The run's deadline, looked at by a callout that opens the pattern, so at every starting
// position a search tries: one try is bounded by the step limit, the tries together by this.
struct RunDeadline {
  std::chrono::steady_clock::time_point At;
};

int StopAfterDeadline(pcre2_callout_block*, void* deadline) {
  return std::chrono::steady_clock::now() > static_cast<const RunDeadline*>(deadline)->At ? PCRE2_ERROR_CALLOUT : 0;
}

std::shared_ptr<const pcre2_code> Compile(const TranslatedPattern& translated, const MatchOptions& options,
                                          bool withDeadline, std::u16string& failure) {
  std::uint32_t flags = PCRE2_UTF | PCRE2_MATCH_UNSET_BACKREF | PCRE2_NEVER_UCP | PCRE2_NEVER_BACKSLASH_C;
  if (options.IgnoreCase) flags |= PCRE2_CASELESS;
  int error = 0;
  std::size_t errorOffset = 0;
  const std::u16string_view prefix = withDeadline ? kDeadlineCallout : std::u16string_view();
  const std::u16string full = std::u16string(prefix) + translated.Pcre2Pattern;
  std::shared_ptr<const pcre2_code> code = CompiledCode(full, flags, error, errorOffset);
  if (!code) {
    const std::size_t offset = errorOffset > prefix.size() ? errorOffset - prefix.size() : 0;
    failure = CompileFailure(error, translated.PatternOffsetOf(offset));
  }
  return code;
}

// A tripped search's match, once the linear engine has found where it lies, is taken again
// by PCRE2 anchored at its start, with this many steps for each unit of its length: an
// ordinary long match (a lazy scan along a long line) costs what it costs PCRE2, and only a
// match that would explode again leaves its groups to the linear engine's slower pass.
constexpr std::uint64_t kAnchoredStepsPerUnit = 16;

// One compiled pattern over one subject, with the offsets of its last match.
class Pcre2Search {
 public:
  Pcre2Search(const pcre2_code* code, pcre2_match_data* data, pcre2_match_context* context, std::u16string_view subject,
              std::size_t pairs, bool knownValid)
      : code_(code),
        data_(data),
        context_(context),
        subject_(subject),
        pairs_(pairs),
        checkOption_(knownValid ? PCRE2_NO_UTF_CHECK : 0) {}

  // pcre2_match's result; on a match `offsets` holds it. The first search checks the
  // subject's UTF-16, the later ones do not.
  int Match(std::size_t start, std::uint32_t options, std::vector<std::size_t>& offsets) {
    const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject_.data()), subject_.size(), start,
                               options | checkOption_, data_, context_);
    checkOption_ = PCRE2_NO_UTF_CHECK;
    if (rc <= 0) return rc;
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data_);
    for (std::size_t i = 0; i < 2 * pairs_; ++i) {
      // Groups above the highest one that took part are left unset by PCRE2 as well.
      offsets[i] = (i < 2 * static_cast<std::size_t>(rc) && vector[i] != PCRE2_UNSET) ? vector[i] : MatchResults::kUnset;
    }
    return rc;
  }

  void UseCode(const pcre2_code* code) { code_ = code; }

  // The match that starts at `matchStart`, within `steps`.
  bool MatchAt(std::size_t matchStart, std::uint64_t steps, std::vector<std::size_t>& offsets) {
    pcre2_set_match_limit(context_, static_cast<std::uint32_t>(std::min<std::uint64_t>(steps, UINT32_MAX)));
    const int rc = Match(matchStart, PCRE2_ANCHORED, offsets);
    pcre2_set_match_limit(context_, kSearchStepBudget);
    return rc > 0 && offsets[0] == matchStart;
  }

  // The one match from `matchStart` to `matchEnd`, within a budget in proportion to its length.
  bool MatchExactly(std::size_t matchStart, std::size_t matchEnd, std::vector<std::size_t>& offsets) {
    return MatchAt(matchStart, AnchoredSteps(matchEnd - matchStart), offsets) && offsets[1] == matchEnd;
  }

  static std::uint64_t AnchoredSteps(std::size_t length) { return kAnchoredStepsPerUnit * length + kSearchStepBudget; }

 private:
  const pcre2_code* code_;
  pcre2_match_data* data_;
  pcre2_match_context* context_;
  std::u16string_view subject_;
  std::size_t pairs_;
  std::uint32_t checkOption_;
};

// The next match from `start` where PCRE2 cannot be left to find it. Where the linear
// engine's groups are not PCRE2's (a repeated part that can match the empty text), it finds
// where the next match starts, which the engines agree on, but PCRE2 may end the match
// elsewhere: PCRE2 takes the match at that start itself, within a budget in proportion to its
// length and then, until the run's deadline, within the step limit of a pattern that only
// PCRE2 can run. Only a match that PCRE2 cannot take so is the linear engine's.
LinearSearch::Outcome LinearNextMatch(LinearSearch& linear, Pcre2Search& pcre2, std::u16string_view subject,
                                      std::size_t start, const RunDeadline& deadline,
                                      std::vector<std::size_t>& offsets) {
  if (!linear.GroupsExact()) {
    std::size_t matchStart = 0;
    std::size_t matchEnd = 0;
    const LinearSearch::Outcome outcome = linear.CanFindBounds()
                                              ? linear.FindBounds(subject, start, matchStart, matchEnd)
                                              : linear.Search(subject, start, offsets);
    if (outcome != LinearSearch::Outcome::kFound) return outcome;
    if (!linear.CanFindBounds()) {
      matchStart = offsets[0];
      matchEnd = offsets[1];
    }
    std::vector<std::size_t> taken(offsets.size());
    if (pcre2.MatchAt(matchStart, Pcre2Search::AnchoredSteps(matchEnd - matchStart), taken) ||
        (std::chrono::steady_clock::now() < deadline.At && pcre2.MatchAt(matchStart, kMatchStepLimit, taken))) {
      offsets = std::move(taken);
      return outcome;
    }
    return linear.CanFindBounds() ? linear.Search(subject, matchStart, offsets) : outcome;
  }
  if (!linear.CanFindBounds()) return linear.Search(subject, start, offsets);
  std::size_t matchStart = 0;
  std::size_t matchEnd = 0;
  const LinearSearch::Outcome outcome = linear.FindBounds(subject, start, matchStart, matchEnd);
  if (outcome != LinearSearch::Outcome::kFound || pcre2.MatchExactly(matchStart, matchEnd, offsets)) return outcome;
  return linear.Search(subject, matchStart, offsets);
}

// What every part of one run shares.
struct RunSetup {
  const TranslatedPattern& Translated;
  const MatchOptions& Options;
  MatchEngine Engine;
  const RunDeadline& Deadline;
  std::chrono::milliseconds RunTimeLimit;
  bool KnownValid;
  // The pattern compiled for the run, with the deadline callout where the linear engine
  // cannot take over (see WithDeadline): once for all the parts.
  std::shared_ptr<const pcre2_code> Code;
};

// Whether a run's searches stop at its deadline: where the linear engine cannot run the
// pattern (or is not to).
bool WithDeadline(const TranslatedPattern& translated, MatchEngine engine) {
  return engine == MatchEngine::kBacktrackingOnly || !translated.LinearFindsMatches;
}

// Searches `text`, which starts at unit `shift` of the run's subject, as if it were the whole
// subject, and hands its matches to `sink` with offsets in the subject; false with `failure`
// set when the search fails.
bool SearchPart(const RunSetup& run, std::u16string_view text, std::size_t shift, MatchSink& sink,
                std::u16string& failure) {
  const TranslatedPattern& translated = run.Translated;
  const MatchOptions& options = run.Options;
  std::unique_ptr<LinearSearch> linear;
  if (!WithDeadline(translated, run.Engine)) linear = LinearSearch::Create(translated, options.IgnoreCase);
  bool linearOnly = linear && run.Engine == MatchEngine::kLinear;
  std::shared_ptr<const pcre2_code> code = run.Code;

  std::unique_ptr<pcre2_match_data, MatchDataDeleter> matchData(pcre2_match_data_create_from_pattern(code.get(), nullptr));
  std::unique_ptr<pcre2_match_context, MatchContextDeleter> context(pcre2_match_context_create(nullptr));
  const PooledJitStack jitStack;
  if (!matchData || !context || jitStack.get() == nullptr) {
    failure = u"out of memory";
    return false;
  }
  pcre2_set_match_limit(context.get(), linear ? kSearchStepBudget : kMatchStepLimit);
  pcre2_set_heap_limit(context.get(), kHeapLimitKibibytes);
  pcre2_jit_stack_assign(context.get(), nullptr, jitStack.get());
  auto* deadline = const_cast<RunDeadline*>(&run.Deadline);  // the callout only reads it
  if (!linear) pcre2_set_callout(context.get(), &StopAfterDeadline, deadline);

  const std::size_t pairs = static_cast<std::size_t>(translated.GroupCount) + 1;
  Pcre2Search pcre2(code.get(), matchData.get(), context.get(), text, pairs, run.KnownValid);
  std::vector<std::size_t> offsets(2 * pairs);
  std::size_t start = 0;
  while (start <= text.size()) {
    int rc = 0;
    if (!linearOnly) {
      rc = pcre2.Match(start, 0, offsets);
      if (rc == PCRE2_ERROR_NOMATCH) break;
      if (rc <= 0 && !(linear && IsBacktrackingLimit(rc))) {
        failure = SearchFailure(rc, run.RunTimeLimit);
        return false;  // invalid UTF-16, a limit reached, or no memory
      }
    }
    if (rc <= 0) {
      // The same next match, from the same place, in time linear in the subject.
      const LinearSearch::Outcome outcome = linearOnly && linear->GroupsExact()
                                                ? linear->Search(text, start, offsets)
                                                : LinearNextMatch(*linear, pcre2, text, start, run.Deadline, offsets);
      if (outcome == LinearSearch::Outcome::kUnavailable) {
        // RE2 refuses the pattern after all: the rest of the run is PCRE2's alone, with the
        // limits of a pattern the linear engine cannot run, from this same search on.
        linear.reset();
        linearOnly = false;
        code = Compile(translated, options, /*withDeadline=*/true, failure);
        if (!code) return false;
        pcre2.UseCode(code.get());
        pcre2_set_match_limit(context.get(), kMatchStepLimit);
        pcre2_set_callout(context.get(), &StopAfterDeadline, deadline);
        continue;
      }
      ++sink.LinearSearches;
      if (outcome == LinearSearch::Outcome::kNoMatch) break;
      if (outcome == LinearSearch::Outcome::kInvalidSubject) {
        failure = u"the subject is not valid UTF-16";
        return false;
      }
    }
    const std::size_t matchStart = offsets[0];
    const std::size_t matchEnd = offsets[1];
    if (shift > 0) {
      for (std::size_t& offset : offsets) {
        if (offset != MatchResults::kUnset) offset += shift;
      }
    }
    if (!sink.Take(offsets.data()) || !options.Global) break;
    start = matchEnd;
    if (matchEnd == matchStart) {
      // An empty match: go one character on, never into the middle of a surrogate pair.
      if (start >= text.size()) break;
      start += (IsHighSurrogate(text[start]) && start + 1 < text.size() && IsLowSurrogate(text[start + 1])) ? 2 : 1;
    }
  }
  return true;
}

// Keeps the matches of a search in a run's results.
class KeptMatches final : public MatchSink {
 public:
  explicit KeptMatches(MatchResults& results) : results_(results) {}
  void Begin(int) override {}
  bool Take(const std::size_t* offsets) override {
    results_.Append(offsets);
    return true;
  }

 private:
  MatchResults& results_;
};

bool SearchPartInto(const RunSetup& run, std::u16string_view text, std::size_t shift, MatchResults& results,
                    std::u16string& failure) {
  KeptMatches kept(results);
  const bool searched = SearchPart(run, text, shift, kept, failure);
  results.LinearSearches += kept.LinearSearches;
  return searched;
}

// Whether a run can take `text`: its offsets are kept in 32 bits.
bool FitsARun(std::u16string_view text, std::u16string& failure) {
  if (text.size() <= MatchResults::kMaxSubjectUnits) return true;
  failure = u"the subject is too long";
  return false;
}

// The pattern translated for a run over `text`; none with `failure` set when the pattern
// does not compile or the text is too long for a run.
std::optional<TranslatedPattern> TranslatedForRun(std::u16string_view pattern, const MatchOptions& options,
                                                  std::u16string_view text, std::u16string& failure) {
  PatternError patternError;
  std::optional<TranslatedPattern> translated =
      TranslatePattern(pattern, options.Multiline, options.IgnoreCase, patternError);
  if (!translated) {
    failure = SyntaxError(patternError.Offset, patternError.Reason);
    return std::nullopt;
  }
  if (!FitsARun(text, failure)) return std::nullopt;
  return translated;
}

}  // namespace

std::unique_ptr<const PreparedRun> PreparedRun::Prepare(std::u16string_view pattern, const MatchOptions& options,
                                                        std::u16string& failure, std::chrono::milliseconds runTimeLimit) {
  std::optional<TranslatedPattern> translated = TranslatedForRun(pattern, options, {}, failure);
  if (!translated) return nullptr;
  std::unique_ptr<PreparedRun> run(new PreparedRun(std::move(*translated), options, runTimeLimit));
  run->code_ = Compile(run->translated_, options, WithDeadline(run->translated_, options.Search.Engine), failure);
  if (!run->code_) return nullptr;
  return run;
}

bool PreparedRun::MayFailWhileSearching() const {
  if (WithDeadline(translated_, options_.Search.Engine)) return true;
  // RE2 takes or refuses the pattern when a search first needs it; asked here with no text.
  const std::unique_ptr<LinearSearch> linear = LinearSearch::Create(translated_, options_.IgnoreCase);
  std::vector<std::size_t> offsets(2 * (static_cast<std::size_t>(translated_.GroupCount) + 1));
  return !linear || linear->Search(std::u16string_view(), 0, offsets) == LinearSearch::Outcome::kUnavailable;
}

bool PreparedRun::Stream(std::u16string_view text, bool knownValidUtf16, MatchSink& sink,
                         std::u16string& failure) const {
  failure.clear();
  if (!FitsARun(text, failure)) return false;
  // One search from the start, so that the matches come in order as they are found.
  sink.Begin(translated_.GroupCount);
  const RunDeadline deadline{deadline_};
  const RunSetup run{translated_, options_, options_.Search.Engine, deadline, runTimeLimit_, knownValidUtf16, code_};
  return SearchPart(run, text, 0, sink, failure);
}

bool StreamMatches(std::u16string_view pattern, const MatchOptions& options, const UnitString& subject,
                   MatchSink& sink, std::u16string& failure, std::chrono::milliseconds runTimeLimit) {
  const std::unique_ptr<const PreparedRun> run = PreparedRun::Prepare(pattern, options, failure, runTimeLimit);
  return run && run->Stream(subject.View(), subject.KnownValidUtf16(), sink, failure);
}

std::shared_ptr<const MatchResults> FindMatches(std::u16string_view pattern, const MatchOptions& options,
                                                std::shared_ptr<const UnitString> subject, std::u16string& failure,
                                                std::chrono::milliseconds runTimeLimit) {
  failure.clear();
  const RunDeadline deadline{std::chrono::steady_clock::now() + runTimeLimit};
  const std::u16string_view text = subject ? subject->View() : std::u16string_view();
  const std::optional<TranslatedPattern> translated = TranslatedForRun(pattern, options, text, failure);
  if (!translated || !subject) return nullptr;
  const MatchEngine engine = options.Search.Engine;
  std::shared_ptr<const pcre2_code> code = Compile(*translated, options, WithDeadline(*translated, engine), failure);
  if (!code) return nullptr;
  const RunSetup run{*translated, options, engine, deadline, runTimeLimit, subject->KnownValidUtf16(), std::move(code)};
  auto results = std::make_shared<MatchResults>(subject, translated->GroupCount);
  const std::vector<std::size_t> starts =
      options.Global && translated->LineLocal ? LineParts(text, SearchThreads(), options.Search.LinePartsFromUnits)
                                              : std::vector<std::size_t>{0, text.size()};
  if (starts.size() == 2) {
    if (!SearchPartInto(run, text, 0, *results, failure)) return nullptr;
    return results;
  }
  const std::size_t parts = starts.size() - 1;
  std::vector<MatchResults> found;
  found.reserve(parts);
  for (std::size_t part = 0; part < parts; ++part) found.emplace_back(subject, translated->GroupCount);
  std::vector<std::u16string> failures(parts);
  std::vector<char> failed(parts, 0);
  RunOnThreads(parts, SearchThreads(), [&](std::size_t part) {
    const std::u16string_view piece = text.substr(starts[part], starts[part + 1] - starts[part]);
    failed[part] = SearchPartInto(run, piece, starts[part], found[part], failures[part]) ? 0 : 1;
  });
  for (std::size_t part = 0; part < parts; ++part) {
    if (failed[part]) {
      failure = std::move(failures[part]);
      return nullptr;
    }
  }
  for (MatchResults& part : found) results->AppendAll(std::move(part));
  return results;
}

}  // namespace engine
