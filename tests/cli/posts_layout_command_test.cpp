// velthorn-cli posts beyond the window's pages: pages saved in the charset they declare, and
// the posts of other forums through a layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "support/cli_process.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

const char* const kThreadRows =
    "少阳经\t青云子\t紫霞门\t2024-03-05 14:07:09\n"
    "太阴经\tMoonlight\t天音寺\t2024-03-05 15:10:00\n"
    "厥阴经\t张&amp;三\t合欢派&lt;外门&gt;\t2024-03-06 09:30:15\n";

TEST(PostsCharset, APageSavedInUtf8WithItsMetaCharsetListsItsPosts) {
  const CliResult result = RunCli({"posts", "../regex/pages/thread_page_utf8_meta_charset.html"});
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  EXPECT_EQ(result.Out, kThreadRows);
}

TEST(PostsCharset, CharsetOverridesWhatThePageDeclares) {
  std::string page = ReadFile("../regex/pages/thread_page_utf8_meta_charset.html");
  page.replace(page.find("<meta charset=\"utf-8\">"), 22, "");
  const std::string undeclared = WriteTemporaryFile("undeclared_utf8.html", page);
  EXPECT_EQ(RunCli({"posts", undeclared}).ExitStatus, 1);  // read as code page 936
  const CliResult told = RunCli({"posts", "--charset", "utf-8", undeclared});
  EXPECT_EQ(told.ExitStatus, 0) << told.Err;
  EXPECT_EQ(told.Out, kThreadRows);
  EXPECT_EQ(RunCli({"posts", "--charset=gbk", "../regex/pages/thread_page_utf8_meta_charset.html"}).ExitStatus, 1);
  const CliResult unknown = RunCli({"posts", "--charset", "x-no-such", undeclared});
  EXPECT_EQ(unknown.ExitStatus, 2);
  EXPECT_EQ(unknown.Err,
            "velthorn-cli posts: --charset takes the name of a charset the page can be read in, not 'x-no-such'\n"
            "Try 'velthorn-cli posts --help'.\n");
}

// A declaration that the page's bytes show as ASCII text cannot be of a charset of two or four
// bytes a character, nor is UTF-7 one that pages are read in: as browsers do, such a page is
// read as UTF-8. Bytes that are no UTF-8 there become the replacement character, which code
// page 936 shows as "?", and the rest of the page reads on.
TEST(PostsCharset, APageDeclaringUtf16Utf32OrUtf7IsReadAsUtf8) {
  const std::string page = ReadFile("../regex/pages/thread_page_utf8_meta_charset.html");
  const std::size_t declaration = page.find("<meta charset=\"utf-8\">");
  ASSERT_NE(declaration, std::string::npos);
  for (const char* declared : {"<meta charset=\"utf-16\">", "<meta charset=\"UTF-16LE\">", "<meta charset=utf-16be>",
                               "<meta charset=\"unicode\">", "<meta charset=\"utf-32\">", "<meta charset=\"UTF-32BE\">",
                               "<meta charset=\"utf-7\">",
                               "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-16\">"}) {
    std::string declaring = page;
    declaring.replace(declaration, 22, declared);
    const CliResult result = RunCli({"posts", WriteTemporaryFile("declared.html", declaring)});
    EXPECT_EQ(result.ExitStatus, 0) << declared << ": " << result.Err;
    EXPECT_EQ(result.Out, kThreadRows) << declared;
  }
  std::string broken = page;
  broken.replace(broken.find("青云子"), 3, "青\xff\xed\xa0\x80");
  const CliResult result = RunCli({"posts", WriteTemporaryFile("broken.html", broken)});
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  EXPECT_EQ(std::count(result.Out.begin(), result.Out.end(), '\n'), 3);
  EXPECT_EQ(result.Out.substr(0, result.Out.find('\n')), "少阳经\t青????云子\t紫霞门\t2024-03-05 14:07:09");
}

// Two saved pages of stock Discuz! X3.4 boards (GBK as served; UTF-8 in long lines), each
// with the rows it must give (tests/fixtures/discuz_forum.py writes both).
TEST(PostsLayout, DiscuzListsEachPagesPostsWithAuthorTimeAndTextInOrder) {
  for (const char* name : {"discuz_x34_page1_gbk", "discuz_x34_page2_utf8_long_lines"}) {
    const std::string base = std::string("../regex/pages/") + name;
    const CliResult result = RunCli({"posts", "--layout", "discuz", base + ".html"});
    EXPECT_EQ(result.ExitStatus, 0) << name << result.Err;
    EXPECT_EQ(result.Out, ReadFile(base + ".expected.tsv")) << name;
    EXPECT_EQ(result.Err, "");
  }
  // The window's layout by name is the default one.
  EXPECT_EQ(RunCli({"posts", "--layout", "velthorn", "../regex/pages/thread_page_gbk.html"}).Out, kThreadRows);
}

TEST(PostsLayout, TheDefaultReadsAnEnginesPageByItsLayoutAndTheWindowsNamesTheLayoutToTry) {
  const std::string page = "../regex/pages/discuz_x34_page1_gbk.html";
  const CliResult read = RunCli({"posts", page});
  EXPECT_EQ(read.ExitStatus, 0) << read.Err;
  EXPECT_EQ(read.Out, ReadFile("../regex/pages/discuz_x34_page1_gbk.expected.tsv"));
  EXPECT_EQ(read.Err, "");
  const CliResult result = RunCli({"posts", "--layout", "velthorn", page});
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_EQ(result.Err,
            "获取失败，请检查网址是否有误！数量：0\n"
            "velthorn-cli posts: the page looks like a Discuz! page: try --layout discuz\n");
}

TEST(PostsLayout, ALayoutFileOfOnesOwnAndItsMistakes) {
  const std::string layout = WriteTemporaryFile(
      "maple.ini", "[posts]\npattern = <p class=\"post\"><b>(.*?)</b>(.*?)</p>\ncolumn1 = 1\ncolumn2 = 1\n"
                   "column3 = 2\nplain_text = 3\n");
  const std::string page = WriteTemporaryFile("maple.html", "<meta charset=\"utf-8\"><p class=\"post\"><b>小林</b>你好 &amp; 再见</p>\n");
  const CliResult listed = RunCli({"posts", "--layout", layout, page});
  EXPECT_EQ(listed.ExitStatus, 0) << listed.Err;
  EXPECT_EQ(listed.Out, "小林\t小林\t你好 & 再见\t\n");

  const std::string bad = WriteTemporaryFile("bad.ini", "[posts]\npattern = a\ncolour = red\n");
  const CliResult refused = RunCli({"posts", "--layout", bad, page});
  EXPECT_EQ(refused.ExitStatus, 2);
  EXPECT_NE(refused.Err.find("[posts] colour: unknown key"), std::string::npos) << refused.Err;
  EXPECT_EQ(RunCli({"posts", "--layout", "ipb", page}).ExitStatus, 2);
}

}  // namespace
