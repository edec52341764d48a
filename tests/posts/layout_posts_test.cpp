// The posts of a page by a layout, read straight from the engine's matches: which group gives
// a cell, the id and the place of each post, the run's options as the window has them, and a
// pattern that does not run.
#include "posts/layout_posts.h"

#include <gtest/gtest.h>

#include "text/utf8.h"

namespace velthorn::posts {
namespace {

PostLayout LayoutOf(const std::string& pattern, std::array<std::vector<int>, kPostCells> cells,
                    std::vector<int> id = {}) {
  PostLayout layout;
  layout.Pattern = TextFromUtf8(pattern);
  layout.CellGroups = std::move(cells);
  layout.IdGroups = std::move(id);
  return layout;
}

TEST(LayoutPosts, EachCellIsTheFirstOfItsGroupsWithText) {
  // Group 1 takes part only in the first post, group 2 is empty in the second; 9 is no group.
  const PostLayout layout = LayoutOf("<p>(a:[^;]*;)?b:([^;]*);c:([^;]*);</p>", {{{1, 2}, {2, 3}, {9}, {}}}, {3, 1});
  const LayoutPosts found = FindLayoutPosts(layout, TextFromUtf8("<p>a:x;b:中;c:文;</p> <p>b:;c:y;</p>"));
  ASSERT_TRUE(found.Ran);
  ASSERT_EQ(found.Posts.size(), 2u);
  EXPECT_EQ(found.Posts[0].Cells, (std::array<std::string, 4>{"a:x;", "中", "", ""}));
  EXPECT_EQ(found.Posts[1].Cells, (std::array<std::string, 4>{"", "y", "", ""}));
  EXPECT_EQ(found.Posts[0].Id, "文");
  EXPECT_EQ(found.Posts[1].Id, "y");
  // Places are byte offsets in the page as code page 936 has it: "中" and "文" take two each.
  EXPECT_EQ(found.Posts[0].Position, 0);
  EXPECT_EQ(found.Posts[1].Position, 22);

  const PageMatches matches(layout, TextFromUtf8("<p>b:中;c:;</p>"));
  std::size_t block = 0;
  EXPECT_EQ(matches.CellUnits(0, 0, block), u"中");
  EXPECT_EQ(matches.CellUnits(0, 2, block), u"");
  EXPECT_EQ(matches.StartUnits(0, block), 0u);
}

TEST(LayoutPosts, TheRunTakesTheLayoutsOptionsAndTheWindowsOthers) {
  struct Case {
    const char* Pattern;
    bool CaseSensitive;
    bool QuoteMarker;
    const char* Page;
    std::size_t Posts;
  };
  const Case cases[] = {
      {"<P>(x)", false, false, "<p>x <P>x", 2},
      {"<P>(x)", true, false, "<p>x <P>x", 1},
      // The multiline switch is off: "^" and "$" are the page's ends.
      {"^(x)$", false, false, "x\nx", 0},
      {"^(x)", false, false, "x\nx", 1},
      {"=#引号(x)#引号", false, true, "=\"x\"", 1},
      {"=#引号(x)#引号", false, false, "=\"x\"", 0},
  };
  for (const Case& c : cases) {
    PostLayout layout = LayoutOf(c.Pattern, {{{1}, {}, {}, {}}});
    layout.CaseSensitive = c.CaseSensitive;
    layout.QuoteMarker = c.QuoteMarker;
    const PageMatches matches(layout, c.Page);
    EXPECT_TRUE(matches.Ran()) << c.Pattern;
    EXPECT_EQ(matches.Count(), c.Posts) << c.Pattern << " over " << c.Page;
  }
}

TEST(LayoutPosts, APatternThatDoesNotRunSaysWhyAndGivesNoPost) {
  const LayoutPosts found = FindLayoutPosts(LayoutOf("a)b", {}), "aaa");
  EXPECT_FALSE(found.Ran);
  EXPECT_EQ(found.Failure, "syntax error at offset 1: unmatched )");
  EXPECT_TRUE(found.Posts.empty());
  const PageMatches matches(LayoutOf("a)b", {}), "aaa");
  EXPECT_EQ(matches.Count(), 0u);
  EXPECT_EQ(matches.Subject(), nullptr);
}

}  // namespace
}  // namespace velthorn::posts
