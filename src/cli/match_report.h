// The JSON report of velthorn-cli match, written as the engine finds the matches: each match
// goes out as it comes and none is kept, so a run of any number of matches needs the memory
// of the subject and of one match.
#pragma once

#include "cli/match_run.h"

namespace velthorn::cli {

// Writes {"pattern", "matches", "count", "created"[, "error"]} for the run over the subject to
// standard output; the exit status: 0 the pattern ran, 1 it did not or the report could not be
// written (told on standard error).
int WriteMatchReport(const MatchRun& run, const MatchSubject& subject);

}  // namespace velthorn::cli
