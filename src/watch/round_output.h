// What a round prints: per thread, the posts to report (all of the last page, or the new
// ones) and what failed, as a table for people, as tab-separated lines or as JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "watch/thread_fetch.h"
#include "watch/watch_options.h"

namespace velthorn::watch {

struct ThreadReport {
  int Number = 0;
  std::string Address;
  std::string LastPageAddress;
  std::vector<Post> Posts;
  std::string Error;  // empty when the thread worked
  std::string Title;  // the last page's title
};

// {"columns": [...], "threads": [{"thread", "address", "lastPageAddress", "posts", "error"}]}, in
// this order.
nlohmann::ordered_json RoundDocument(const std::vector<ThreadReport>& reports);

// The round's posts in the format, UTF-8: a table per thread with posts, under the line
// "thread N: ADDRESS"; one line "N<TAB>cell<TAB>cell<TAB>cell<TAB>cell" per post; or the
// JSON document. Failures are not in the table and the lines: they go to stderr.
std::string FormatRound(OutputFormat format, const std::vector<ThreadReport>& reports);

}  // namespace velthorn::watch
