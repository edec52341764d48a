// The JSON report of velthorn-cli match, written as the engine finds the matches: each match
// goes out as it comes and none is kept, so a run of any number of matches needs the memory
// of the subject and of one match.
#pragma once

#include <string_view>

#include "engine/regexp_matcher.h"
#include "seams/text_types.h"

namespace velthorn::cli {

struct MatchRun {
  Text Pattern;  // code page 936, quote markers already replaced
  bool CaseSensitive = false;
  bool Multiline = true;
  bool FindAll = true;
  engine::MatchEngine Engine = engine::MatchEngine::kBacktrackingWithFallback;
};

// Writes {"pattern", "matches", "count", "created"[, "error"]} for the run over the subject
// (code page 936) to standard output; the exit status: 0 the pattern ran, 1 it did not or the
// report could not be written (told on standard error).
int WriteMatchReport(const MatchRun& run, std::string_view subject);

}  // namespace velthorn::cli
