// velthorn-cli watch: its arguments read into the watch's options, then the watch itself
// (src/watch/) runs.
#include "cli/commands.h"

#include "cli/watch_arguments.h"
#include "watch/run_watch.h"

namespace velthorn::cli {

int RunWatchCommand(const Arguments& arguments) {
  watch::WatchOptions options;
  if (const std::optional<int> status = ParseWatchArguments(arguments, options)) return *status;
  return watch::RunWatch(options);
}

}  // namespace velthorn::cli
