// The rows of velthorn-cli posts: every row whole and in page order whatever the parts, the
// stretches and the number of threads that make them, on both roads (a page read in parts of
// whole lines, and a page searched whole); cells of every kind as their texts give them; a run
// that fails writes no row; and on every test page (ours, and the real pages of public forums)
// the very rows the window's ShowPosts lists, or the same message, on both roads.
#include "posts/post_rows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/search_threads.h"
#include "posts/layout.h"
#include "posts/layout_file.h"
#include "posts/saved_page.h"
#include "posts/tab_separated.h"
#include "regex/show_posts.h"
#include "support/forum_pages.h"
#include "support/recording_window.h"
#include "support/regexp_engine_of_the_run.h"
#include "support/scratch_file.h"
#include "support/test_pages.h"
#include "text/utf8.h"
#include "winapi/com/ansi_string.h"

namespace velthorn::posts {
namespace {

using velthorn::testing::ScratchFile;

std::string Gbk(std::string_view utf8) { return TextFromUtf8(utf8); }

std::string Rows(const PageMatches& matches, std::size_t rowsPerStretch = kRowsPerStretch) {
  const ScratchFile file;
  EXPECT_NE(file.get(), nullptr);
  WritePostRows(file.get(), matches, rowsPerStretch);
  return file.Written();
}

struct Written {
  PostRowsOutcome Outcome;
  std::string Rows;
};

// Through the engine of this run, as the window's class is held to it.
Written PageRows(const PostLayout& layout, std::string_view page, const PostRowsSplit& split = {},
                 const engine::SearchChoice& search = velthorn::testing::SearchOfTheRun()) {
  const ScratchFile file;
  EXPECT_NE(file.get(), nullptr);
  Written written;
  written.Outcome = WritePagePostRows(file.get(), layout, page, search, split);
  written.Rows = file.Written();
  return written;
}

// The ways a page is shared out, on 4 threads: the product's (small pages take one thread), a
// part for every line, parts of a few lines, and the page searched whole (one part), its rows
// in stretches of one row and of a few.
struct SharedOut {
  const char* Name;
  unsigned Threads;
  PostRowsSplit Split;
};
const SharedOut kSharings[] = {
    {"the product's", 0, {}},
    {"a part a line", 4, {.PartBytes = 1, .BytesPerThread = 1, .RowsPerStretch = 1}},
    {"parts of a few lines", 4, {.PartBytes = 700, .BytesPerThread = 1, .RowsPerStretch = 7}},
    {"whole, a row a stretch", 4, {.PartBytes = SIZE_MAX, .BytesPerThread = 1, .RowsPerStretch = 1}},
    {"whole, a few rows a stretch", 4, {.PartBytes = SIZE_MAX, .BytesPerThread = 1, .RowsPerStretch = 2999}},
};

// A cell of the window's list as posts writes it: its text, in UTF-8, escaped.
std::string Shown(const Text& cell) {
  std::string shown;
  AppendTabSeparatedCell(shown, TextToUtf8(cell));
  return shown;
}

// A post of the window's markup, its cells as given (code page 936).
std::string WindowPost(const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
  return "<div id=\"p\" class=\"c\">" + a + "&nbsp;&nbsp;" + b + " - " + c + "&nbsp; &nbsp;&nbsp; &nbsp;&nbsp; &nbsp; " +
         Gbk("自动取数时间") + ":" + d + "</div>\n";
}

const Layout& WindowsLayout() { return *BuiltInLayout(kDefaultLayoutName); }

TEST(PostRows, EveryRowComesOutWholeAndInOrderWhateverThePartsStretchesAndThreads) {
  std::string page;
  std::string expected;
  for (int row = 0; row < 3000; ++row) {
    const std::string tabs(static_cast<std::size_t>(row % 7), 'x');
    // The euro sign is the byte 0x80 (a cell that goes through its text), 0xFF U+F8F5.
    // Appended, not added to literals: GCC 12 of the Windows build warns falsely of that (-Wrestrict).
    const std::string digit = std::to_string(row % 10);
    std::string time = Gbk("时");
    time += digit;
    page += WindowPost(Gbk("少阳经"), tabs + "\t\\", row % 5 == 0 ? "\x80" "a\xFF" : "", time);
    expected += "少阳经\t";
    expected += tabs;
    expected += "\\t\\\\\t";
    expected += row % 5 == 0 ? "€a\uF8F5" : "";
    expected += "\t时";
    expected += digit;
    expected += "\n";
  }
  const PageMatches matches(WindowsLayout().Posts, page);
  ASSERT_EQ(matches.Count(), 3000u);
  for (unsigned threads : {1u, 4u}) {
    engine::SetSearchThreads(threads);
    for (std::size_t rowsPerStretch : {std::size_t{1}, std::size_t{7}, std::size_t{2999}, kRowsPerStretch}) {
      EXPECT_EQ(Rows(matches, rowsPerStretch), expected) << threads << " threads, stretches of " << rowsPerStretch;
    }
    // The same page, the same page as one line (a minified page: searched whole), and that
    // line after a short one of its own (a minified page's first line), read from its bytes.
    std::string oneLine = page;
    std::erase(oneLine, '\n');
    const std::string afterAShortLine = "<!DOCTYPE html>\n" + oneLine;
    for (const SharedOut& sharing : kSharings) {
      for (const std::string* text : {&std::as_const(page), &std::as_const(oneLine), &afterAShortLine}) {
        const Written written = PageRows(WindowsLayout().Posts, *text, sharing.Split);
        EXPECT_TRUE(written.Outcome.Ran);
        EXPECT_EQ(written.Outcome.Count, 3000u);
        EXPECT_EQ(written.Rows, expected) << threads << " threads, " << sharing.Name << ", page "
                                          << (text == &page ? "of lines" : text == &oneLine ? "of one line" : "of two");
      }
    }
  }
  engine::SetSearchThreads(0);
}

// A part whose rows come to several MiB (a minified page of many posts on one thread, whose
// rows go out while the part is still being made): every row, once, in order.
TEST(PostRows, APartOfManyRowsComesOutWhole) {
  std::string page;
  std::string expected;
  for (int row = 0; row < 60000; ++row) {
    const std::string number = std::to_string(row);
    page += WindowPost(Gbk("经") + number, "n", "x", number);
    expected += "经" + number + "\tn\tx\t" + number + "\n";
  }
  std::erase(page, '\n');
  for (unsigned threads : {1u, 4u}) {
    engine::SetSearchThreads(threads);
    const Written written = PageRows(WindowsLayout().Posts, page);
    EXPECT_EQ(written.Outcome.Count, 60000u);
    EXPECT_TRUE(written.Rows == expected) << threads << " threads";
  }
  engine::SetSearchThreads(0);
}

// Cells the layout cleans up, and cells that any of several groups may give, come out as
// their texts: the first group with text, markup removed.
TEST(PostRows, CellsALayoutCleansUpOrTakesFromSeveralGroupsComeOutAsTheirTexts) {
  std::string problem;
  const std::optional<Layout> layout = ParseLayoutFile(
      "[posts]\npattern = <li>(a:(.*?);)?b:(.*?);c:(.*?);()</li>\ncolumn1 = 2, 3\ncolumn2 = 3\ncolumn3 = 4\n"
      "column4 = 5\nplain_text = 3\n",
      "list.ini", problem);
  ASSERT_TRUE(layout) << problem;
  const std::string page = "<li>a:;b:<i>x</i>\t;c:1 &amp; 2<br>3;</li><li>a:\x80;b:y;c:;</li><li>b:\\;c:\x1b;</li>";
  const std::string expected =
      "<i>x</i>\\t\t<i>x</i>\\t\t1 & 2\\n3\t\n"
      "€\ty\t\t\n"
      "\\\\\t\\\\\t\\x1b\t\n";
  EXPECT_EQ(Rows(PageMatches(layout->Posts, page)), expected);
  engine::SetSearchThreads(4);
  for (const SharedOut& sharing : kSharings) {
    EXPECT_EQ(PageRows(layout->Posts, page, sharing.Split).Rows, expected) << sharing.Name;
  }
  engine::SetSearchThreads(0);
}

TEST(PostRows, APageWithoutPostsOrWhosePatternDidNotRunWritesNothing) {
  EXPECT_EQ(Rows(PageMatches(WindowsLayout().Posts, "<html>no post</html>")), "");
  PostLayout broken;
  broken.Pattern = "(a";
  const PageMatches failed(broken, "aaa");
  EXPECT_FALSE(failed.Ran());
  EXPECT_EQ(failed.Failure(), "syntax error at offset 2: missing )");
  EXPECT_EQ(Rows(failed), "");

  const Written none = PageRows(WindowsLayout().Posts, "<html>no post</html>");
  EXPECT_TRUE(none.Outcome.Ran);
  EXPECT_EQ(none.Outcome.Count, 0u);
  EXPECT_EQ(none.Rows, "");
  const Written notRun = PageRows(broken, "aaa");
  EXPECT_FALSE(notRun.Outcome.Ran);
  EXPECT_EQ(notRun.Outcome.Failure, "syntax error at offset 2: missing )");
  EXPECT_EQ(notRun.Rows, "");
}

// A search that fails on a later part of the page (PCRE2's own limit, where the linear engine
// cannot take over) ends the run as a failure of the whole page would: the rows of the parts
// before it, made already, are not written.
TEST(PostRows, ARunThatALaterPartFailsWritesNoRow) {
  PostLayout lookingAhead;
  lookingAhead.Pattern = "(?=(a|x)*c)(a)|(b)";
  lookingAhead.CellGroups = {{{3}, {}, {}, {}}};
  std::string page;
  for (int line = 0; line < 200; ++line) page += "b\n";
  page += std::string(std::size_t{2} << 20, 'a') + "c\n" + "b\n";
  for (unsigned threads : {1u, 4u}) {
    engine::SetSearchThreads(threads);
    for (const SharedOut& sharing : kSharings) {
      const Written written = PageRows(lookingAhead, page, sharing.Split);
      EXPECT_FALSE(written.Outcome.Ran) << sharing.Name;
      EXPECT_EQ(written.Outcome.Failure, "stack limit exceeded: a search needed more than 64 MiB") << sharing.Name;
      EXPECT_EQ(written.Rows, "") << sharing.Name;
    }
  }
  engine::SetSearchThreads(0);
}

// What ShowPosts lists in the recording window for a page, as posts writes rows, or the
// message it shows instead.
struct WindowRows {
  std::string Rows;
  std::vector<Text> Messages;
};

WindowRows ShownByTheWindow(std::string_view page) {
  RecordingWindow window;
  {
    ScopedWindowOperations installed(window);
    ShowPosts(page);
  }
  WindowRows shown;
  for (const std::vector<Text>& row : window.Rows) {
    for (std::size_t cell = 0; cell < row.size(); ++cell) {
      if (cell > 0) shown.Rows += '\t';
      shown.Rows += Shown(row[cell]);
    }
    shown.Rows += '\n';
  }
  for (const RecordingWindow::MessageBoxCall& box : window.MessageBoxes) shown.Messages.push_back(box.Message);
  return shown;
}

// The page as the window's fetch would read it: decoded by the charset it declares. The rows
// and the message on every road a page can take.
void ExpectTheWindowsRows(const std::string& name, const std::string& bytes, std::size_t& pagesWithPosts) {
  SCOPED_TRACE(name);
  Text recoded;
  const std::optional<std::string_view> page = SavedPageText(bytes, std::nullopt, recoded);
  ASSERT_TRUE(page);
  const WindowRows window = ShownByTheWindow(*page);
  const PageMatches matches(WindowsLayout().Posts, *page);
  EXPECT_EQ(Rows(matches), window.Rows);
  const std::vector<Text> messages = !matches.Ran()          ? std::vector<Text>{FetchFailedMessage()}
                                     : matches.Count() == 0 ? std::vector<Text>{NoPostsMessage()}
                                                            : std::vector<Text>{};
  EXPECT_EQ(messages, window.Messages);
  if (matches.Count() > 0) ++pagesWithPosts;
  for (const SharedOut& sharing : kSharings) {
    engine::SetSearchThreads(sharing.Threads);
    const Written written = PageRows(WindowsLayout().Posts, *page, sharing.Split);
    EXPECT_EQ(written.Rows, window.Rows) << sharing.Name;
    EXPECT_EQ(written.Outcome.Ran, matches.Ran()) << sharing.Name;
    EXPECT_EQ(written.Outcome.Count, matches.Count()) << sharing.Name;
  }
  engine::SetSearchThreads(0);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(PostRows, OurTestPagesGiveTheRowsTheWindowLists) {
  std::size_t pages = 0;
  std::size_t pagesWithPosts = 0;
  for (const auto& entry : std::filesystem::directory_iterator(testing::kTestPagesFolder)) {
    if (entry.path().extension() != ".html") continue;
    ++pages;
    ExpectTheWindowsRows(entry.path().filename().string(), ReadFile(entry.path()), pagesWithPosts);
  }
  EXPECT_GE(pages, 7u);
  EXPECT_GE(pagesWithPosts, 3u);
  // And the cells of every kind, in one page of our own.
  std::string page;
  const std::string cells[] = {"plain", Gbk("少阳经　乗"), "\x80", "a\xFF", "\x81" "b", "a\x81", "\x81\x7F", "\xA2\xA0",
                               "\xFE\xFE", "\x1b]52;\x07\x7f", Gbk("中") + "\x80\\\t", ""};
  for (const std::string& cell : cells) {
    page += WindowPost(cell, cell, "x", cell);
  }
  ExpectTheWindowsRows("cells of every kind", page, pagesWithPosts);
}

// Pages of real forums as they were served: the window's pattern finds posts in few of them
// or none, and the posts layer agrees with the window on every one.
TEST(PostRows, RealForumPagesGiveTheRowsTheWindowLists) {
  const std::vector<testing::ForumPage> pages = testing::RealForumPages();
  if (pages.empty()) GTEST_SKIP() << "no real forum pages on this machine";
  std::size_t pagesWithPosts = 0;
  for (const testing::ForumPage& page : pages) {
    ASSERT_FALSE(page.Bytes.empty()) << page.Name;
    ExpectTheWindowsRows(page.Name, page.Bytes, pagesWithPosts);
  }
  EXPECT_GE(pages.size(), 13u);
}

}  // namespace
}  // namespace velthorn::posts
