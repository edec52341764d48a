// One thread's part of a round: its first page, the page number there, and the pages read
// from the last page seen before up to the newest one, with their posts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "http/request_limits.h"
#include "posts/post.h"
#include "runtime/http_get_limits.h"
#include "watch/fetch_route.h"
#include "watch/watched_threads.h"

namespace velthorn::watch {

struct PageRead {
  std::string Address;             // UTF-8, as KeptAddressOf keeps it: without its password
  std::optional<long long> Number;  // when the first page told the thread's page numbers
  std::vector<posts::Post> Posts;
  PageValidators Validators{};  // as the page was served with them (watch's requests only)
};

// What an earlier round knew of the thread's last page.
struct KnownPage {
  std::string Address;  // UTF-8, as KeptAddressOf keeps it
  std::optional<long long> Number;
  PageValidators Validators;
  bool PagerThere = false;  // the page showed the pager
};

struct ThreadFetch {
  int Number = 0;
  std::string Address;                // the first page's, UTF-8, as ShownAddress shows it
  std::string Key;                    // the same as KeptAddressOf keeps it: the thread's in the state
  std::string LastPageAddress;        // the same; empty before it was worked out
  std::optional<long long> LastPage;  // the last page's number, when the first page tells one
  std::vector<PageRead> Pages;        // the pages read, in page order
  std::string Error;                  // UTF-8, naming what failed; empty when the thread worked
  // What the user should know of a thread that worked (UTF-8): a guess the fetch had to
  // make, and what to do instead.
  std::vector<std::string> Warnings;
  std::string Title;  // the last page's <title>, as text (UTF-8)
  // The layout the page chose for the thread, by name; empty where one was named.
  std::string Layout;
  // The forum answered 429 or 503: the thread waits (WaitSeconds: its Retry-After, none when it
  // named no time). Deferred: not asked at all this round, its forum having asked to wait.
  bool Limited = false;
  std::string LimitedStatus;  // "HTTP 429" or "HTTP 503"
  bool Deferred = false;
  std::optional<long long> WaitSeconds;
  bool NotModified = false;     // the last page known was the same (304): nothing new
  bool PagerOnLastPage = false;  // the last page read showed the pager
};

// How a fetch asks: the route of watch's requests (null: the window's way, the first page
// by the start-up download), and what the state knows of the last page (null: nothing).
struct FetchWay {
  const FetchRoute* Route = nullptr;
  const KnownPage* Known = nullptr;
};

// Works out the thread's last page and reads it through the window's own fetch. When the
// last page seen before (`previousLastPage`) is an earlier one, the pages from that one
// towards the newest are read, so that posts added to it since are not missed: at most
// `maxPages` of them (at least 2), the rest in the next rounds. A page that fails ends the
// reading; the pages read before it are kept. Every download of the fetch, the first page's
// included, ends at `deadline` at the latest; the first page's plain GET keeps
// `firstPageLimits` too. A thread whose layout the page picks keeps the one an earlier round
// read it with (`recordedLayout`, empty: none). With a route every request is watch's own,
// and a last page known to show the pager is asked first, conditionally: the first page only
// when it is gone or shows no pager any more.
ThreadFetch FetchThread(const WatchedThread& thread, std::optional<long long> previousLastPage, int maxPages,
                        const RequestDeadline& deadline, const HttpGetLimits& firstPageLimits = {},
                        const std::string& recordedLayout = {}, const FetchWay& way = {});

}  // namespace velthorn::watch
