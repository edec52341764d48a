// watch's posts of a page read part by part: the very posts, cells, ids and order that the
// page's matches give when it is decoded and searched whole, whatever the parts and threads
// (on our test pages, the real pages of public forums, and pages of bytes the code page does
// not keep); a pattern that does not run fails as the whole page's search does; and the first
// post found part by part.
#include "posts/page_posts_by_parts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/search_threads.h"
#include "posts/layout_file.h"
#include "posts/unit_search.h"
#include "regex/regex_object.h"
#include "support/forum_pages.h"
#include "support/page_sharings.h"
#include "support/regexp_engine_of_the_run.h"
#include "support/test_pages.h"
#include "text/utf8.h"
#include "winapi/com/ansi_string.h"

namespace velthorn::posts {
namespace {

// The posts as the page's matches give them when it is searched whole (FindLayoutPosts), each
// known as watch knows it.
std::vector<Post> WholePagePosts(const PostLayout& layout, std::string_view page, PostIdentity identity) {
  const LayoutPosts found = FindLayoutPosts(layout, page, testing::SearchOfTheRun());
  std::vector<Post> posts;
  for (const LayoutPost& post : found.Posts) {
    Post read{post.Cells, post.Id};
    if (identity == PostIdentity::OpeningIdAttribute) {
      read.Id = PostIdAt(page, post.Position < 0 ? page.size() : static_cast<std::size_t>(post.Position), read.Cells);
    } else if (read.Id.empty()) {
      read.Id = read.Cells[3];
    }
    posts.push_back(std::move(read));
  }
  return posts;
}

void ExpectTheWholePagesPosts(const std::string& name, const PostLayout& layout, std::string_view page,
                              PostIdentity identity, std::size_t& pagesWithPosts) {
  const std::vector<Post> whole = WholePagePosts(layout, page, identity);
  if (!whole.empty()) ++pagesWithPosts;
  for (const testing::SharedOut& sharing : testing::kSharings) {
    engine::SetSearchThreads(sharing.Threads);
    const PagePostsRead read = ReadPagePosts(layout, page, identity, testing::SearchOfTheRun(), sharing.Split);
    EXPECT_TRUE(read.Ran) << name << ", " << sharing.Name;
    ASSERT_EQ(read.Posts.size(), whole.size()) << name << ", " << sharing.Name;
    for (std::size_t post = 0; post < whole.size(); ++post) {
      ASSERT_EQ(read.Posts[post], whole[post]) << name << ", " << sharing.Name << ", post " << post;
    }
  }
  engine::SetSearchThreads(0);
}

Text WindowPost(const std::string& id, const std::string& floor, const std::string& time) {
  return "<div id=\"" + id + "\" class=\"c\">" + floor + TextFromUtf8("&nbsp;&nbsp;作者 - 文&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; "
                                                                     "自动取数时间:") +
         time + "</div>\n";
}

TEST(PagePostsByParts, OurTestPagesGiveThePostsOfTheWholePage) {
  std::size_t pages = 0;
  std::size_t pagesWithPosts = 0;
  for (const auto& entry : std::filesystem::directory_iterator(testing::kTestPagesFolder)) {
    if (entry.path().extension() != ".html") continue;
    ++pages;
    ExpectTheWholePagesPosts(entry.path().filename().string(), WindowPostLayout(),
                             testing::ReadTestPage(entry.path().filename().string()),
                             PostIdentity::OpeningIdAttribute, pagesWithPosts);
  }
  EXPECT_GE(pages, 7u);
  EXPECT_GE(pagesWithPosts, 3u);
}

TEST(PagePostsByParts, RealForumPagesGiveThePostsOfTheWholePage) {
  const std::vector<testing::ForumPage> pages = testing::RealForumPages();
  if (pages.empty()) GTEST_SKIP() << "no real forum pages on this machine";
  std::size_t pagesWithPosts = 0;
  for (const testing::ForumPage& page : pages) {
    ExpectTheWholePagesPosts(page.Name, WindowPostLayout(), page.Bytes, PostIdentity::OpeningIdAttribute,
                             pagesWithPosts);
  }
  EXPECT_GE(pages.size(), 13u);
}

// Bytes the code page does not keep (a lone lead byte, 0x80, 0xFF, pairs it maps to nothing)
// before a post, on its line and on lines before it, and in its cells: each post's place, and
// so its id, is counted in the bytes its characters take, as the whole page's reading counts.
TEST(PagePostsByParts, PostsAfterBytesTheCodePageDoesNotKeepAreKnownAsOnTheWholePage) {
  const std::string odd[] = {"\x80", "a\xFF", "\x81" "b", "a\x81", "\x81\x7F", "\xA2\xA0", "\xFE\xFE", ""};
  std::string page;
  int number = 0;
  for (const std::string& before : odd) {
    std::string id = "p";
    id += std::to_string(++number);
    page += before + "\n" + before + WindowPost(id, before + "楼", "10:0" + before);
    page += WindowPost("", TextFromUtf8("中") + before, "11:00");
    id = TextFromUtf8("帖");
    id += std::to_string(++number);
    page += WindowPost(id, "x", "12:00") + before;
  }
  std::size_t pagesWithPosts = 0;
  ExpectTheWholePagesPosts("odd bytes", WindowPostLayout(), page, PostIdentity::OpeningIdAttribute, pagesWithPosts);
  EXPECT_EQ(pagesWithPosts, 1u);

  std::string problem;
  const std::optional<Layout> layout =
      ParseLayoutFile("[posts]\npattern = <li( id=\"(\\d+)\")?>(.*?);(.*?)</li>\ncolumn1 = 3\ncolumn4 = 4\nid = 2\n",
                      "list.ini", problem);
  ASSERT_TRUE(layout) << problem;
  std::string list;
  for (const std::string& before : odd) list += before + "<li id=\"7\">a" + before + ";9:00</li>\n<li>b;9:05</li>\n";
  ExpectTheWholePagesPosts("odd bytes, an id group", layout->Posts, list, PostIdentity::IdGroups, pagesWithPosts);
  EXPECT_EQ(pagesWithPosts, 2u);
}

TEST(PagePostsByParts, APatternThatDoesNotRunFailsAsTheWholePagesSearch) {
  PostLayout broken = WindowPostLayout();
  broken.Pattern = "(a";
  const LayoutPosts whole = FindLayoutPosts(broken, "aaa\naaa\n");
  const PagePostsRead read = ReadPagePosts(broken, "aaa\naaa\n", PostIdentity::IdGroups);
  EXPECT_FALSE(read.Ran);
  EXPECT_TRUE(read.Posts.empty());
  EXPECT_FALSE(read.Failure.empty());
  EXPECT_EQ(read.Failure, whole.Failure);
}

// Whether the window's pattern finds a post, part after part, as the whole page's first match
// tells it; a pattern whose matches may cross lines is left to the whole page's search.
TEST(PagePostsByParts, TheFirstPostIsFoundInWhicheverPartHoldsIt) {
  const std::string filler(1000, 'x');
  std::string farOff;
  while (farOff.size() < (std::size_t{3} << 20)) farOff += filler + "\n";
  const std::string post = WindowPost("p1", "1", "10:00");
  const struct {
    const char* Name;
    std::string Page;
    bool Found;
  } cases[] = {
      {"a post on the first line", post + farOff, true},
      {"a post in the last part", farOff + post, true},
      {"a post on a long last line", farOff + filler + post, true},
      {"no post", farOff, false},
      {"an empty page", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindsAPostByParts(WindowPostLayout(), c.Page), c.Found) << c.Name;
    std::string failure;
    const auto whole = Search(TextToUtf8(ReplaceQuoteMarkers(WindowPostLayout().Pattern)),
                              com::SharedStringFromAnsi(c.Page), /*all=*/false, failure);
    EXPECT_EQ(whole && whole->MatchCount() > 0, c.Found) << c.Name;
  }
  PostLayout acrossLines;
  acrossLines.Pattern = "a[^b]*c";
  EXPECT_EQ(FindsAPostByParts(acrossLines, "a\nc"), std::nullopt);
}

}  // namespace
}  // namespace velthorn::posts
