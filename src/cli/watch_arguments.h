// The command line of velthorn-cli watch: how its arguments become the watch's options.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "watch/watch_options.h"

namespace velthorn::cli {

// Reads the arguments into `options`. None: run the watch; otherwise the exit status to end
// with, the help or version printed or the usage error told.
std::optional<int> ParseWatchArguments(const std::vector<std::string>& arguments, watch::WatchOptions& options);

}  // namespace velthorn::cli
