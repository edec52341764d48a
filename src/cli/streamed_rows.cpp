// A piece is converted in stretches of whole rows, one a thread, each into a string of its
// own; the strings are written in order.
#include "cli/streamed_rows.h"

#include <algorithm>

#include "engine/worker_pool.h"
#include "engine/search_threads.h"
#include "text/utf8.h"
#include "posts/tab_separated.h"
#include "winapi/com/ansi_string.h"

namespace velthorn::cli {

namespace {

// Rows are converted in stretches of at least this many, a few for each thread (so that a
// thread slowed down by others holds the piece up little).
constexpr std::size_t kRowsPerStretch = 512;
constexpr std::size_t kStretchesPerThread = 4;
// What the room of a piece is made for: rows of four short cells, and the row that ends it.
constexpr std::size_t kUnitsPerCell = 8;
constexpr std::size_t kListColumnsGuess = 4;
constexpr std::size_t kRoomForLastCell = 4096;

// A cell from the engine's units: the units themselves where their text would give them back,
// else what the cell's text shows (a euro sign, a replaced byte, ...).
void AppendUnitsCell(std::string& out, std::u16string_view units) {
  if (!posts::AppendTabSeparatedUnitsIf(out, units, &com::AnsiKeepsUnit)) {
    posts::AppendTabSeparatedCell(out, TextToUtf8(com::AnsiFromString(units)));
  }
}

}  // namespace

StreamedRows::StreamedRows(std::FILE* out, std::size_t pieceUnits) : out_(out), pieceUnits_(pieceUnits) {
  // Room for a whole piece from the start, so that the first piece is not copied as it grows
  // (room that is never written costs nothing).
  units_.reserve(pieceUnits_ + kRoomForLastCell);
  cells_.reserve(pieceUnits_ / kUnitsPerCell + kListColumnsGuess);
  rowStarts_.reserve(pieceUnits_ / (kUnitsPerCell * kListColumnsGuess) + 1);
}

void StreamedRows::StartRow(std::size_t columns) {
  if (units_.size() + texts_.size() >= pieceUnits_) Flush();
  rowStarts_.push_back(cells_.size());
  cells_.resize(cells_.size() + columns);
}

StreamedRows::Cell& StreamedRows::CellOf(std::size_t column) {
  const std::size_t first = rowStarts_.back();
  if (first + column >= cells_.size()) cells_.resize(first + column + 1);
  return cells_[first + column];
}

void StreamedRows::SetUnits(std::size_t column, std::u16string_view units) {
  if (rowStarts_.empty()) return;
  Cell& cell = CellOf(column);
  cell = Cell{static_cast<std::uint32_t>(units_.size()), static_cast<std::uint32_t>(units.size()), false};
  units_.append(units);
}

void StreamedRows::SetText(std::size_t column, const Text& text) {
  if (rowStarts_.empty()) return;
  Cell& cell = CellOf(column);
  const std::size_t before = texts_.size();
  posts::AppendTabSeparatedCell(texts_, TextToUtf8(text));
  cell = Cell{static_cast<std::uint32_t>(before), static_cast<std::uint32_t>(texts_.size() - before), true};
}

void StreamedRows::AppendRows(std::size_t firstRow, std::size_t endRow, std::string& out) const {
  const std::u16string_view units(units_);
  for (std::size_t row = firstRow; row < endRow; ++row) {
    const std::size_t end = row + 1 < rowStarts_.size() ? rowStarts_[row + 1] : cells_.size();
    for (std::size_t index = rowStarts_[row]; index < end; ++index) {
      if (index > rowStarts_[row]) out += '\t';
      const Cell& cell = cells_[index];
      if (cell.FromText) {
        out.append(texts_, cell.Offset, cell.Length);
        continue;
      }
      AppendUnitsCell(out, units.substr(cell.Offset, cell.Length));
    }
    out += '\n';
  }
}

template <typename Append>
void StreamedRows::Write(std::size_t rows, std::size_t bytesGuess, const Append& append) {
  if (rows == 0) return;
  const std::size_t pieces =
      std::clamp<std::size_t>(rows / kRowsPerStretch, 1, std::max(1u, engine::RowThreads()) * kStretchesPerThread);
  if (written_.size() < pieces) written_.resize(pieces);
  engine::RunOnThreads(pieces, engine::RowThreads(), [&](std::size_t piece) {
    std::string& out = written_[piece];
    out.clear();
    out.reserve(bytesGuess / pieces + 64);
    append(rows * piece / pieces, rows * (piece + 1) / pieces, out);
  });
  for (std::size_t piece = 0; piece < pieces; ++piece) std::fwrite(written_[piece].data(), 1, written_[piece].size(), out_);
}

void StreamedRows::Flush() {
  const std::size_t rows = rowStarts_.size();
  if (rows == 0) return;
  Write(rows, 3 * units_.size() + texts_.size() + 8 * rows,
        [&](std::size_t first, std::size_t end, std::string& out) { AppendRows(first, end, out); });
  units_.clear();
  texts_.clear();
  cells_.clear();
  rowStarts_.clear();
}

void StreamedRows::WriteRows(const ListRows& rows) {
  Flush();
  const std::size_t count = rows.Count();
  std::size_t units = 0;
  for (std::u16string_view cell : rows.Cells) units += cell.size();
  Write(count, 3 * units + rows.Columns * count, [&](std::size_t first, std::size_t end, std::string& out) {
    for (std::size_t row = first; row < end; ++row) {
      for (std::size_t column = 0; column < rows.Columns; ++column) {
        if (column > 0) out += '\t';
        AppendUnitsCell(out, rows.Cells[row * rows.Columns + column]);
      }
      out += '\n';
    }
  });
}

}  // namespace velthorn::cli
