// velthorn-cli posts beyond the window's pages: pages saved in the charset they declare, and
// the posts of other forums through a layout.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "cli_process.h"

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

}  // namespace
