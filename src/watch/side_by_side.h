// Fetches the threads of a round side by side, each with its own time limit counted from its
// own first request, so that one silent server holds up only its own threads. A forum is
// asked at most a few requests at a time however many of its threads are watched, each at
// least the delay after the one before, and a thread never waits for another host's turn.
// Once a forum answers 429 or 503, its threads still to come are not asked in the round.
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
  std::string RecordedLayout;                 // the layout an earlier round read it with
  std::optional<KnownPage> Known{};           // the last page an earlier round read
  ThreadRoute Route{};                        // how the thread asks, where not as every thread
};

struct FetchLimits {
  std::chrono::seconds MaxTime{120};  // all of one thread's downloads
  int MaxPages = 50;                  // pages of one thread in the round
  int RequestsPerHost = 4;            // threads of one host fetched at a time
  HttpGetLimits FirstPage;            // of the plain GET of a first page
  // Watch's own way of asking (none: the window's): its header set, and the proxy of a
  // forum's address. Each forum gets a session of its own, and its turns.
  std::optional<FetchRoute> Route{};
  std::function<ProxyRoute(const std::string& address)> ProxyOf{};
  std::chrono::milliseconds Delay{0};  // least time between the starts of two requests to one forum
};

// Called on the caller's thread as each fetch is done, in the order they are done, with the
// job's index: the fetch is the caller's from then on.
using FetchDone = std::function<void(std::size_t job, ThreadFetch& fetch)>;

// The fetches in the order of the jobs. Null when `abandon` (asked while waiting) says to
// stop waiting: the fetches still running are left to themselves, for a process that ends.
std::optional<std::vector<ThreadFetch>> FetchSideBySide(std::vector<FetchJob> jobs, const FetchLimits& limits,
                                                        const std::function<bool()>& abandon = {},
                                                        const FetchDone& done = {});

}  // namespace velthorn::watch
