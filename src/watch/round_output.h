// What a round prints: per thread, the posts to report (all of the last page, or the new
// ones) and what failed, as a table for people, as tab-separated lines or as JSON. Written
// as it is made, a thread or a row at a time, so that no copy of the whole output is built.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "posts/layout.h"
#include "posts/post.h"
#include "watch/watch_options.h"

namespace velthorn::watch {

// Where a post stands: its page's number (when the first page told the thread's numbers) and
// address; an empty address where it is not known (a post an earlier round could not tell).
struct PostPage {
  std::optional<long long> Number;
  std::string Address;
};

struct ThreadReport {
  int Number = 0;
  std::string Address;
  std::string LastPageAddress;
  std::vector<posts::Post> Posts;
  std::string Error;  // empty when the thread worked
  std::string Title;  // the last page's title
  std::string Key;    // the address as the state and the feed keep it, without its password
  std::string Name = {};  // the watch list's name of the thread; empty: known by its number
  // The captions of the columns of the layout its pages were read with.
  posts::ColumnNames Columns = {posts::kColumnCaptions[0], posts::kColumnCaptions[1], posts::kColumnCaptions[2],
                                posts::kColumnCaptions[3]};
  std::vector<PostPage> Pages = {};  // for each post, where it stands; none: not known for any
};


// The round's posts for people, as --notify-format text hands them on: a line a post,
// "thread NAME: AUTHOR (FLOOR, TIME): TEXT ADDRESS", the cells escaped as tab-separated
// output escapes them, so that a post stays one line.
std::string NotifyText(const std::vector<ThreadReport>& reports);

// The thread as the output names it: its name, else its number.
std::string ThreadLabel(const ThreadReport& report);

// The widest a cell of the table is shown, in terminal columns (a Chinese character takes
// two); a longer one is cut and ends in "…". The other formats keep every cell whole.
inline constexpr std::size_t kMaxTableCellColumns = 60;

enum class JsonLayout {
  Document,  // the round's document, indented over many lines
  Line,      // the same compact on one line, for a reader that takes one round a line
};

// Writes the round's posts to `out` in the format, UTF-8: a table per thread with posts,
// under the line "thread N: ADDRESS" and the captions of its layout's columns; one line
// "N<TAB>cell<TAB>cell<TAB>cell<TAB>cell<TAB>id<TAB>page<TAB>page address" per post (N the
// thread's name where it has one); or the JSON document (RoundJson). Failures are not in the table and the lines: they
// go to stderr. Gives 0 once all of it was written and flushed, else the system's error
// number; EINTR when an interruption (Ctrl+C, SIGTERM) ended the writing.
int WriteRound(std::FILE* out, OutputFormat format, const std::vector<ThreadReport>& reports,
               JsonLayout layout = JsonLayout::Document);

// The same a thread at a time, each written out as soon as it is given (JSON: the document's
// threads in the order given), then the end.
class RoundWriter {
 public:
  RoundWriter(std::FILE* out, OutputFormat format, JsonLayout layout = JsonLayout::Document);
  ~RoundWriter();
  RoundWriter(const RoundWriter&) = delete;
  RoundWriter& operator=(const RoundWriter&) = delete;

  void Thread(const ThreadReport& report);
  // As WriteRound gives.
  int Finish();

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
};

// The round's JSON document, {"threads": [{"thread", "address", "lastPageAddress", "columns",
// "posts", "error"}]}, in this order, each post {"id", "floor", "author", "text", "time",
// "datetime", "page", "address"}: what nlohmann::json's dump of it would give, indented or on
// one line, made in time linear in its size.
std::string RoundJson(const std::vector<ThreadReport>& reports, JsonLayout layout = JsonLayout::Document);

}  // namespace velthorn::watch
