// The rows velthorn-cli posts writes: cells gathered as they arrive (the engine's UTF-16 units,
// copied once, or a cell's text) and written out in large pieces as tab-separated UTF-8 lines,
// each piece converted and escaped on several threads and written in row order; or a block
// of rows taken whole, converted and written the same way without being gathered first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "seams/text_types.h"
#include "seams/window_operations.h"

namespace velthorn::cli {

class StreamedRows {
 public:
  // Large enough that the threads of a piece's conversion cost little, small enough that a
  // page's rows never wait long.
  static constexpr std::size_t kPieceUnits = std::size_t{1} << 21;

  // A piece goes out once its cells hold `pieceUnits` units (or at the end).
  explicit StreamedRows(std::FILE* out, std::size_t pieceUnits = kPieceUnits);
  ~StreamedRows() { Flush(); }
  StreamedRows(const StreamedRows&) = delete;
  StreamedRows& operator=(const StreamedRows&) = delete;

  // Starts a row of `columns` empty cells after the rows so far.
  void StartRow(std::size_t columns);
  // The cell of the row started last: units that show what their text shows (see
  // WindowOperations::ListSetCellUnits), or a text. A column beyond the row's widens it.
  void SetUnits(std::size_t column, std::u16string_view units);
  void SetText(std::size_t column, const Text& text);
  // Writes every row gathered so far.
  void Flush();
  // Writes every row gathered so far, then `rows`.
  void WriteRows(const ListRows& rows);

 private:
  // A cell is a stretch of units_ or, for a cell given as a text, of texts_ (UTF-8, escaped).
  struct Cell {
    std::uint32_t Offset = 0;
    std::uint32_t Length = 0;
    bool FromText = false;
  };
  Cell& CellOf(std::size_t column);
  void AppendRows(std::size_t firstRow, std::size_t endRow, std::string& out) const;
  // Converts `rows` rows in stretches, one a thread, through append(first, end, out), and
  // writes them in order; `bytesGuess` is about what they come to.
  template <typename Append>
  void Write(std::size_t rows, std::size_t bytesGuess, const Append& append);

  std::FILE* out_;
  std::size_t pieceUnits_;
  std::u16string units_;
  std::string texts_;
  std::vector<Cell> cells_;
  std::vector<std::size_t> rowStarts_;  // the first cell of each row gathered
  std::vector<std::string> written_;    // each stretch's UTF-8, kept with its room from piece to piece
};

}  // namespace velthorn::cli
