// The rows of velthorn-cli posts: every row in order, whole, whatever the size of the pieces
// they go out in and the number of threads that convert them; cells from units and from
// texts, and rows that a cell beyond the fourth widens.
#include "cli/streamed_rows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/search_threads.h"
#include "support/scratch_file.h"
#include "text/utf8.h"

namespace velthorn::cli {
namespace {

using velthorn::testing::ScratchFile;

TEST(StreamedRows, EveryRowComesOutWholeAndInOrderWhateverThePiecesAndThreads) {
  std::string expected;
  const auto fill = [&](StreamedRows& rows) {
    for (int row = 0; row < 3000; ++row) {
      rows.StartRow(4);
      rows.SetUnits(0, u"\u5C11\u9633\u7ECF");
      rows.SetUnits(1, std::u16string(static_cast<std::size_t>(row % 7), u'x') + u"\t\\");
      if (row % 5 == 0) rows.SetText(2, "\x80" "a\xFF");  // the euro sign, U+F8F5
      if (row % 11 == 0) rows.SetUnits(5, u"wide");
      // Appended, not added to a literal: GCC 12 of the Windows build warns falsely of that (-Wrestrict).
      std::u16string replaced = u"\uFFFD";  // its text has '?'
      replaced += char16_t(0x30 + row % 10);
      rows.SetUnits(3, replaced);
    }
  };
  for (int row = 0; row < 3000; ++row) {
    expected += "少阳经\t" + std::string(static_cast<std::size_t>(row % 7), 'x') + "\\t\\\\\t";
    expected += row % 5 == 0 ? "€a\uF8F5" : "";
    expected += "\t?";
    expected += std::to_string(row % 10);
    expected += row % 11 == 0 ? "\t\twide\n" : "\n";
  }
  for (unsigned threads : {1u, 4u}) {
    engine::SetSearchThreads(threads);
    for (std::size_t pieceUnits : {std::size_t{1}, std::size_t{7}, std::size_t{5000}, StreamedRows::kPieceUnits}) {
      const ScratchFile file;
      ASSERT_NE(file.get(), nullptr);
      {
        StreamedRows rows(file.get(), pieceUnits);
        fill(rows);
      }
      EXPECT_EQ(file.Written(), expected) << threads << " threads, pieces of " << pieceUnits;
    }
  }
  engine::SetSearchThreads(0);
}

// A block of rows goes out whole after the rows gathered before it, each cell as its text
// shows it, on any number of threads.
TEST(StreamedRows, ABlockOfRowsFollowsTheRowsGatheredBeforeIt) {
  std::vector<std::u16string> kept;
  for (int row = 0; row < 5000; ++row) {
    kept.push_back(std::u16string(u"\u5C11").append(static_cast<std::size_t>(row % 3), u'\t'));
    kept.push_back(row % 4 == 0 ? u"\u20AC" : u"b");  // the euro sign's text is the byte 0x80
  }
  const std::vector<std::u16string_view> cells(kept.begin(), kept.end());
  std::string expected = "first\n";
  for (int row = 0; row < 5000; ++row) {
    std::string tabs;
    for (int tab = 0; tab < row % 3; ++tab) tabs += "\\t";
    expected += "少" + tabs + "\t" + (row % 4 == 0 ? "€" : "b") + "\n";
  }
  for (unsigned threads : {1u, 4u}) {
    engine::SetSearchThreads(threads);
    const ScratchFile file;
    ASSERT_NE(file.get(), nullptr);
    {
      StreamedRows rows(file.get());
      rows.StartRow(1);
      rows.SetUnits(0, u"first");
      rows.WriteRows(ListRows{cells, 2});
    }
    EXPECT_EQ(file.Written(), expected) << threads << " threads";
  }
  engine::SetSearchThreads(0);
}

TEST(StreamedRows, CellsBeforeTheFirstRowAreIgnoredAndNothingIsWrittenForNoRow) {
  const ScratchFile file;
  ASSERT_NE(file.get(), nullptr);
  {
    StreamedRows rows(file.get());
    rows.SetUnits(0, u"lost");
    rows.SetText(1, "lost");
    rows.Flush();
  }
  EXPECT_EQ(file.Written(), "");
}

}  // namespace
}  // namespace velthorn::cli
