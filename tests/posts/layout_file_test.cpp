// Layout files of the user's: one that describes a forum finds its posts and pages; every
// kind of mistake is refused with the key (or line) at fault named.
#include "posts/layout_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "posts/layout_page.h"
#include "posts/page_rules.h"
#include "support/forum_pages.h"
#include "text/utf8.h"

namespace velthorn::posts {
namespace {

// The text opens with a UTF-8 byte order mark, holds a ";" comment, ends its first three lines in
// CRLF and the others in LF, and spells one key "Column2", so the parser has to take all of these.
// The pattern's groups are 1 the number, 2 the author, 3 the time and 4 the text; column3 = 4 and
// column4 = 3 swap the last two into the window's order.
constexpr const char* kForumLayout =
    "\xEF\xBB\xBF; 枫林论坛\r\n"
    "[posts]\r\n"
    "pattern = <li class=\"post\" id=\"p(\\d+)\">[\\s\\S]*?<b>(.*?)</b> (.*?)\\n<div>([\\s\\S]*?)</div>\r\n"
    "column1 = 1\n"
    "Column2 = 2\n"
    "column3 = 4\n"
    "column4 = 3\n"
    "plain_text = 3\n"
    "id = 1\n"
    "\n"
    "[pages]\n"
    "pager = 共 (\\d+) 页\n"
    "address = (/t/\\d+/)\\d+\n"
    "address_to = $1{page}\n";

TEST(LayoutFile, DescribesAnotherForumsPostsAndPages) {
  std::string problem;
  const std::optional<Layout> layout = ParseLayoutFile(kForumLayout, "maple.ini", problem);
  ASSERT_TRUE(layout) << problem;
  EXPECT_EQ(layout->Name, "maple.ini");
  // The first post has one more tag between its list item and the bold author, which the pattern's
  // lazy [\s\S]*? steps over; in the second post that part matches nothing.
  const Text page = TextFromUtf8(
      "<ul><li class=\"post\" id=\"p71\"><span><b>小林</b> 2024-06-01 08:00\n<div>第一行<br>第二行 &amp; 更多</div></li>\n"
      "<li class=\"post\" id=\"p72\"><b>老王</b> 昨天\n<div>好</div></li></ul> 共 5 页");
  const LayoutPosts found = FindLayoutPosts(layout->Posts, page);
  ASSERT_EQ(found.Posts.size(), 2u);
  // Cells follow the columns, not the groups: the third is group 4 and the fourth group 3. With
  // plain_text = 3 the text comes out with its break tag as "\n" and its ampersand unescaped.
  EXPECT_EQ(found.Posts[0].Cells, (std::array<std::string, 4>{"71", "小林", "第一行\n第二行 & 更多", "2024-06-01 08:00"}));
  // Group 1 serves twice, as column1 and as the id.
  EXPECT_EQ(found.Posts[1].Id, "72");
  // The pager's group takes 5 from "共 5 页". The address pattern then matches "/t/9/1": $1 keeps
  // "/t/9/", {page} becomes 5, and what stands before the match stays as it was.
  const LastPageFound last = FindLastPage(*layout, "http://maple/t/9/1", page);
  EXPECT_EQ(last.Number, 5);
  EXPECT_EQ(last.Address, "http://maple/t/9/5");
}

TEST(LayoutFile, ValuesAreTakenAsWrittenAndDefaultsAreTheWindows) {
  std::string problem;
  const std::optional<Layout> layout = ParseLayoutFile("[posts]\npattern = \"(.*?)\"\n", "q.ini", problem);
  ASSERT_TRUE(layout) << problem;
  // The quotes belong to the pattern: only quoted text is a post.
  const LayoutPosts found = FindLayoutPosts(layout->Posts, "say \"hi\" and bye");
  ASSERT_EQ(found.Posts.size(), 1u);
  EXPECT_EQ(found.Posts[0].Cells[0], "hi");
  // Without [pages]: the "< N){" marker and the "-1" field, as the window has them.
  EXPECT_FALSE(layout->Pager);
  EXPECT_TRUE(layout->AddressForms.empty());
  // A column the file leaves out takes the group of its own number, here 4, though this pattern
  // has one group. The limit holds for numbers the file writes (column4 = 1 over a pattern without
  // groups is refused below); checking the defaults too would refuse this layout.
  EXPECT_EQ(layout->Posts.CellGroups[3], std::vector<int>{4});
  // Without plain_text the column is not marked for cleaning.
  EXPECT_EQ(layout->Posts.Cleanups[0], CellCleanup::AsFound);
}

TEST(LayoutFile, AMistakeIsRefusedNamingWhereItIs) {
  // File is the text of a whole layout file, Problem a piece of the message it must give.
  struct Case {
    const char* File;
    const char* Problem;
  };
  // Values that look alike fail at different checks. column2 = 100 is refused as no group number
  // at all, while 9 is one that the pattern's 5 groups do not reach. "(?:b)" captures nothing, so
  // "(a)(?:b)" counts 1 group. The emoji is valid UTF-8 and fails at code page 936, whereas the
  // bytes B9 B2 already fail as UTF-8, where neither can start a character.
  const Case cases[] = {
      {"", "[posts] pattern: missing"},
      {"[posts]\npattern =\n", "[posts] pattern: empty"},
      {"[posts]\npattern = (a\n", "[posts] pattern: the pattern does not run"},
      {"[posts]\npattern = a\npatern = b\n", "[posts] patern: unknown key (line 3)"},
      {"[posts]\npattern = a\npattern = b\n", "[posts] pattern: given twice (lines 2 and 3)"},
      {"pattern = a\n", "line 1: pattern stands before any section"},
      {"[post]\npattern = a\n", "line 1: [post] is not a section of a layout"},
      {"[posts\n", "line 1: a section name needs its closing ']'"},
      {"[posts]\npattern a\n", "line 2: expected KEY = VALUE"},
      {"[posts]\npattern = a\ncolumn2 = two\n", "[posts] column2: takes group numbers"},
      {"[posts]\npattern = a\ncolumn2 = 100\n", "[posts] column2: takes group numbers"},
      {"[posts]\npattern = a\nplain_text = 5\n", "[posts] plain_text: takes column numbers"},
      {"[posts]\npattern = a\nid = 0\n", "[posts] id: takes group numbers"},
      {"[posts]\npattern = a\ncase_sensitive = maybe\n", "[posts] case_sensitive: takes yes or no"},
      {"[posts]\npattern = 😀\n", "[posts] pattern: holds a character that code page 936 cannot hold"},
      {"[posts]\npattern = a\n[pages]\npager_area = <p>\n", "[pages] pager_area: needs pager"},
      {"[posts]\npattern = a\n[pages]\naddress = (x)\n", "[pages] address: needs address_to"},
      {"[posts]\npattern = a\n[pages]\naddress2_to = $1{page}\n", "[pages] address2_to: needs address2"},
      {"[posts]\npattern = a\n[pages]\naddress = (x)\naddress_to = $1\n", "[pages] address_to: needs {page}"},
      {"[posts]\npattern = a\n[pages]\npager = [\n", "[pages] pager: the pattern does not run"},
      {"[posts]\npattern = \xB9\xB2\n", "the file is not UTF-8 text"},
      // A pager without a group finds no number on any page: every thread would be one page.
      {"[posts]\npattern = a\n[pages]\npager = 共 \\d+ 页\n", "[pages] pager: needs a group (...) around the number"},
      {"[posts]\npattern = a\n[pages]\ncurrent = <b>\\d+</b>\n", "[pages] current: needs a group (...)"},
      {"[posts]\npattern = a\n[pages]\nper_page = (a)(b)(c)\n", "[pages] per_page: takes a number, or a pattern"},
      {"[posts]\npattern = a\n[pages]\nper_page = 0\n", "[pages] per_page: takes a number, or a pattern"},
      {"[posts]\ntype = xml\n", "[posts] type: takes regex or json"},
      // Each kind has its keys: one of the other kind is a mistake.
      {"[posts]\npattern = a\nauthor = /name\n", "[posts] author: not a key of a regex layout (line 3)"},
      {"[posts]\ntype = json\nposts = /p\npattern = a\n", "[posts] pattern: not a key of a json layout (line 4)"},
      {"[posts]\ntype = json\nposts = /p\n[pages]\npager = (\\d+)\n", "[pages] pager: not a key of a json layout"},
      {"[posts]\ntype = json\n", "[posts] posts: missing: a JSON layout needs the pointer to its list of posts"},
      {"[posts]\ntype = json\nposts = post_stream\n", "[posts] posts: a JSON pointer starts with \"/\""},
      {"[posts]\ntype = json\nposts = /p\nid = /a~2\n", "[posts] id: \"~\" in a JSON pointer is written ~0"},
      {"[posts]\ntype = json\nposts = /p\ntext =\n", "[posts] text: empty"},
      {"[posts]\ntype = json\nposts = /p\nplain_text = body\n", "[posts] plain_text: takes the columns"},
      {"[posts]\ntype = json\nposts = /p\n[pages]\nper_page = many\n", "[pages] per_page: takes a number of posts"},
      {"[posts]\ntype = json\nposts = /p\n[pages]\nstream = /s/12345678901\n", "[pages] stream: a number in a JSON"},
      // A group the pattern does not have would leave that column (or the id) empty in every row.
      {"[posts]\npattern = (a)(b)(c)(d)(e)\ncolumn2 = 9\n", "[posts] column2: group 9 is beyond the pattern's 5 groups"},
      {"[posts]\npattern = (a)(b)(c)(d)\ncolumn1 = 1 5\n", "[posts] column1: group 5 is beyond the pattern's 4 groups"},
      {"[posts]\npattern = (a)(?:b)\nid = 2\n", "[posts] id: group 2 is beyond the pattern's 1 group"},
      {"[posts]\npattern = a\ncolumn4 = 1\n", "[posts] column4: group 1 is beyond the pattern's 0 groups"},
  };
  for (const Case& c : cases) {
    // A fresh string for each row, so that a message left by the row before cannot pass for this
    // one's.
    std::string problem;
    EXPECT_FALSE(ParseLayoutFile(c.File, "bad.ini", problem)) << c.File;
    // The message is searched, not compared whole: a row pins the key or line at fault and the
    // start of the reason, and the words around them may change without touching the table.
    EXPECT_NE(problem.find(c.Problem), std::string::npos) << c.File << " gave: " << problem;
  }
}

// {start} is the place of a page's first post counted from 0, which is (page - 1) * posts per
// page.
TEST(LayoutFile, PagesCountedByTheirFirstPostsPlace) {
  std::string problem;
  // The first address form replaces the number of a "start=" field that is already there. The
  // second, tied to the end of the address by "$", adds the field where it is missing; without it
  // "?t=5" would have no place for the offset.
  const std::optional<Layout> layout =
      ParseLayoutFile("[posts]\npattern = <p id=\"(\\d+)\">\nid = 1\n[pages]\npager = start=\\d+\">(\\d+)<\n"
                      "current = <b>(\\d+)</b>\nper_page = 20\naddress = ([?&]start=)\\d+\naddress_to = $1{start}\n"
                      "address2 = (\\?t=\\d+)$\naddress2_to = $1&start={start}\n",
                      "offsets.ini", problem);
  ASSERT_TRUE(layout) << problem;
  // The pager pattern matches the links to 2 and 3, and the greater is the last page. The address
  // has no "start=", so address2 applies, and per_page = 20 makes the offset (3 - 1) * 20 = 40.
  const LastPageFound last =
      FindLastPage(*layout, "http://f/v?t=5", TextFromUtf8("<b>1</b><a href=\"?t=5&start=20\">2</a> "
                                                           "<a href=\"?t=5&start=40\">3</a>"));
  EXPECT_EQ(last.Number, 3);
  EXPECT_EQ(last.Address, "http://f/v?t=5&start=40");
  // Here the first form applies: the 0 is replaced by (4 - 1) * 20 = 60, with the 20 handed in by
  // the caller.
  EXPECT_EQ(PageAddress(*layout, "http://f/v?t=5&start=0", 4, 20), "http://f/v?t=5&start=60");
  // Without the posts on a page, only the first page's place is known.
  EXPECT_EQ(PageAddress(*layout, "http://f/v?t=5", 1), "http://f/v?t=5&start=0");
  // The layout's own per_page = 20 does not step in for the argument left out, so a caller that
  // wants a later page has to pass the count and be ready for no address.
  EXPECT_EQ(PageAddress(*layout, "http://f/v?t=5", 2), std::nullopt);
}

// The layout file of the reference (docs/layouts.md) for a Discourse topic: it reads the real
// page as the built-in discourse does.
TEST(LayoutFile, AJsonLayoutReadsTheDiscourseTopicAsTheBuiltInOneDoes) {
  std::string problem;
  const std::optional<Layout> layout = ParseLayoutFile(
      "; Discourse: /t/SLUG/ID.json, 20 posts a page\n[posts]\ntype = json\nposts = /post_stream/posts\nid = /id\n"
      "floor = /post_number\nauthor = /username\ntime = /created_at\ndatetime = /created_at\ntext = /cooked\n\n"
      "[pages]\nstream = /post_stream/stream\nper_page = 20\naddress = ([?&]page=)\\d+\naddress_to = $1{page}\n"
      "address2 = (\\.json)$\naddress2_to = $1?page={page}\n",
      "discourse.ini", problem);
  ASSERT_TRUE(layout) << problem;
  // This stands before the skip below, so it runs on machines without the real pages too. The
  // address has no "page=" field, so address2 matches the ".json" at its end and appends
  // "?page=3".
  EXPECT_EQ(PageAddress(*layout, "https://try.discourse.org/t/57.json", 3), "https://try.discourse.org/t/57.json?page=3");
  const std::vector<testing::ForumPage> pages = testing::RealForumPages();
  const testing::ForumPage* topic = testing::FindForumPage(pages, "discourse-trydiscourse-1.json");
  if (topic == nullptr) GTEST_SKIP() << "no real forum pages on this machine";
  const std::optional<LayoutPage> mine = ReadLayoutPage(*layout, topic->Bytes, std::nullopt);
  const std::optional<LayoutPage> builtIn = ReadLayoutPage(*BuiltInLayout("discourse"), topic->Bytes, std::nullopt);
  // A page can fail in two ways, with no result at all or with a result whose Ran is false; both
  // are ruled out before the posts are compared.
  ASSERT_TRUE(mine && builtIn && mine->Ran);
  // Two empty lists would be equal as well, so the count and the fourth post's values below pin
  // that posts were really read.
  EXPECT_EQ(mine->Posts, builtIn->Posts);
  EXPECT_EQ(mine->Numbers.Current, 1);
  EXPECT_EQ(mine->Numbers.Last, 1);
  ASSERT_EQ(mine->Posts.size(), 4u);
  EXPECT_EQ(mine->Posts[3].Id, "226");
  EXPECT_EQ(mine->Posts[3].Cells[1], "splattne");
  // The datetime key fills a field of its own beside the time cell, and the value keeps its
  // milliseconds and UTC offset.
  EXPECT_EQ(mine->Posts[3].DateTime, "2013-02-05T12:14:17.364-05:00");
}

// Every example of the layout file reference (docs/layouts.md) is a layout file that works.
TEST(LayoutFile, TheReferencesExamplesAreLayouts) {
  // From a test run in a folder of tests/, as the test pages are read.
  std::ifstream file("../../docs/layouts.md", std::ios::binary);
  // A file that cannot be opened reads as an empty string: the loop then never runs, and it is the
  // count after it that fails.
  const std::string reference((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::size_t examples = 0;
  for (std::size_t at = reference.find("```ini\n"); at != std::string::npos; at = reference.find("```ini\n", at)) {
    // 7 is the length of the opening fence with its newline, so "at" becomes the example's first
    // character. The next search goes on from there and passes over the closing fence, which has
    // no "ini" behind it.
    at += 7;
    const std::size_t end = reference.find("```", at);
    std::string problem;
    EXPECT_TRUE(ParseLayoutFile(reference.substr(at, end - at), "example.ini", problem)) << problem;
    ++examples;
  }
  // An example added to the reference means raising this number.
  EXPECT_EQ(examples, 2u);
}

TEST(LayoutFile, ABuiltInNameOrAFile) {
  std::string problem;
  // ASSERT, because the next line dereferences the result of the same call.
  ASSERT_TRUE(LoadLayout("discuz", problem));
  EXPECT_EQ(LoadLayout("discuz", problem)->Name, "discuz");
  EXPECT_FALSE(LoadLayout("no-such-layout.ini", problem));
  // The message is compared whole, with the built-in names in their order, so a new built-in
  // layout has to be added here too.
  EXPECT_EQ(problem, "no layout no-such-layout.ini: neither a built-in layout (velthorn, discuz, phpbb, vbulletin, xenforo, mybb, smf, "
            "discourse, nodebb) nor a file");
}

}  // namespace
}  // namespace velthorn::posts
