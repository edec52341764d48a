// One run of velthorn-cli match: the pattern and the options it runs with, as the engine takes
// them, for the JSON report and the replaced text alike.
#pragma once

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

engine::MatchOptions EngineOptions(const MatchRun& run);

}  // namespace velthorn::cli
