// What watch remembers between rounds, per thread address: the last page seen and the
// posts of it already reported. Kept in memory, and in a JSON file with --state.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "watch/thread_fetch.h"

namespace velthorn::watch {

struct ThreadEntry {
  std::optional<long long> LastPage;  // its number, when the thread's first page told one
  std::string LastPageAddress;
  std::vector<Post> Reported;  // every post of that page, all reported already
};

// By the thread's first-page address (UTF-8), as the configuration or --url gives it.
using WatchState = std::map<std::string, ThreadEntry>;

// The largest state file read (a state holds one page of posts per thread).
inline constexpr std::size_t kMaxStateBytes = std::size_t{256} << 20;

enum class StateLoad { Loaded, Missing, Refused };

// Missing: no such file yet, `state` stays empty. Refused: the file cannot be read, is
// damaged or is not a watch state file; `problem` says which, and the file must be left alone.
StateLoad LoadWatchState(const std::string& file, WatchState& state, std::string& problem);

// Replaces the file atomically with the state; false with the reason.
bool SaveWatchState(const std::string& file, const WatchState& state, std::string& problem);

// The posts of the pages read that were not reported before, in page order. Posts are
// matched one for one: a post that stands twice on the pages and once in the entry is new once.
std::vector<Post> NewPosts(const ThreadEntry* entry, const ThreadFetch& fetch);

// The entry of a thread that worked: its last page and every post there.
ThreadEntry EntryAfter(const ThreadFetch& fetch);

}  // namespace velthorn::watch
