// Fetches the threads of a round side by side, each on a thread of its own with its own
// time limit, so that one silent server holds up only its own thread.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "watch/thread_fetch.h"

namespace velthorn::watch {

struct FetchJob {
  WatchedThread Thread;
  std::optional<long long> PreviousLastPage;  // the last page seen in an earlier round
};

// At most this many fetches run at once; the others wait for a free thread.
inline constexpr std::size_t kMaxFetchesAtOnce = 16;

// The fetches in the order of the jobs. Null when `abandon` (asked while waiting) says to
// stop waiting: the fetches still running are left to themselves, for a process that ends.
std::optional<std::vector<ThreadFetch>> FetchSideBySide(std::vector<FetchJob> jobs, std::chrono::seconds maxTime,
                                                        const std::function<bool()>& abandon = {});

}  // namespace velthorn::watch
