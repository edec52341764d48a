// Posts as JSON rows: the window's column captions, and each post the array of its four cells
// in order, as watch's document shows them.
#include "posts/json_rows.h"

#include <gtest/gtest.h>

namespace velthorn::posts {
namespace {

TEST(JsonRows, ThePostsAreArraysOfTheirCellsUnderTheWindowsColumns) {
  EXPECT_EQ(ColumnsJson().dump(), R"(["经脉","Kestal","Vombri","发 帖 时 间"])");
  EXPECT_EQ(PostRowsJson({}).dump(), "[]");
  const std::vector<Post> posts = {{{"1楼", "青云子", "第一行\n\t\"引\"", "2024-03-05"}, "p1"},
                                   {{"", "", "", ""}, "p2"}};
  // The ids stay out: they are the state's, not the reader's.
  EXPECT_EQ(PostRowsJson(posts).dump(), R"([["1楼","青云子","第一行\n\t\"引\"","2024-03-05"],["","","",""]])");
}

}  // namespace
}  // namespace velthorn::posts
