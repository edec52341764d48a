// A cell the window would show as the engine gives it goes to UTF-8 from its units in one
// pass where code page 936 keeps every one of them (as it does for most cells); any other
// cell, and a cell the layout cleans up (or that several groups may give), is made as its
// text. A thread's rows go into a buffer of its own, never beside another thread's.
#include "posts/post_rows.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/search_threads.h"
#include "engine/worker_pool.h"
#include "posts/page_parts.h"
#include "posts/row_buffer.h"
#include "posts/rows_in_order.h"
#include "posts/tab_separated.h"
#include "winapi/com/ansi_string.h"

namespace velthorn::posts {

namespace {

// The stretches of a wave for each thread, and the parts that may be made ahead of the first
// one not yet written: a few, so that the threads even out.
constexpr std::size_t kStretchesPerThread = 4;
constexpr std::size_t kPartsAheadPerThread = 4;
// The rows of a part (a long line's) go out once they come to this much, where every part
// before them is out already.
constexpr std::size_t kEarlyWriteBytes = std::size_t{1} << 20;

bool TakenAsUnits(const PostLayout& layout, std::size_t cell) {
  return layout.Cleanups[cell] == CellCleanup::AsFound && layout.CellGroups[cell].size() <= 1;
}

void AppendUnitsCell(RowBuffer& rows, std::u16string_view units) {
  if (com::AnsiKeepsString(units)) {
    rows.Written(WriteTabSeparatedUnits(rows.Room(kMostCellBytesPerUnit * units.size()), units));
    return;
  }
  std::string cell;
  AppendTabSeparatedUnitsAsText(cell, units);
  rows.Append(cell);
}

void AppendTextCell(RowBuffer& rows, std::string_view utf8) {
  std::string cell;
  AppendTabSeparatedCell(cell, utf8);
  rows.Append(cell);
}

// One post's line; `units(cell)` and `text(cell)` read its cells.
template <typename Units, typename TextOf>
void AppendRow(RowBuffer& rows, const PostLayout& layout, const Units& units, const TextOf& text) {
  for (std::size_t cell = 0; cell < kPostCells; ++cell) {
    if (cell > 0) rows.Append('\t');
    if (TakenAsUnits(layout, cell)) {
      AppendUnitsCell(rows, units(cell));
    } else {
      AppendTextCell(rows, text(cell));
    }
  }
  rows.Append('\n');
}

// Whether the parts share a page out among threads: more than one, and none holding more than
// `fairShare` bytes, for a part is read on one thread.
bool SharesOut(const std::vector<std::size_t>& starts, std::size_t fairShare) {
  if (starts.size() <= 2) return false;
  for (std::size_t part = 0; part + 1 < starts.size(); ++part) {
    if (starts[part + 1] - starts[part] > fairShare) return false;
  }
  return true;
}

// What every thread reading the parts of one page shares.
struct PartsRun {
  const PostLayout& Layout;
  const engine::PreparedRun& Run;
  std::string_view Page;
  std::vector<std::size_t> Starts;
  RowsInOrder& Order;
  std::atomic<std::size_t> Next{0};
};

// Makes each match of a part into its row as the engine finds it.
class RowSink final : public engine::MatchSink {
 public:
  RowSink(PartsRun& run, std::size_t part, std::u16string_view text, RowBuffer& rows)
      : run_(run), part_(part), text_(text), rows_(rows) {}

  void Begin(int groupCount) override { groupCount_ = groupCount; }
  bool Take(const std::size_t* offsets) override {
    const PostMatch match{text_, offsets, groupCount_};
    AppendRow(
        rows_, run_.Layout, [&](std::size_t cell) { return CellUnits(run_.Layout, match, cell); },
        [&](std::size_t cell) { return CellText(run_.Layout, match, cell); });
    ++count_;
    if (rows_.Size() >= writeEarlyAt_) {
      run_.Order.WriteEarly(part_, rows_);
      // Not written (a part before this one is not out yet): asked again once as much more
      // has come, not at every row.
      writeEarlyAt_ = rows_.Size() + kEarlyWriteBytes;
    }
    return true;
  }
  std::size_t Count() const { return count_; }

 private:
  PartsRun& run_;
  std::size_t part_;
  std::u16string_view text_;
  RowBuffer& rows_;
  int groupCount_ = 0;
  std::size_t count_ = 0;
  std::size_t writeEarlyAt_ = kEarlyWriteBytes;
};

// Takes the page's parts in turn: each decoded into this thread's own room, searched, and its
// rows handed over in a buffer of their own.
void ReadParts(PartsRun& run) {
  std::unique_ptr<char16_t[]> units;
  std::size_t room = 0;
  const std::size_t parts = run.Starts.size() - 1;
  for (std::size_t part = run.Next.fetch_add(1); part < parts; part = run.Next.fetch_add(1)) {
    std::optional<RowBuffer> rows = run.Order.Start(part);
    if (!rows) return;
    const std::string_view bytes = run.Page.substr(run.Starts[part], run.Starts[part + 1] - run.Starts[part]);
    if (bytes.size() > room) {
      units.reset(new char16_t[bytes.size()]);  // a byte gives at most one unit; not filled first
      room = bytes.size();
    }
    // A text the code page cannot be had for is empty, as the whole page's decoding gives it.
    const std::ptrdiff_t decoded = com::DecodeAnsiInto(bytes, units.get());
    const std::u16string_view text(units.get(), decoded < 0 ? 0 : static_cast<std::size_t>(decoded));
    RowSink sink(run, part, text, *rows);
    std::u16string failure;
    // Code page 936 maps characters of the Basic Multilingual Plane only: never a surrogate.
    if (!run.Run.Stream(text, /*knownValidUtf16=*/true, sink, failure)) {
      run.Order.Failed(part, std::move(failure));
      return;
    }
    run.Order.Done(part, std::move(*rows), sink.Count());
  }
}

PostRowsOutcome WriteRowsByParts(std::FILE* out, const PostLayout& layout, const engine::PreparedRun& run,
                                 std::string_view page, std::vector<std::size_t> starts, unsigned threads) {
  const std::size_t parts = starts.size() - 1;
  // Rows go out as they are made only where no search can fail the run later on; a small page
  // of one part is held whole anyway, and RE2 is not asked about its pattern.
  const bool hold = (parts > 1 || page.size() >= kEarlyWriteBytes) ? run.MayFailWhileSearching() : true;
  RowsInOrder order(out, parts, hold, kPartsAheadPerThread * threads);
  PartsRun shared{layout, run, page, std::move(starts), order};
  engine::RunOnThreads(threads, threads, [&](std::size_t) { ReadParts(shared); });
  PostRowsOutcome outcome;
  if (const std::optional<std::u16string> failure = order.Finish()) {
    outcome.Failure = com::AnsiFromString(*failure);
    return outcome;
  }
  outcome.Ran = true;
  outcome.Count = order.Count();
  return outcome;
}

// A thread's stretch of rows, on cache lines of its own.
struct alignas(64) StretchRows {
  RowBuffer Rows;
};

void WriteMatchedRows(std::FILE* out, const PageMatches& matches, unsigned threads, std::size_t rowsPerStretch) {
  rowsPerStretch = std::max<std::size_t>(rowsPerStretch, 1);
  const PostLayout& layout = matches.Layout();
  const std::size_t count = matches.Count();
  const std::size_t waveRows = threads * kStretchesPerThread * rowsPerStretch;
  // Each stretch's rows, kept with their room from wave to wave.
  const std::size_t stretchesInAll = (count + rowsPerStretch - 1) / rowsPerStretch;
  std::vector<StretchRows> stretchRows(std::min(threads * kStretchesPerThread, stretchesInAll));
  for (std::size_t wave = 0; wave < count; wave += waveRows) {
    const std::size_t rows = std::min(waveRows, count - wave);
    const std::size_t stretches = (rows + rowsPerStretch - 1) / rowsPerStretch;
    engine::RunOnThreads(stretches, threads, [&](std::size_t stretch) {
      RowBuffer& into = stretchRows[stretch].Rows;
      into.Clear();
      const std::size_t from = wave + stretch * rowsPerStretch;
      std::size_t block = 0;
      for (std::size_t post = from; post < std::min(wave + rows, from + rowsPerStretch); ++post) {
        AppendRow(
            into, layout, [&](std::size_t cell) { return matches.CellUnits(post, cell, block); },
            [&](std::size_t cell) { return matches.CellText(post, cell, block); });
      }
    });
    for (std::size_t stretch = 0; stretch < stretches; ++stretch) stretchRows[stretch].Rows.WriteTo(out);
  }
}

}  // namespace

// As many threads as a search takes, but none for less than `BytesPerThread` of the page.
unsigned PageThreads(std::size_t pageBytes, const PostRowsSplit& split) {
  const std::size_t most = std::max<std::size_t>(1, pageBytes / std::max<std::size_t>(split.BytesPerThread, 1));
  return static_cast<unsigned>(std::min<std::size_t>(std::max(1u, engine::SearchThreads()), most));
}

PostRowsOutcome WritePagePostRows(std::FILE* out, const PostLayout& layout, std::string_view pageText,
                                  const engine::SearchChoice& search, const PostRowsSplit& split) {
  PostRowsOutcome outcome;
  std::u16string failure;
  const std::unique_ptr<const engine::PreparedRun> run =
      engine::PreparedRun::Prepare(PatternUnits(layout), RunOptions(layout, search), failure);
  if (!run) {
    outcome.Failure = com::AnsiFromString(failure);
    return outcome;
  }
  const unsigned threads = PageThreads(pageText.size(), split);
  std::vector<std::size_t> starts = run->SearchesLinesApart() ? LinePartStarts(pageText, split.PartBytes)
                                                               : std::vector<std::size_t>{0, pageText.size()};
  if (threads == 1 || SharesOut(starts, std::max(split.PartBytes, pageText.size() / threads))) {
    const unsigned partThreads = static_cast<unsigned>(std::min<std::size_t>(threads, starts.size() - 1));
    return WriteRowsByParts(out, layout, *run, pageText, std::move(starts), partThreads);
  }
  // One part, or a line far longer than the others (a minified page after its first line), on
  // several threads: the page decoded and searched whole.
  const PageMatches matches(layout, pageText, search);
  outcome.Ran = matches.Ran();
  outcome.Failure = matches.Failure();
  if (!outcome.Ran) return outcome;
  WriteMatchedRows(out, matches, threads, split.RowsPerStretch);
  outcome.Count = matches.Count();
  return outcome;
}

void WritePostRows(std::FILE* out, const PageMatches& matches, std::size_t rowsPerStretch) {
  WriteMatchedRows(out, matches, std::max(1u, engine::SearchThreads()), rowsPerStretch);
}

}  // namespace velthorn::posts
