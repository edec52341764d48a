// The cells go in exactly as the engine returns the groups: nothing trimmed or decoded.
// The rows go to the list in waves: the cells of a wave are read first, in stretches of rows
// side by side on several threads where the engine's objects allow it (each thread through a
// copy of the object, with its own COM initialisation), then handed to the list in one call,
// in page order.
#include "regex/show_posts.h"

#include <algorithm>
#include <functional>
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
// The rows one thread reads at a time, and the stretches of a wave for each thread: a few,
// so that a thread slowed down by others holds the wave up little.
constexpr std::size_t kRowsPerStretch = 1024;
constexpr std::size_t kStretchesPerThread = 4;

bool IsStretchOf(std::u16string_view whole, std::u16string_view part) {
  const std::less_equal<const char16_t*> notAfter;
  return notAfter(whole.data(), part.data()) && notAfter(part.data() + part.size(), whole.data() + whole.size());
}

// The cells of `rows` matches from match `first` (numbered from 1), row after row. A cell
// that is a stretch of the subject (as the engine's objects give them) is viewed where it
// lies, in the subject the object keeps; any other text (a copy, as the system's class
// gives) is kept in `kept` for as long as the view is needed.
void ReadCells(RegexObject& reader, std::u16string_view subject, std::size_t first, std::size_t rows,
               std::u16string_view* cells, std::vector<com::Variant>& kept) {
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t field = 0; field < kPostFields; ++field) {
      com::Variant value =
          reader.SubMatchString(static_cast<std::int32_t>(first + row), static_cast<std::int32_t>(field + 1));
      std::u16string_view& cell = cells[row * kPostFields + field];
      cell = value.AsStringView();
      if (cell.empty() || IsStretchOf(subject, cell)) continue;
      if (kept.empty()) kept.reserve(rows * kPostFields);  // never grown beyond: the views stay
      kept.push_back(std::move(value));
      cell = kept.back().AsStringView();
    }
  }
}

// Appends the rows of every match to the list, wave after wave; the rows the list took.
std::int32_t AppendRows(const RegexObject& posts, std::size_t count) {
  const unsigned threads = posts.MatchesReadableSideBySide() ? std::max(1u, engine::RowThreads()) : 1u;
  const std::size_t waveStretches = threads * kStretchesPerThread;
  const std::size_t waveRows = waveStretches * kRowsPerStretch;
  std::vector<std::u16string_view> cells(std::min(count, waveRows) * kPostFields);
  std::vector<std::vector<com::Variant>> kept(waveStretches);
  const std::u16string_view subject = posts.Subject.AsStringView();
  std::size_t shown = 0;
  while (shown < count) {
    const std::size_t rows = std::min(waveRows, count - shown);
    const std::size_t stretches = (rows + kRowsPerStretch - 1) / kRowsPerStretch;
    engine::RunOnThreads(stretches, threads, [&](std::size_t stretch) {
      // Made on the thread that reads through it, so that it initialises COM there.
      RegexObject reader = posts.Copy();
      const std::size_t from = stretch * kRowsPerStretch;
      const std::size_t to = std::min(rows, from + kRowsPerStretch);
      ReadCells(reader, subject, shown + 1 + from, to - from, cells.data() + from * kPostFields, kept[stretch]);
    });
    const std::size_t taken =
        Window().ListAppendRows(ControlId::超级列表框1, ListRows{{cells.data(), rows * kPostFields}, kPostFields});
    for (std::vector<com::Variant>& texts : kept) texts.clear();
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
