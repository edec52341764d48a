// Which post is which: the window's posts by the id of their element (or their time where the
// element has none), another layout's by its id group (or the time), and the window's message
// for a page without posts.
#include "posts/page_posts.h"

#include <gtest/gtest.h>

#include "posts/layout_file.h"
#include "regex/show_posts.h"
#include "text/utf8.h"

namespace velthorn::posts {
namespace {

Text WindowPost(const std::string& id, const std::string& time) {
  return TextFromUtf8("<div id=\"" + id + "\" class=\"c\">楼&nbsp;&nbsp;作者 - 文&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; "
                      "自动取数时间:" + time + "</div>\n");
}

TEST(PagePosts, TheWindowsPostsAreKnownByTheIdOfTheirElementElseTheirTime) {
  // A post's id in code page 936 comes out in UTF-8; an element with an empty id is known by
  // its time.
  const Text page = WindowPost("p1", "10:00") + WindowPost("帖2", "10:01") + WindowPost("", "10:02");
  Text message;
  const std::vector<Post> posts = PagePosts(page, message);
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0].Id, "p1");
  EXPECT_EQ(posts[1].Id, "帖2");
  EXPECT_EQ(posts[2].Id, "10:02");
  EXPECT_EQ(posts[1].Cells, (PostCells{"楼", "作者", "文", "10:01"}));
  EXPECT_TRUE(message.empty());

  EXPECT_TRUE(PagePosts("<html>none</html>", message).empty());
  EXPECT_EQ(message, NoPostsMessage());
}

TEST(PagePosts, AnotherLayoutsPostsAreKnownByTheirIdGroupElseTheirTime) {
  std::string problem;
  const std::optional<Layout> layout =
      ParseLayoutFile("[posts]\npattern = <li( id=\"(\\d+)\")?>(.*?);(.*?)</li>\ncolumn1 = 3\ncolumn4 = 4\nid = 2\n",
                      "list.ini", problem);
  ASSERT_TRUE(layout) << problem;
  Text message;
  const std::vector<Post> posts = PagePosts(*layout, "<li id=\"7\">a;9:00</li><li>b;9:05</li>", message);
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].Id, "7");
  EXPECT_EQ(posts[1].Id, "9:05");

  Layout broken = *layout;
  broken.Posts.Pattern = "(a";
  EXPECT_TRUE(PagePosts(broken, "aaa", message).empty());
  EXPECT_EQ(message, FetchFailedMessage());
}

TEST(PagePosts, AnIdIsTheValueThatOpensTheMatch) {
  const PostCells cells{"", "", "", "time"};
  struct Case {
    const char* Page;
    std::size_t MatchStart;
    const char* Id;
  };
  const Case cases[] = {
      {"<div id=\"abc\" class=", 0, "abc"},
      {"xx<div id=\"abc\" class=", 2, "abc"},
      {"<div id=\"\" class=", 0, "time"},
      {"<div id=\"abc", 0, "time"},  // no closing quote
      {"<div id=", 0, "time"},
      {"<div id=\"a\"", 40, "time"},  // beyond the page
  };
  for (const Case& c : cases) EXPECT_EQ(PostIdAt(c.Page, c.MatchStart, cells), c.Id) << c.Page;
}

}  // namespace
}  // namespace velthorn::posts
