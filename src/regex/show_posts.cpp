// The cells go in exactly as the engine returns the groups: nothing trimmed or decoded.
// The rows go to the list in waves: the cells of a wave are read first, in stretches of rows
// side by side on several threads where the engine's objects allow it (each thread through a
// copy of the object, with its own COM initialisation), then handed to the list in one call,
// in page order.
#include "regex/show_posts.h"

#include <algorithm>
#include <vector>

#include "engine/search_threads.h"
#include "engine/worker_pool.h"
#include "seams/window_operations.h"
#include "regex/regex_object.h"

namespace velthorn {

namespace {

// "获取失败，请检查网址是否有误！"
const Text kFetchFailedMessage =
    "\xBB\xF1\xC8\xA1\xCA\xA7\xB0\xDC\xA3\xAC\xC7\xEB\xBC\xEC\xB2\xE9\xCD\xF8\xD6\xB7\xCA\xC7\xB7\xF1\xD3\xD0\xCE\xF3"
    "\xA3\xA1";
// "数量：0"
const Text kNoPostsSuffix = "\xCA\xFD\xC1\xBF\xA3\xBA" "0";

constexpr std::size_t kPostFields = 4;
// The rows one thread reads at a time; a wave of rows has one such stretch for each thread.
constexpr std::size_t kRowsPerStretch = 2048;

// The cells of `rows` matches from match `first` (numbered from 1), row after row: `values`
// keeps each group's text as the engine gave it, `cells` views it.
void ReadCells(RegexObject& reader, std::size_t first, std::size_t rows, com::Variant* values,
               std::u16string_view* cells) {
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t field = 0; field < kPostFields; ++field) {
      com::Variant& value = values[row * kPostFields + field];
      value = reader.SubMatchString(static_cast<std::int32_t>(first + row), static_cast<std::int32_t>(field + 1));
      cells[row * kPostFields + field] = value.AsStringView();
    }
  }
}

// Appends the rows of every match to the list, wave after wave; the rows the list took.
std::int32_t AppendRows(const RegexObject& posts, std::size_t count) {
  const unsigned threads = posts.MatchesReadableSideBySide() ? std::max(1u, engine::SearchThreads()) : 1u;
  const std::size_t waveRows = threads * kRowsPerStretch;
  std::vector<com::Variant> values(std::min(count, waveRows) * kPostFields);
  std::vector<std::u16string_view> cells(values.size());
  std::size_t shown = 0;
  while (shown < count) {
    const std::size_t rows = std::min(waveRows, count - shown);
    const std::size_t stretches = (rows + kRowsPerStretch - 1) / kRowsPerStretch;
    engine::RunOnThreads(stretches, threads, [&](std::size_t stretch) {
      // Made on the thread that reads through it, so that it initialises COM there.
      RegexObject reader = posts.Copy();
      const std::size_t from = stretch * kRowsPerStretch;
      const std::size_t to = std::min(rows, from + kRowsPerStretch);
      ReadCells(reader, shown + 1 + from, to - from, values.data() + from * kPostFields,
                cells.data() + from * kPostFields);
    });
    const std::size_t taken =
        Window().ListAppendRows(ControlId::超级列表框1, ListRows{{cells.data(), rows * kPostFields}, kPostFields});
    shown += std::min(taken, rows);
    if (taken < rows) break;  // the list is full: the rows it took stay
  }
  return static_cast<std::int32_t>(shown);
}

}  // namespace

const Text& FetchFailedMessage() { return kFetchFailedMessage; }

const Text& NoPostsMessage() {
  static const Text message = kFetchFailedMessage + kNoPostsSuffix;
  return message;
}

const Text& PostPattern() {
  // <div id=#引号.*?#引号 class=#引号.*?#引号>(.*?)&nbsp;&nbsp;(.*?) - (.*?)&nbsp; &nbsp;&nbsp;
  // &nbsp;&nbsp; &nbsp; 自动取数时间:(.*?)</div>
  static const Text pattern =
      "<div id=#\xD2\xFD\xBA\xC5.*?#\xD2\xFD\xBA\xC5 class=#\xD2\xFD\xBA\xC5.*?#\xD2\xFD\xBA\xC5>"
      "(.*?)&nbsp;&nbsp;(.*?) - (.*?)&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; "
      "\xD7\xD4\xB6\xAF\xC8\xA1\xCA\xFD\xCA\xB1\xBC\xE4:(.*?)</div>";
  return pattern;
}

std::int32_t ShowPosts(std::string_view PageText) {
  RegexObject posts;
  if (!posts.Create(PostPattern(), PageText, /*CaseSensitive=*/false, /*MultilineMode=*/false, /*FindAll=*/true,
                    /*ReplaceQuoteMarker=*/true)) {
    Window().ShowMessageBox(kFetchFailedMessage, kMessageBoxErrorStyle);
    return 0;
  }
  const std::int32_t count = posts.MatchCount();
  if (count == 0) {
    Window().ShowMessageBox(kFetchFailedMessage + kNoPostsSuffix, kMessageBoxErrorStyle);
    return 0;
  }
  return AppendRows(posts, static_cast<std::size_t>(count));
}

}  // namespace velthorn
