// The command line of velthorn-cli watch: its usage text and how its arguments become the
// watch's options.
#pragma once

#include <string>
#include <vector>

#include "watch/watch_options.h"

namespace velthorn::cli {

extern const char* const kWatchUsage;

enum class ParseOutcome { Run, Help, UsageError };

// Reads the arguments into `options`; on a usage error `problem` says what is wrong.
ParseOutcome ParseWatchOptions(const std::vector<std::string>& arguments, watch::WatchOptions& options,
                               std::string& problem);

}  // namespace velthorn::cli
