// A whole watch as the options describe it: the threads and the state read, then one round,
// or a round every so many seconds until Ctrl+C or SIGTERM.
#pragma once

#include "watch/watch_options.h"

namespace velthorn::watch {

// The process exit status: 0 posts printed, 3 nothing new, 1 a thread failed, 2 unreadable
// input (the configuration or the state), each reason on stderr.
int RunWatch(const WatchOptions& options);

}  // namespace velthorn::watch
