// The options as the RegExp class sets them from its properties.
#include "cli/match_run.h"

namespace velthorn::cli {

engine::MatchOptions EngineOptions(const MatchRun& run) {
  engine::MatchOptions options;
  options.IgnoreCase = !run.CaseSensitive;
  options.Multiline = run.Multiline;
  options.Global = run.FindAll;
  options.Search.Engine = run.Engine;
  return options;
}

}  // namespace velthorn::cli
