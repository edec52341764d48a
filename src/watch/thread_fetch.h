// One thread's part of a round: its first page, the page number there, and the pages read
// from the last page seen before up to the newest one, with their posts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "http/request_limits.h"
#include "posts/post.h"
#include "runtime/http_get_limits.h"
#include "watch/watched_threads.h"

namespace velthorn::watch {

struct PageRead {
  std::string Address;             // UTF-8, as KeptAddressOf keeps it: without its password
  std::optional<long long> Number;  // when the first page told the thread's page numbers
  std::vector<posts::Post> Posts;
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
};

// Works out the thread's last page and reads it through the window's own fetch. When the
// last page seen before (`previousLastPage`) is an earlier one, the pages from that one
// towards the newest are read, so that posts added to it since are not missed: at most
// `maxPages` of them (at least 2), the rest in the next rounds. A page that fails ends the
// reading; the pages read before it are kept. Every download of the fetch, the first page's
// included, ends at `deadline` at the latest; the first page's plain GET keeps
// `firstPageLimits` too. A thread whose layout the page picks keeps the one an earlier round
// read it with (`recordedLayout`, empty: none).
ThreadFetch FetchThread(const WatchedThread& thread, std::optional<long long> previousLastPage, int maxPages,
                        const RequestDeadline& deadline, const HttpGetLimits& firstPageLimits = {},
                        const std::string& recordedLayout = {});

}  // namespace velthorn::watch
