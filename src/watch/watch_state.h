// What watch remembers between rounds, per thread: the last page read and the posts of it
// already reported. Kept in memory, and in a state file with --state (state_store.h).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "posts/layout.h"
#include "posts/post.h"
#include "watch/post_ids.h"
#include "watch/thread_fetch.h"

namespace velthorn::watch {

// What a forum said of a thread: kept apart from its entry, and only where it said anything,
// so that the state of many threads stays small in memory.
struct ForumTerms {
  // The last page's validators as the forum gave them (each at most kMaxValidatorBytes): the
  // next round asks for the page only if it changed.
  std::string ETag;
  std::string LastModified;
  // The last page shows the pager: the next round starts there, without the first page.
  bool PagerThere = false;
  // A forum that answered 429 or 503 is not asked for the thread before RetryAt (seconds since
  // the epoch; 0: no wait); LimitedRounds such answers in a row make the wait double.
  long long RetryAt = 0;
  long long LimitedRounds = 0;

  bool operator==(const ForumTerms&) const = default;
};

// A value held on the heap only once it is set: copied whole, compared by its value, read as
// the default value while there is none.
template <typename T>
class ValueBox {
 public:
  ValueBox() = default;
  ValueBox(const ValueBox& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
  ValueBox(ValueBox&&) noexcept = default;
  ValueBox& operator=(const ValueBox& other) {
    if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
    return *this;
  }
  ValueBox& operator=(ValueBox&&) noexcept = default;
  ~ValueBox() = default;

  const T& operator*() const {
    static const T none{};
    return value_ ? *value_ : none;
  }
  const T* operator->() const { return &**this; }
  T& Edit() {
    if (!value_) value_ = std::make_unique<T>();
    return *value_;
  }
  bool operator==(const ValueBox& other) const { return **this == *other; }

 private:
  std::unique_ptr<T> value_;
};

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
  // again says nothing of them. Most threads have none: held apart, as the forum's terms.
  ValueBox<std::string> Warned{};
  // When its pages were last read, in seconds since 1970; 0: never. A watch list's thread with
  // `every` of its own is read again only once that long has passed.
  long long LastRound = 0;
  // What the forum said of the last page and of its wait, where it said anything.
  ValueBox<ForumTerms> Terms{};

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
