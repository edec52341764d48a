// Posts as JSON rows: the window's column captions, and each post the array of its four cells
// in order, as watch's document shows them: the bytes nlohmann::json's dump gives, compact
// and indented, whatever a cell holds.
#include "posts/json_rows.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace velthorn::posts {
namespace {

std::string Row(const PostCells& cells, int indent) {
  std::string out;
  AppendJsonRow(out, cells, indent);
  return out;
}

TEST(JsonRows, ThePostsAreArraysOfTheirCellsUnderTheWindowsColumns) {
  std::string columns;
  AppendJsonColumns(columns, -1);
  EXPECT_EQ(columns, R"(["经脉","Kestal","Vombri","发 帖 时 间"])");
  // The ids stay out: they are the state's, not the reader's.
  EXPECT_EQ(Row({"1楼", "青云子", "第一行\n\t\"引\"", "2024-03-05"}, -1),
            R"(["1楼","青云子","第一行\n\t\"引\"","2024-03-05"])");
  EXPECT_EQ(Row({"", "", "", ""}, -1), R"(["","","",""])");
}

TEST(JsonRows, AreTheDumpsBytesCompactAndIndented) {
  const auto replace = nlohmann::json::error_handler_t::replace;
  const PostCells rows[] = {
      {"1楼", "青云子", "第一行\n\t\"引\"\\", "2024-03-05"},
      {"", "\x01\x1f\x7f", "\xff\xfe bad \xe4\xb8", "\xed\xa0\x80 surrogate"},
      {std::string(100000, 'x'), "😀", "<&>", "/"},
  };
  for (const PostCells& cells : rows) {
    const nlohmann::json array(cells);
    EXPECT_EQ(Row(cells, -1), array.dump(-1, ' ', false, replace));
    EXPECT_EQ(Row(cells, 0), array.dump(2, ' ', false, replace));
    // Deeper in a document, every line but the first is moved in with it.
    std::string nested = nlohmann::json{{"posts", {array}}}.dump(2, ' ', false, replace);
    EXPECT_EQ(nested, "{\n  \"posts\": [\n    " + Row(cells, 4) + "\n  ]\n}");
  }
}

}  // namespace
}  // namespace velthorn::posts
