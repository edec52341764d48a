// The built-in layouts over thread pages: Discuz! X3.4 pages as a stock board serves them
// (tests/regex/pages, made by tests/fixtures/discuz_forum.py with the rows they must give),
// and the window's layout giving what ShowPosts gives.
#include "posts/layout.h"

#include <gtest/gtest.h>

#include "posts/layout_page.h"
#include "regex/show_posts.h"
#include "support/recording_window.h"
#include "support/test_pages.h"
#include "text/utf8.h"

namespace velthorn::posts {
namespace {

using Cells = std::array<std::string, 4>;

// The rows of a .expected.tsv file, unescaped.
std::vector<Cells> ExpectedRows(const std::string& name) {
  std::vector<Cells> rows;
  const std::string tsv = testing::ReadTestPage(name);
  std::size_t at = 0;
  // Each turn takes one line as one row; an empty file gives no rows.
  while (at < tsv.size()) {
    const std::size_t end = tsv.find('\n', at);
    const std::string line = tsv.substr(at, end - at);
    at = end + 1;
    Cells row;
    std::size_t cell = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      // A real tab parts two cells and a real newline two rows, so those inside a cell are written
      // as escapes and undone only after the split.
      if (line[i] == '\t') {
        ++cell;
      } else if (line[i] == '\\' && i + 1 < line.size()) {
        // The letters n, t and r give their control characters and any other character stands for
        // itself, so a doubled backslash gives one. Moving i past the escaped character keeps it
        // from being read again; a backslash that ends the line is kept as it is.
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
    const std::string bytes = testing::ReadTestPage(std::string(page.Name) + ".html");
    ASSERT_FALSE(bytes.empty());
    // The bytes go in as they were served, one page in GBK and the other in UTF-8.
    const std::optional<LayoutPage> found = ReadLayoutPage(Discuz(), bytes, std::nullopt);
    ASSERT_TRUE(found && found->Ran) << (found ? found->Failure : "refused");
    const std::vector<Cells> expected = ExpectedRows(std::string(page.Name) + ".expected.tsv");
    // ASSERT, since the loop below indexes both lists by the same number.
    ASSERT_EQ(found->Posts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(found->Posts[i].Cells, expected[i]) << "post " << i;
  }
}

TEST(DiscuzLayout, APostIsIdentifiedByItsPid) {
  const std::optional<LayoutPage> found =
      ReadLayoutPage(Discuz(), testing::ReadTestPage("discuz_x34_page1_gbk.html"), std::nullopt);
  ASSERT_TRUE(found);
  ASSERT_EQ(found->Posts.size(), 10u);
  EXPECT_EQ(found->Posts[0].Id, "664007");  // pid664007: floor 1 of thread 664
  EXPECT_EQ(found->Posts[9].Id, "664070");
}

// ShowPosts itself is the measure here: its rows are recorded, not stored in a file, so a change
// to either side alone shows up.
TEST(WindowLayout, GivesExactlyWhatShowPostsGives) {
  const Text page = testing::ReadTestPage("thread_page_gbk.html");
  RecordingWindow window;
  {
    // The recording window is installed for this block only, around the one call that writes to
    // it.
    ScopedWindowOperations installed(window);
    ShowPosts(page);
  }
  const LayoutPosts found = FindLayoutPosts(BuiltInLayout(kDefaultLayoutName)->Posts, page);
  ASSERT_EQ(found.Posts.size(), window.Rows.size());
  for (std::size_t row = 0; row < window.Rows.size(); ++row) {
    // The recorded cells are in the window's encoding and the layout's are UTF-8, hence the
    // conversion.
    for (std::size_t cell = 0; cell < 4; ++cell) EXPECT_EQ(found.Posts[row].Cells[cell], TextToUtf8(window.Rows[row][cell]));
    EXPECT_TRUE(found.Posts[row].Id.empty());
  }
}

}  // namespace
}  // namespace velthorn::posts
