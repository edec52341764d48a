// The filters of a watch over a post's cells: by author, by pattern in any cell, both.
#include "watch/post_filter.h"

#include <gtest/gtest.h>

#include "text/utf8.h"

namespace velthorn::watch {
namespace {

const std::array<std::string, 4> kPost = {"5#", "苏婉晴", "权限改成 755\n就可以了", "2019-2-20 22:50"};

TEST(PostFilter, PassesThePostsItNames) {
  struct Case {
    std::vector<std::string> Authors;
    std::optional<std::string> Pattern;  // UTF-8
    bool Passes;
  };
  const Case cases[] = {
      {{}, std::nullopt, true},
      {{"苏婉晴"}, std::nullopt, true},
      {{"林清远", "苏婉晴"}, std::nullopt, true},
      {{"苏婉"}, std::nullopt, false},          // an author is named whole
      {{}, "755", true},
      {{}, "^就可以", true},                     // "^" at every line of a cell
      {{}, "PERMISSION|权限", true},
      {{}, "22:50$", true},                      // the time cell
      {{}, "755 就", false},                     // a line break is no space
      {{}, "5#苏", false},                       // never across two cells
      {{"苏婉晴"}, "nginx", false},             // both must pass
      {{"林清远"}, "755", false},
  };
  for (const Case& c : cases) {
    PostFilter filter{c.Authors, c.Pattern ? std::optional<Text>(TextFromUtf8(*c.Pattern)) : std::nullopt};
    EXPECT_EQ(PassesFilter(filter, kPost), c.Passes) << (c.Pattern ? *c.Pattern : "") << " " << c.Authors.size();
  }
}

TEST(PostFilter, APatternThatDoesNotRunIsSaidSo) {
  EXPECT_EQ(FilterPatternProblem("a|b"), "");
  EXPECT_NE(FilterPatternProblem("(unclosed").find("the pattern does not run"), std::string::npos);
}

}  // namespace
}  // namespace velthorn::watch
