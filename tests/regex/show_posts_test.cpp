// ShowPosts over the recording window: rows of a real-looking thread page, the two
// messages, and pages at both ends of the size range.
#include "regex/show_posts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "support/recording_window.h"
#include "support/regexp_engine_of_the_run.h"
#include "engine/regexp_matcher.h"
#include "engine/search_threads.h"
#include "engine/worker_pool.h"
#include "text/utf8.h"
#include "winapi/com/class_registry.h"
#ifndef _WIN32
#include "winapi/com/com_apartment.h"
#endif

namespace velthorn {
namespace {

Text Gbk(std::string_view utf8) { return TextFromUtf8(utf8); }

Text ReadPage(const char* name) {
  std::ifstream file(std::string("pages/") + name, std::ios::binary);
  return Text(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<Text> Row(std::string_view a, std::string_view b, std::string_view c, std::string_view d) {
  return {Gbk(a), Gbk(b), Gbk(c), Gbk(d)};
}

const Text kFetchFailed = Gbk("获取失败，请检查网址是否有误！");
const Text kNoPosts = Gbk("获取失败，请检查网址是否有误！数量：0");

class ShowPostsTest : public ::testing::Test {
 protected:
  RecordingWindow window;
  ScopedWindowOperations installed{window};
};

TEST_F(ShowPostsTest, ThePostPatternIsStoredWithQuoteMarkers) {
  EXPECT_EQ(PostPattern(),
            Gbk("<div id=#引号.*?#引号 class=#引号.*?#引号>(.*?)&nbsp;&nbsp;(.*?) - (.*?)&nbsp; &nbsp;&nbsp; "
                "&nbsp;&nbsp; &nbsp; 自动取数时间:(.*?)</div>"));
}

TEST_F(ShowPostsTest, AFullListEndsTheFillingWithTheRowsItTook) {
  window.RowLimit = 2;
  EXPECT_EQ(ShowPosts(ReadPage("thread_page_gbk.html")), 2);
  ASSERT_EQ(window.Rows.size(), 2u);
  EXPECT_EQ(window.Rows[1][1], Gbk("Moonlight"));
  EXPECT_TRUE(window.MessageBoxes.empty());
  // The refused third insert is the last call: no cell is written for it.
  EXPECT_EQ(window.Calls.back(), "ListInsertRow");
}

TEST_F(ShowPostsTest, ListsEveryWholePostOfAThreadPageInPageOrderWithCellsAsFound) {
  const Text page = ReadPage("thread_page_gbk.html");
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(ShowPosts(page), 3);
  // The capitals post is found; the post broken across two lines is not; "&amp;" stays.
  const std::vector<std::vector<Text>> expected = {
      Row("少阳经", "青云子", "紫霞门", "2024-03-05 14:07:09"),
      Row("太阴经", "Moonlight", "天音寺", "2024-03-05 15:10:00"),
      Row("厥阴经", "张&amp;三", "合欢派&lt;外门&gt;", "2024-03-06 09:30:15"),
  };
  EXPECT_EQ(window.Rows, expected);
  EXPECT_TRUE(window.MessageBoxes.empty());
  // One insert per row, then its four cells in column order.
  ASSERT_EQ(window.Calls.size(), 15u);
  EXPECT_EQ(window.Calls[0], "ListInsertRow");
  EXPECT_EQ(window.Calls[1].rfind("ListSetCellText 0 0 ", 0), 0u);
  EXPECT_EQ(window.Calls[4].rfind("ListSetCellText 0 3 ", 0), 0u);
  EXPECT_EQ(window.Calls[5], "ListInsertRow");
}

TEST_F(ShowPostsTest, CallingTwiceListsEveryPostTwice) {
  const Text page = ReadPage("thread_page_gbk.html");
  EXPECT_EQ(ShowPosts(page), 3);
  EXPECT_EQ(ShowPosts(page), 3);
  ASSERT_EQ(window.Rows.size(), 6u);
  EXPECT_EQ(window.Rows[3], window.Rows[0]);
  EXPECT_EQ(window.Rows[5], window.Rows[2]);
}

TEST_F(ShowPostsTest, APageWithoutPostsShowsTheCountMessage) {
  for (const Text& page : {Text(), ReadPage("no_posts_gbk.html")}) {
    window.MessageBoxes.clear();
    EXPECT_EQ(ShowPosts(page), 0);
    ASSERT_EQ(window.MessageBoxes.size(), 1u);
    EXPECT_EQ(window.MessageBoxes[0].Message, kNoPosts);
    EXPECT_EQ(window.MessageBoxes[0].Style, kMessageBoxErrorStyle);
  }
  EXPECT_TRUE(window.Rows.empty());
}

TEST_F(ShowPostsTest, AMissingEngineShowsTheFailureMessage) {
  com::ScopedClassRegistration missing("VBScript.RegExp", nullptr);
  EXPECT_EQ(ShowPosts(ReadPage("thread_page_gbk.html")), 0);
  ASSERT_EQ(window.MessageBoxes.size(), 1u);
  EXPECT_EQ(window.MessageBoxes[0].Message, kFetchFailed);
  EXPECT_EQ(window.MessageBoxes[0].Style, 16);
  EXPECT_TRUE(window.Rows.empty());
}

TEST_F(ShowPostsTest, RowsFollowTheRowsAlreadyInTheList) {
  window.Rows.push_back(Row("旧", "旧", "旧", "旧"));
  EXPECT_EQ(ShowPosts(ReadPage("thread_page_gbk.html")), 3);
  ASSERT_EQ(window.Rows.size(), 4u);
  EXPECT_EQ(window.Rows[1][0], Gbk("少阳经"));
}

TEST_F(ShowPostsTest, ATenMegabytePageIsSearchedToTheEnd) {
  const Text post = Gbk("<div id=\"p\" class=\"c\">经&nbsp;&nbsp;名 - 门&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; 自动取数时间:末</div>\n");
  const Text filler = Gbk("<div class=\"reply\">回复：这一行没有帖子，只有文字。</div>\n");
  Text page = post;
  while (page.size() < 10 * 1024 * 1024) page += filler;
  page += post;
  EXPECT_EQ(ShowPosts(page), 2);
  ASSERT_EQ(window.Rows.size(), 2u);
  EXPECT_EQ(window.Rows[1][3], Gbk("末"));
}

// A page of `posts` posts with one long line of markup before and after them: `markup` is one
// element of that line, with %d for its number.
Text PageWithLongLines(int posts, const char* markup, int elements) {
  Text line;
  for (int element = 1; element <= elements; ++element) {
    char piece[256];
    std::snprintf(piece, sizeof piece, markup, element);
    line += Gbk(piece);
  }
  line += '\n';
  Text page = Gbk("<html><body>\n") + line;
  for (int post = 1; post <= posts; ++post) {
    page += Gbk("<div id=\"p" + std::to_string(post) + "\" class=\"pi\">经" + std::to_string(post) +
                "&nbsp;&nbsp;名 - 门&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; 自动取数时间:末</div>\n");
  }
  return page + line + Gbk("</body></html>\n");
}

TEST_F(ShowPostsTest, LongLinesOfMarkupAroundThePostsLoseNoPost) {
  if (velthorn::testing::EngineOfTheRun() == engine::MatchEngine::kBacktrackingOnly) {
    GTEST_SKIP() << "PCRE2 alone is what loses these posts";
  }
  // Minified pages: one line of ordinary elements, and one of elements that look like the
  // start of a post. A backtracking search tries every split of such a line.
  for (const Text& page : {PageWithLongLines(20, "<div id=\"x%d\" class=\"nav\"><span>栏目 1</span></div>", 300),
                           PageWithLongLines(20, "<div id=\"x%d\" class=\"nav\">栏目&nbsp;&nbsp;1 - b</div>", 1000)}) {
    window.Rows.clear();
    EXPECT_EQ(ShowPosts(page), 20);
    ASSERT_EQ(window.Rows.size(), 20u);
    EXPECT_EQ(window.Rows[0], Row("经1", "名", "门", "末"));
    EXPECT_EQ(window.Rows[19][0], Gbk("经20"));
    EXPECT_TRUE(window.MessageBoxes.empty());
  }
}

// A page of many posts is read in stretches of rows side by side on several threads: every
// row comes out in page order whatever the number of threads, a list that fills up in the
// middle of a stretch stops at the refused row, and every thread that read leaves its COM
// initialisation as it found it.
TEST_F(ShowPostsTest, ManyPostsReadOnSeveralThreadsComeOutInPageOrder) {
  constexpr int kPosts = 9000;
  const Text page = PageWithLongLines(kPosts, "<b>%d</b>", 1);
  for (unsigned threads : {1u, 4u}) {
    engine::SetSearchThreads(threads);
    for (std::size_t limit : {std::size_t{SIZE_MAX}, std::size_t{5000}}) {
      window.Rows.clear();
      window.Calls.clear();
      window.RowLimit = limit;
      const std::size_t expected = std::min<std::size_t>(limit, kPosts);
      EXPECT_EQ(ShowPosts(page), static_cast<std::int32_t>(expected)) << threads << " threads";
      ASSERT_EQ(window.Rows.size(), expected);
      for (std::size_t row = 0; row < expected; ++row) {
        ASSERT_EQ(window.Rows[row], Row("经" + std::to_string(row + 1), "名", "门", "末")) << row;
      }
      if (limit < kPosts) {
        EXPECT_EQ(window.Calls.back(), "ListInsertRow");
      }
    }
  }
#ifndef _WIN32
  std::vector<int> depths(8, -1);
  engine::RunOnThreads(depths.size(), 4, [&](std::size_t part) { depths[part] = standin::ComInitializationDepth(); });
  EXPECT_EQ(depths, std::vector<int>(8, 0));
#endif
  engine::SetSearchThreads(0);
}

}  // namespace
}  // namespace velthorn
