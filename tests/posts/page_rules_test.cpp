// The rules for a thread's pages in each built-in layout: the last page as the first page
// gives it (the window's "< N){" marker, a Discuz! pager) and the address of any page.
#include "posts/page_rules.h"

#include <gtest/gtest.h>

#include "support/test_pages.h"
#include "text/utf8.h"

namespace velthorn::posts {
namespace {

// BuiltInLayout returns null for a name it does not know, so the name dereferenced here must stay
// a built-in one.
const Layout& Discuz() { return *BuiltInLayout("discuz"); }

TEST(PageRules, TheDiscuzPagerGivesTheRealLastPage) {
  const Text first = testing::ReadTestPage("discuz_x34_page1_gbk.html");
  const LastPageFound last = FindLastPage(Discuz(), "http://bbs.example/thread-664-1-1.html", first);
  EXPECT_EQ(last.Number, 12);
  EXPECT_EQ(last.Address, "http://bbs.example/thread-664-12-1.html");

  struct Case {
    const char* Pager;
    std::optional<long long> Last;
  };
  // The fourth link's address holds no page number, so 41 can only come from its text. The 99
  // stands outside the pager's div and must not count, which leaves the current page, 1. In the
  // second case the page=1 encoded inside extra must not be taken for the link's own page, 4.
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
  // Only the page number changes: thread-664-1-1 becomes thread-664-12-1, its last number kept,
  // and extra=page%3D1 and #pid5 stay as they were. A viewthread address without a page parameter
  // gains &page=2. An address with no known place for the number gives nullopt, except that page 1
  // is the given address itself, as the last case shows.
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
  // Without the marker the number stays empty, where the Discuz! layout answers 1 for a page
  // without a pager, and the address falls back to the one passed in.
  last = FindLastPage(window, "http://f/t-17-1.html", "no marker");
  EXPECT_EQ(last.Number, std::nullopt);
  EXPECT_EQ(last.Address, "http://f/t-17-1.html");
  EXPECT_EQ(BuiltInLayout("ipb"), nullptr);
  // The automatic choice is a name but no layout of its own, so a caller must deal with it before
  // dereferencing the result.
  EXPECT_EQ(BuiltInLayout(kAutoLayoutName), nullptr);
}

// The title is the text of the first <title> element, in any letter case, with or without
// attributes, markup removed; wherever it stands on a page of any size.
TEST(PageRules, ThePagesTitleIsItsFirstTitleElement) {
  struct Case {
    Text Page;
    std::string Title;
  };
  // A line break inside the title becomes a space. An unclosed title gives nothing, and an end tag
  // counts only after an opening one. The opening is matched by its first letters alone, so
  // <titlebar> passes for a title too.
  const Case cases[] = {
      {"<html><head><title>Thread &amp; posts</title></head>", "Thread & posts"},
      {"<TITLE lang=\"zh\">A\nB</Title><title>second</title>", "A B"},
      {"<p>no title</p>", ""},
      {"<title>never closed", ""},
      {"</title><title>after a stray end</title>", "after a stray end"},
      {"<titlebar>x</title>", "x"},
      {std::string(1 << 20, 'x') + "<title>late</title>" + std::string(1 << 20, 'y'), "late"},
      {"<title>" + TextFromUtf8("中文") + "</title>", "中文"},
  };
  // The late title's page is over 2 MiB, so a failure prints just its first 60 bytes.
  for (const Case& c : cases) EXPECT_EQ(PageTitle(c.Page), c.Title) << c.Page.substr(0, 60);
}

}  // namespace
}  // namespace velthorn::posts
