// velthorn-cli match --replace: the subject with the run's matches replaced, in UTF-8 on
// standard output, from the same engine run as the JSON report.
#pragma once

#include "cli/match_run.h"

namespace velthorn::cli {

// Writes the subject with the matches of the run replaced by `replacement` ($1..$99, $&, $`,
// $', $$; code page 936); the exit status: 0 written, 1 the pattern did not run or the
// replaced text is too large (told on standard error).
int WriteReplacedText(const MatchRun& run, const MatchSubject& subject, const Text& replacement);

}  // namespace velthorn::cli
