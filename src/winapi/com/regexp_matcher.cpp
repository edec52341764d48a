// Compiles once per run, checks the subject's UTF-16 once (on the first search, which starts
// at offset 0), and passes PCRE2_NO_UTF_CHECK on every later search: without it each search
// would rescan the whole subject.
#include "winapi/com/regexp_matcher.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <chrono>
#include <optional>

#include "winapi/com/regexp_pattern.h"

namespace com {

std::u16string_view MatchResults::Text(std::size_t match, int group) const {
  if (!Participated(match, group)) return {};
  return std::u16string_view(*subject_).substr(Start(match, group), End(match, group) - Start(match, group));
}

void MatchResults::Append(const std::size_t* offsets) { offsets_.insert(offsets_.end(), offsets, offsets + Stride()); }

namespace {

struct CodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextDeleter {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct JitStackDeleter {
  void operator()(pcre2_jit_stack* stack) const { pcre2_jit_stack_free(stack); }
};

// The JIT stack grows on demand up to this size; a pattern that needs more fails the run.
constexpr PCRE2_SIZE kJitStackStart = 32 * 1024;
constexpr PCRE2_SIZE kJitStackMaximum = 64 * 1024 * 1024;
// The same bound for the interpreter, in case JIT is not available.
constexpr std::uint32_t kHeapLimitKibibytes = 256 * 1024;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The run's deadline, looked at by a callout that opens the pattern, so at every starting
// position a search tries: one try is bounded by the step limit, the tries together by this.
struct RunDeadline {
  std::chrono::steady_clock::time_point At;
};

int StopAfterDeadline(pcre2_callout_block*, void* deadline) {
  return std::chrono::steady_clock::now() > static_cast<const RunDeadline*>(deadline)->At ? PCRE2_ERROR_CALLOUT : 0;
}

std::unique_ptr<pcre2_code, CodeDeleter> Compile(const TranslatedPattern& translated, const MatchOptions& options) {
  std::uint32_t flags = PCRE2_UTF | PCRE2_MATCH_UNSET_BACKREF | PCRE2_NEVER_UCP | PCRE2_NEVER_BACKSLASH_C;
  if (options.IgnoreCase) flags |= PCRE2_CASELESS;
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  const std::u16string timed = u"(?C1)" + translated.Pcre2Pattern;
  std::unique_ptr<pcre2_code, CodeDeleter> code(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(timed.data()), timed.size(), flags, &error, &errorOffset, nullptr));
  // Without JIT (an unsupported machine) pcre2_match falls back to the interpreter.
  if (code) pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE);
  return code;
}

}  // namespace

std::shared_ptr<const MatchResults> FindMatches(std::u16string_view pattern, const MatchOptions& options,
                                                std::shared_ptr<const std::u16string> subject,
                                                std::chrono::milliseconds runTimeLimit) {
  const RunDeadline deadline{std::chrono::steady_clock::now() + runTimeLimit};
  std::optional<TranslatedPattern> translated = TranslatePattern(pattern, options.Multiline);
  if (!translated || !subject) return nullptr;
  auto code = Compile(*translated, options);
  if (!code) return nullptr;

  std::unique_ptr<pcre2_match_data, MatchDataDeleter> matchData(pcre2_match_data_create_from_pattern(code.get(), nullptr));
  std::unique_ptr<pcre2_match_context, MatchContextDeleter> context(pcre2_match_context_create(nullptr));
  std::unique_ptr<pcre2_jit_stack, JitStackDeleter> jitStack(pcre2_jit_stack_create(kJitStackStart, kJitStackMaximum, nullptr));
  if (!matchData || !context || !jitStack) return nullptr;
  pcre2_set_match_limit(context.get(), kMatchStepLimit);
  pcre2_set_heap_limit(context.get(), kHeapLimitKibibytes);
  pcre2_jit_stack_assign(context.get(), nullptr, jitStack.get());
  pcre2_set_callout(context.get(), &StopAfterDeadline, const_cast<RunDeadline*>(&deadline));

  auto results = std::make_shared<MatchResults>(subject, translated->GroupCount);
  const std::u16string& text = *subject;
  const auto* units = reinterpret_cast<PCRE2_SPTR>(text.data());
  const std::size_t pairs = static_cast<std::size_t>(translated->GroupCount) + 1;
  std::vector<std::size_t> offsets(2 * pairs);
  std::uint32_t checkOption = 0;  // the first search validates the whole subject
  std::size_t start = 0;
  while (start <= text.size()) {
    int rc = pcre2_match(code.get(), units, text.size(), start, checkOption, matchData.get(), context.get());
    checkOption = PCRE2_NO_UTF_CHECK;
    if (rc == PCRE2_ERROR_NOMATCH) break;
    if (rc <= 0) return nullptr;  // invalid UTF-16, a limit reached, or no memory
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(matchData.get());
    for (std::size_t i = 0; i < 2 * pairs; ++i) {
      // Groups above the highest one that took part are left unset by PCRE2 as well.
      offsets[i] = (i < 2 * static_cast<std::size_t>(rc) && vector[i] != PCRE2_UNSET) ? vector[i] : MatchResults::kUnset;
    }
    results->Append(offsets.data());
    if (!options.Global) break;
    const std::size_t matchStart = vector[0];
    const std::size_t matchEnd = vector[1];
    start = matchEnd;
    if (matchEnd == matchStart) {
      // An empty match: go one character on, never into the middle of a surrogate pair.
      if (start >= text.size()) break;
      start += (IsHighSurrogate(text[start]) && start + 1 < text.size() && IsLowSurrogate(text[start + 1])) ? 2 : 1;
    }
  }
  return results;
}

}  // namespace com
