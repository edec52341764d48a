// velthorn-cli watch: its arguments read into the watch's options, then the watch itself
// (src/watch/) runs.
#include "cli/commands.h"

#include <cstdio>

#include "cli/watch_arguments.h"
#include "watch/run_watch.h"

namespace velthorn::cli {

int RunWatchCommand(const Arguments& arguments) {
  watch::WatchOptions options;
  std::string problem;
  switch (ParseWatchOptions(arguments, options, problem)) {
    case ParseOutcome::Help: std::fputs(kWatchUsage, stdout); return 0;
    case ParseOutcome::UsageError:
      std::fprintf(stderr, "velthorn-cli watch: %s\n%s", problem.c_str(), kWatchUsage);
      return 2;
    case ParseOutcome::Run: break;
  }
  return watch::RunWatch(options);
}

}  // namespace velthorn::cli
