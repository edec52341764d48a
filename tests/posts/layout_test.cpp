// The built-in layouts over thread pages: Discuz! X3.4 pages as a stock board serves them
// (tests/regex/pages, made by tests/fixtures/discuz_forum.py with the rows they must give),
// the window's layout giving what ShowPosts gives, and the rules for the last page and the
// address of a page.
#include "posts/layout.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/recording_window.h"
#include "regex/show_posts.h"
#include "text/utf8.h"
#include "posts/layout_hints.h"
#include "posts/page_rules.h"

namespace velthorn::posts {
namespace {

std::string ReadFile(const std::string& name) {
  std::ifstream file("../regex/pages/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

using Cells = std::array<std::string, 4>;

// The rows of a .expected.tsv file, unescaped.
std::vector<Cells> ExpectedRows(const std::string& name) {
  std::vector<Cells> rows;
  const std::string tsv = ReadFile(name);
  std::size_t at = 0;
  while (at < tsv.size()) {
    const std::size_t end = tsv.find('\n', at);
    const std::string line = tsv.substr(at, end - at);
    at = end + 1;
    Cells row;
    std::size_t cell = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\t') {
        ++cell;
      } else if (line[i] == '\\' && i + 1 < line.size()) {
        const char escaped = line[++i];
        row[cell] += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped == 'r' ? '\r' : escaped;
      } else {
        row[cell] += line[i];
      }
    }
    rows.push_back(row);
  }
  return rows;
}

const Layout& Discuz() { return *BuiltInLayout("discuz"); }

TEST(DiscuzLayout, FindsEveryPostOfStockPagesWithAuthorTimeTextAndFloorInOrder) {
  struct Page {
    const char* Name;
    bool Utf8;
  };
  for (const Page page : {Page{"discuz_x34_page1_gbk", false}, Page{"discuz_x34_page2_utf8_long_lines", true}}) {
    SCOPED_TRACE(page.Name);
    const std::string bytes = ReadFile(std::string(page.Name) + ".html");
    ASSERT_FALSE(bytes.empty());
    const LayoutPosts found = FindLayoutPosts(Discuz().Posts, page.Utf8 ? TextFromUtf8(bytes) : bytes);
    ASSERT_TRUE(found.Ran) << found.Failure;
    const std::vector<Cells> expected = ExpectedRows(std::string(page.Name) + ".expected.tsv");
    ASSERT_EQ(found.Posts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(found.Posts[i].Cells, expected[i]) << "post " << i;
  }
}

TEST(DiscuzLayout, APostIsIdentifiedByItsPid) {
  const LayoutPosts found = FindLayoutPosts(Discuz().Posts, ReadFile("discuz_x34_page1_gbk.html"));
  ASSERT_EQ(found.Posts.size(), 10u);
  EXPECT_EQ(found.Posts[0].Id, "664007");  // pid664007: floor 1 of thread 664
  EXPECT_EQ(found.Posts[9].Id, "664070");
}

TEST(WindowLayout, GivesExactlyWhatShowPostsGives) {
  const Text page = ReadFile("thread_page_gbk.html");
  RecordingWindow window;
  {
    ScopedWindowOperations installed(window);
    ShowPosts(page);
  }
  const LayoutPosts found = FindLayoutPosts(BuiltInLayout(kDefaultLayoutName)->Posts, page);
  ASSERT_EQ(found.Posts.size(), window.Rows.size());
  for (std::size_t row = 0; row < window.Rows.size(); ++row) {
    for (std::size_t cell = 0; cell < 4; ++cell) EXPECT_EQ(found.Posts[row].Cells[cell], TextToUtf8(window.Rows[row][cell]));
    EXPECT_TRUE(found.Posts[row].Id.empty());
  }
}

TEST(PageRules, TheDiscuzPagerGivesTheRealLastPage) {
  const Text first = ReadFile("discuz_x34_page1_gbk.html");
  const LastPageFound last = FindLastPage(Discuz(), "http://bbs.example/thread-664-1-1.html", first);
  EXPECT_EQ(last.Number, 12);
  EXPECT_EQ(last.Address, "http://bbs.example/thread-664-12-1.html");

  struct Case {
    const char* Pager;
    std::optional<long long> Last;
  };
  const Case cases[] = {
      {R"(<div class="pg"><strong>1</strong><a href="thread-9-2-1.html">2</a><a href="thread-9-3-1.html">3</a></div>)", 3},
      {R"(<div class="pg"><a href="forum.php?mod=viewthread&amp;tid=9&amp;extra=page%3D1&amp;page=4">4</a></div>)", 4},
      {"<div class=\"pg\"><strong>1</strong><label><span title=\"\xB9\xB2 7 \xD2\xB3\"> / 7</span></label></div>", 7},
      {R"(<div class="pg"><a href="x.html" class="last">... 41</a></div>)", 41},
      {R"(<a href="thread-9-99-1.html">elsewhere</a><div class="pg"><strong>1</strong></div>)", 1},
      {"<html>no pager: one page</html>", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindLastPage(Discuz(), "http://x/thread-9-1-1.html", c.Pager).Number, c.Last) << c.Pager;
}

TEST(PageRules, AddressesOfPagesInEachLayoutsForms) {
  struct Case {
    const char* Layout;
    const char* First;
    long long Page;
    std::optional<std::string> Address;
  };
  const Case cases[] = {
      {"discuz", "http://bbs/thread-664-1-1.html", 12, "http://bbs/thread-664-12-1.html"},
      {"discuz", "http://bbs/forum.php?mod=viewthread&tid=664&extra=page%3D1&page=1", 3,
       "http://bbs/forum.php?mod=viewthread&tid=664&extra=page%3D1&page=3"},
      {"discuz", "http://bbs/forum.php?mod=viewthread&tid=664", 2, "http://bbs/forum.php?mod=viewthread&tid=664&page=2"},
      {"discuz", "http://bbs/forum.php?mod=viewthread&tid=6&page=1#pid5", 10, "http://bbs/forum.php?mod=viewthread&tid=6&page=10#pid5"},
      {"discuz", "http://bbs/showtopic.aspx?id=5", 2, std::nullopt},
      {"velthorn", "http://forum/thread-1202-1.html", 3, "http://forum/thread-1202-3.html"},
      {"velthorn", "http://forum/thread-123-1-1.html", 5, "http://forum/thread-123-5-1.html"},
      {"velthorn", "http://forum/viewtopic?t=5", 2, std::nullopt},
      {"velthorn", "http://forum/viewtopic?t=5", 1, "http://forum/viewtopic?t=5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PageAddress(*BuiltInLayout(c.Layout), c.First, c.Page), c.Address) << c.Layout << " " << c.First;
  }
}

TEST(PageRules, TheWindowsLayoutFindsTheLastPageAsTheWindowDoes) {
  const Layout& window = *BuiltInLayout(kDefaultLayoutName);
  LastPageFound last = FindLastPage(window, "http://f/t-17-1.html", "<script>if (p < 23){}</script>");
  EXPECT_EQ(last.Number, 23);
  EXPECT_EQ(last.Address, "http://f/t-17-23.html");
  last = FindLastPage(window, "http://f/t-17-1.html", "no marker");
  EXPECT_EQ(last.Number, std::nullopt);
  EXPECT_EQ(last.Address, "http://f/t-17-1.html");
  EXPECT_EQ(BuiltInLayout("phpbb"), nullptr);
}

}  // namespace
}  // namespace velthorn::posts

namespace velthorn::posts {
namespace {

TEST(LayoutHints, NameTheLayoutToTryInsteadOfGuessing) {
  const Layout& window = *BuiltInLayout(kDefaultLayoutName);
  const Text discuzPage = ReadFile("discuz_x34_page1_gbk.html");
  EXPECT_EQ(MissingMarkerHint(window, discuzPage),
            "the first page has no \"< N){\" marker but a Discuz! pager of 12 pages: try --layout discuz");
  EXPECT_EQ(NoPostsHint(window, discuzPage), "the page looks like a Discuz! page: try --layout discuz");
  // Nothing to say of an ordinary page, nor when the layout is the one to use.
  const Text plain = ReadFile("no_posts_gbk.html");
  EXPECT_EQ(MissingMarkerHint(window, plain), "");
  EXPECT_EQ(NoPostsHint(window, plain), "");
  EXPECT_EQ(NoPostsHint(Discuz(), discuzPage), "");
  EXPECT_EQ(MissingMarkerHint(Discuz(), discuzPage), "");

  EXPECT_NE(OnePageAddressHint(window, "http://forum/viewtopic?t=5").find("watched as one page"), std::string::npos);
  EXPECT_EQ(OnePageAddressHint(window, "http://forum/thread-5-1.html"), "");
  EXPECT_EQ(OnePageAddressHint(Discuz(), "http://bbs/forum.php?mod=viewthread&tid=5"), "");
}

}  // namespace
}  // namespace velthorn::posts
