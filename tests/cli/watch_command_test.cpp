// velthorn-cli watch as a whole process against the local demo forum: the aligned table,
// JSON, one thread only, the window's message with exit status 1, usage errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "cli/cli_process.h"
#include "support/test_server.h"
#include "text/utf8.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The server is shared by all tests here, while each test writes a configuration under its own
// file name, so no test changes the settings of another.
class WatchCommand : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Ready()); }

  // A 配置.ini in code page 936 with the threads given (empty: that key is left out).
  std::string Config(const std::string& name, const std::string& thread1Path, const std::string& thread2Path) {
    // The server's port is known only at run time, so the addresses are put together here. The
    // section and its key both carry the thread's number, and the text is built as UTF-8 and
    // converted as a whole at the end.
    std::string text;
    if (!thread1Path.empty()) text += "[帖子1]\r\n网址1=" + server_.HttpUrl(thread1Path) + "\r\n";
    if (!thread2Path.empty()) text += "[帖子2]\r\n网址2=" + server_.HttpUrl(thread2Path) + "\r\n";
    return WriteTemporaryFile(name, velthorn::TextFromUtf8(text));
  }

  // A reference to the shared server: the fixture neither starts nor stops it.
  velthorn::testing::TestServer& server_ = velthorn::testing::TestServer::Shared();
};

TEST_F(WatchCommand, PrintsBothThreadsAsTablesAlignedForChineseText) {
  const std::string config = Config("watch_both.ini", "/forum/thread-202-1.html", "/forum/thread-305-1.html");
  const CliResult result = RunCli({"watch", "--config", config});
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  // The configuration names page 1 of each thread, but the address printed is that of its last
  // page, 3 here and 4 for the second thread.
  EXPECT_THAT(result.Out, HasSubstr("thread 1: " + server_.HttpUrl("/forum/thread-202-3.html") + "\n"));
  EXPECT_THAT(result.Out, HasSubstr("thread 2: " + server_.HttpUrl("/forum/thread-305-4.html") + "\n"));
  // Wide characters count two columns: every column starts at the same place on each line.
  EXPECT_THAT(result.Out, HasSubstr("  经脉          Kestal  Vombri        发 帖 时 间\n"
                                    "  ------------  ------  ------------  -------------------\n"
                                    "  手阳明大肠经  孙梦瑶  进行中 53%    2024-03-06 09:42:41\n"
                                    "  手少阴心经    陈子墨  稳步推进 74%  2024-03-06 10:25:08\n"));
  // Each table has its own widths. The longest first cell is 12 columns wide in thread 1 but 10
  // here (足少阴肾经), so the 6 columns of 阳跷脉 are followed by 4 spaces of padding and 2 between
  // columns.
  EXPECT_THAT(result.Out, HasSubstr("  阳跷脉      郑浩然  炉火纯青 89%  2024-03-07 12:00:23\n"));
}

TEST_F(WatchCommand, PrintsOneThreadAsJson) {
  const std::string config = Config("watch_json.ini", "/forum/thread-202-1.html", "/forum/thread-305-1.html");
  const CliResult result = RunCli({"watch", "2", "--json", "--config", config});
  ASSERT_EQ(result.ExitStatus, 0) << result.Err;
  const nlohmann::json report = nlohmann::json::parse(result.Out);
  EXPECT_EQ(report["columns"], nlohmann::json({"经脉", "Kestal", "Vombri", "发 帖 时 间"}));
  // The array holds only the chosen thread, at index 0, so its number has to be read from the
  // "thread" field and not from its position.
  ASSERT_EQ(report["threads"].size(), 1u);
  const nlohmann::json& thread = report["threads"][0];
  EXPECT_EQ(thread["thread"], 2);
  EXPECT_EQ(thread["address"], server_.HttpUrl("/forum/thread-305-1.html"));
  EXPECT_EQ(thread["lastPageAddress"], server_.HttpUrl("/forum/thread-305-4.html"));
  ASSERT_EQ(thread["posts"].size(), 5u);
  EXPECT_EQ(thread["posts"][0], nlohmann::json({"足少阴肾经", "唐文博", "小有所成 95%", "2024-03-07 09:08:35"}));
}

TEST_F(WatchCommand, AThreadWithoutPostsGivesTheWindowsMessageAndStatus1) {
  // The empty path leaves the second address out of the file, so thread 2 has nothing to fetch
  // while thread 1 works.
  const std::string config = Config("watch_one.ini", "/forum/thread-202-1.html", "");
  const CliResult result = RunCli({"watch", "--config", config});
  EXPECT_EQ(result.ExitStatus, 1);
  // One thread without posts is enough for status 1, yet the table of the other is still printed;
  // the message goes to standard error alone.
  EXPECT_EQ(result.Err, "获取失败，请检查网址是否有误！数量：0\n");
  EXPECT_THAT(result.Out, HasSubstr("手阳明大肠经"));
  EXPECT_THAT(result.Out, HasSubstr("thread 2: \n"));

  // With thread 1 chosen, the missing second address no longer counts as a failure.
  const CliResult onlyFirst = RunCli({"watch", "1", "--config", config});
  EXPECT_EQ(onlyFirst.ExitStatus, 0);
  EXPECT_THAT(onlyFirst.Out, Not(HasSubstr("thread 2")));

  // Even without a configuration file the output stays valid JSON with both threads in it, their
  // addresses and posts empty; the failure shows in the exit status.
  const CliResult missingFile = RunCli({"watch", "--json", "--config", config + ".missing"});
  EXPECT_EQ(missingFile.ExitStatus, 1);
  const nlohmann::json report = nlohmann::json::parse(missingFile.Out);
  EXPECT_EQ(report["threads"][0]["lastPageAddress"], "");
  EXPECT_TRUE(report["threads"][1]["posts"].empty());
}

TEST_F(WatchCommand, BadArgumentsAreUsageErrors) {
  // A thread number out of range, an option without its value, an unknown option, and two thread
  // numbers.
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"watch", "3"}, {"watch", "--config"}, {"watch", "--bogus"}, {"watch", "1", "2"}}) {
    const CliResult result = RunCli(arguments);
    EXPECT_EQ(result.ExitStatus, 2) << arguments.back();
    EXPECT_THAT(result.Err, HasSubstr("usage: velthorn-cli watch"));
  }
  // Help that was asked for goes to standard output with status 0; after a usage error the same
  // text goes to standard error.
  const CliResult help = RunCli({"watch", "--help"});
  EXPECT_EQ(help.ExitStatus, 0);
  EXPECT_THAT(help.Out, HasSubstr("usage: velthorn-cli watch"));
}

}  // namespace
