// What watch remembers between rounds, per thread: the last page read and the posts of it
// already reported. Kept in memory, and in a state file with --state (state_store.h).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "posts/layout.h"
#include "posts/post.h"
#include "watch/post_ids.h"
#include "watch/thread_fetch.h"

namespace velthorn::watch {

struct ThreadEntry {
  std::optional<long long> LastPage;  // its number, when the thread's first page told one
  std::string LastPageAddress;
  PostIds Reported;  // the ids of every post of that page, all reported already
  // The posts of that page as a state file of the first version kept them, by their cells:
  // they count as reported until the thread's next round keeps their ids instead.
  std::vector<posts::PostCells> ReportedCells;
  // With --notify-failure: the rounds in a row in which the thread failed, and whether the
  // command was told of this outage already.
  long long FailedRounds = 0;
  bool FailureAlerted = false;
  // The layout the page chose for the thread, kept so that its posts stay known by the same
  // ids whatever a later page looks like; 0: none (the one named each run).
  posts::BuiltInLayoutNumber Layout = 0;
  // Posts the --notify command was to be told of when it failed or was ended: the next
  // round's command is told them, before that round's own. Their ids as KeptId keeps them.
  std::vector<posts::Post> Unnotified{};
  // The warnings its last round gave (UTF-8, a line each), told then: a run that gives them
  // again says nothing of them.
  std::string Warned{};
  // When its pages were last read, in seconds since 1970; 0: never. A watch list's thread with
  // `every` of its own is read again only once that long has passed.
  long long LastRound = 0;

  bool operator==(const ThreadEntry&) const = default;
};

// By the thread's first-page address as KeptAddressOf keeps it: the configuration's or
// --url's, without its password.
using WatchState = std::map<std::string, ThreadEntry>;

// The posts of the pages read that were not reported before, in page order, taken out of the
// fetch's pages (which keep the others), with the index in `fetch.Pages` of the page each
// stands on in `pages`. Posts are known by their ids and matched one for one: a post that
// stands twice on the pages and once in the entry is new once, an edited post is not new. A
// page before the one read last (the thread shrank) was read in full before: only posts after
// the last one remembered there are new.
std::vector<posts::Post> NewPosts(const ThreadEntry* entry, ThreadFetch& fetch, std::vector<std::size_t>* pages = nullptr);

// The entry of a thread that worked: the last page read and every post there.
ThreadEntry EntryAfter(const ThreadFetch& fetch);

}  // namespace velthorn::watch
