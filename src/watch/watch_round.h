// One round of watch: every thread fetched side by side, the posts to report worked out
// against what was remembered, printed, the state saved and the notification run.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "watch/watch_options.h"
#include "watch/watch_state.h"
#include "watch/watched_threads.h"

namespace velthorn::watch {

struct WatchSession {
  WatchOptions Options;
  std::vector<WatchedThread> Threads;
  WatchState State;
  // Only posts not reported before are printed: with --state, and in every round but the
  // first with --every.
  bool Remembering = false;
  bool Repeating = false;  // --every: a JSON document only for rounds with news or failures
};

struct RoundResult {
  int ExitStatus = 0;  // 0 posts printed, 3 nothing new, 1 a thread failed, 2 the state not saved
  std::size_t NewPosts = 0;
  std::size_t FailedThreads = 0;
  bool Abandoned = false;  // `abandon` said to stop while the threads were being fetched
};

RoundResult RunRound(WatchSession& session, const std::function<bool()>& abandon = {});

}  // namespace velthorn::watch
