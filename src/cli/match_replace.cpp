// The replaced text of a code page 936 page goes through code page 936 to UTF-8, as the RegExp
// class's Replace gives it to a caller of the window's kind; that of a page read in another
// charset goes to UTF-8 straight, every character kept.
#include "cli/match_replace.h"

#include <cstdio>
#include <optional>
#include <string>

#include "engine/regexp_replace.h"
#include "engine/utf_conversion.h"
#include "http/web_request.h"
#include "runtime/output_writes.h"
#include "text/utf8.h"
#include "winapi/com/ansi_string.h"

namespace velthorn::cli {

namespace {

// What the command writes at most: the largest page the tool reads.
constexpr std::size_t kMaxOutputBytes = kMaxResponseBodyBytes;

std::string FailureText(const std::u16string& failure) { return TextToUtf8(com::AnsiFromString(failure)); }

}  // namespace

int WriteReplacedText(const MatchRun& run, const MatchSubject& subject, const Text& replacement) {
  std::u16string failure;
  const std::shared_ptr<const engine::MatchResults> results =
      engine::FindMatches(com::StringFromAnsi(run.Pattern), EngineOptions(run), subject.Units, failure);
  if (!results) {
    std::fprintf(stderr, "velthorn-cli match: the pattern did not run: %s\n", FailureText(failure).c_str());
    return 1;
  }
  const std::optional<std::u16string> units =
      engine::ReplaceMatches(*results, com::StringFromAnsi(replacement), failure);
  if (!units) {
    std::fprintf(stderr, "velthorn-cli match: cannot replace: %s\n", FailureText(failure).c_str());
    return 1;
  }
  std::string utf8;
  bool tooLarge = false;
  if (subject.Bytes == SubjectBytes::Utf8) {
    // Each unit takes at least one byte.
    tooLarge = units->size() > kMaxOutputBytes;
    if (!tooLarge) utf8 = engine::Utf8FromUnits(*units);
  } else {
    const Text replaced = com::AnsiFromString(*units);
    // UTF-8 takes at least as many bytes as code page 936 for every character.
    tooLarge = replaced.size() > kMaxOutputBytes;
    if (!tooLarge) utf8 = TextToUtf8(replaced);
  }
  if (tooLarge || utf8.size() > kMaxOutputBytes) {
    std::fprintf(stderr, "velthorn-cli match: cannot replace: the replaced text is larger than %zu MiB\n",
                 kMaxOutputBytes >> 20);
    return 1;
  }
  WriteOutput(stdout, utf8);
  return 0;
}

}  // namespace velthorn::cli
