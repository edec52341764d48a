// One round of watch: the state read under its lock, every thread fetched side by side, the
// posts to report worked out against what was remembered, printed, the state saved and the
// notification run.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "watch/post_filter.h"
#include "watch/state_store.h"
#include "watch/watch_options.h"
#include "watch/watch_state.h"
#include "watch/watched_threads.h"

namespace velthorn::watch {

struct WatchSession {
  WatchOptions Options;
  std::vector<WatchedThread> Threads;
  WatchState State;                 // in memory; with --state read again from the file each round
  std::optional<StateStore> Store;  // with --state
  // Only posts not reported before are printed: with --state, and in every round but the
  // first with --every.
  bool Remembering = false;
  bool Repeating = false;  // --every: a JSON document only for rounds with news or failures
  std::set<std::string> Warned;  // the warnings told already
  std::vector<PostFilter> Filters;  // each thread's: its own, else the options' authors and pattern
  std::shared_ptr<WatchCookies> Cookies;  // with --cookies-file or --cookie-jar
};

struct RoundResult {
  // 0 posts printed, 3 nothing new, 1 a thread failed or the state file was in use, 2 the
  // state file refused or not saved
  int ExitStatus = 0;
  std::size_t NewPosts = 0;
  std::size_t FailedThreads = 0;
  bool Abandoned = false;     // `abandon` said to stop while the round waited
  bool StateRefused = false;  // the state file cannot be used: no round can run over it
};

RoundResult RunRound(WatchSession& session, const std::function<bool()>& abandon = {});

}  // namespace velthorn::watch
