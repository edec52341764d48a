// A cell the window would show as the engine gives it goes to UTF-8 from its units in one
// pass; a cell the layout cleans up (or that several groups may give) is made as its text.
#include "posts/post_rows.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/search_threads.h"
#include "engine/worker_pool.h"
#include "posts/tab_separated.h"

namespace velthorn::posts {

namespace {

// The stretches of a wave for each thread: a few, so that the threads even out.
constexpr std::size_t kStretchesPerThread = 4;

bool TakenAsUnits(const PostLayout& layout, std::size_t cell) {
  return layout.Cleanups[cell] == CellCleanup::AsFound && layout.CellGroups[cell].size() <= 1;
}

// About what the rows come to: a unit gives at most three bytes of UTF-8 (more only where it
// is escaped), and each cell its tab or line feed.
std::size_t RoomForRows(const PageMatches& matches, std::size_t first, std::size_t end) {
  std::size_t units = 0;
  std::size_t block = 0;
  for (std::size_t post = first; post < end; ++post) {
    for (std::size_t cell = 0; cell < kPostCells; ++cell) units += matches.CellUnits(post, cell, block).size();
  }
  return 3 * units + kPostCells * (end - first);
}

void AppendRows(const PageMatches& matches, std::size_t first, std::size_t end, std::string& out) {
  const PostLayout& layout = matches.Layout();
  // Room for all of it at once, so that a huge cell is not copied as its line grows (room
  // that is never written costs nothing).
  out.reserve(RoomForRows(matches, first, end));
  std::size_t block = 0;
  for (std::size_t post = first; post < end; ++post) {
    for (std::size_t cell = 0; cell < kPostCells; ++cell) {
      if (cell > 0) out += '\t';
      if (TakenAsUnits(layout, cell)) {
        AppendTabSeparatedUnitsAsText(out, matches.CellUnits(post, cell, block));
      } else {
        AppendTabSeparatedCell(out, matches.CellText(post, cell, block));
      }
    }
    out += '\n';
  }
}

}  // namespace

void WritePostRows(std::FILE* out, const PageMatches& matches, std::size_t rowsPerStretch) {
  rowsPerStretch = std::max<std::size_t>(rowsPerStretch, 1);
  const std::size_t count = matches.Count();
  const unsigned threads = std::max(1u, engine::RowThreads());
  const std::size_t waveRows = threads * kStretchesPerThread * rowsPerStretch;
  // Each stretch's lines, kept with their room from wave to wave.
  const std::size_t stretchesInAll = (count + rowsPerStretch - 1) / rowsPerStretch;
  std::vector<std::string> lines(std::min(threads * kStretchesPerThread, stretchesInAll));
  for (std::size_t wave = 0; wave < count; wave += waveRows) {
    const std::size_t rows = std::min(waveRows, count - wave);
    const std::size_t stretches = (rows + rowsPerStretch - 1) / rowsPerStretch;
    engine::RunOnThreads(stretches, threads, [&](std::size_t stretch) {
      const std::size_t from = wave + stretch * rowsPerStretch;
      lines[stretch].clear();
      AppendRows(matches, from, std::min(wave + rows, from + rowsPerStretch), lines[stretch]);
    });
    for (std::size_t stretch = 0; stretch < stretches; ++stretch) {
      std::fwrite(lines[stretch].data(), 1, lines[stretch].size(), out);
    }
  }
}

}  // namespace velthorn::posts
