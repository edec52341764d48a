// velthorn-cli watch --layout against Discuz! X3.4 threads of the local forum server
// (tests/fixtures/discuz_forum.py): the real last page from the board's pager, new pages
// followed in either address form, a members' thread failing with the login named, and the
// window's way telling which layout to try.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli_process.h"
#include "cli/watch_fixture.h"
#include "http/web_request.h"

namespace {

using ::testing::HasSubstr;

// What the board shows as floor N: 楼主, 沙发, 板凳, 地板, then "N#".
std::string Floor(int floor) {
  static const char* const kNamed[] = {"楼主", "沙发", "板凳", "地板"};
  return floor <= 4 ? kNamed[floor - 1] : std::to_string(floor) + "#";
}

// The floor cells of the TSV lines, in order.
std::vector<std::string> Floors(const std::string& tsv) {
  std::vector<std::string> floors;
  std::istringstream lines(tsv);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t first = line.find('\t');
    floors.push_back(line.substr(first + 1, line.find('\t', first + 1) - first - 1));
  }
  return floors;
}

std::vector<std::string> FloorRange(int from, int to) {
  std::vector<std::string> floors;
  for (int floor = from; floor <= to; ++floor) floors.push_back(Floor(floor));
  return floors;
}

class WatchLayout : public WatchFixture {
 protected:
  void SetDiscuzThread(int id, const std::string& settings) {
    ASSERT_EQ(velthorn::WebRequest(server_.HttpUrl("/discuz/set/" + std::to_string(id) + "?" + settings)), "ok");
  }
  std::string DiscuzUrl(const std::string& path) const { return server_.HttpUrl("/discuz/" + path); }
  CliResult Watch(const std::string& url, const std::string& stateFile, std::vector<std::string> more = {}) {
    std::vector<std::string> arguments{"watch", "--format", "tsv", "--state", stateFile, "--url", url};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunCli(arguments);
  }
};

TEST_F(WatchLayout, DiscuzFollowsTheThreadToItsRealLastPageAndOntoNewPages) {
  struct Form {
    int Thread;
    const char* FirstPage;
  };
  for (const Form form : {Form{901, "thread-901-1-1.html"}, Form{902, "forum.php?mod=viewthread&tid=902"}}) {
    SCOPED_TRACE(form.FirstPage);
    SetDiscuzThread(form.Thread, "pages=12&posts=4");
    const std::string state = FreshPath("discuz-" + std::to_string(form.Thread) + ".json");
    const CliResult first = Watch(DiscuzUrl(form.FirstPage), state, {"--layout", "discuz"});
    EXPECT_EQ(first.ExitStatus, 0) << first.Err;
    EXPECT_EQ(Floors(first.Out), FloorRange(111, 114));  // page 12 of 12, not page 1
    EXPECT_EQ(first.Err, "");

    // The thread grows onto page 13: the rest of page 12 and the new page, once each.
    SetDiscuzThread(form.Thread, "pages=13&posts=2");
    const CliResult grown = Watch(DiscuzUrl(form.FirstPage), state, {"--layout", "discuz"});
    EXPECT_EQ(grown.ExitStatus, 0) << grown.Err;
    EXPECT_EQ(Floors(grown.Out), FloorRange(115, 122));
    EXPECT_EQ(Watch(DiscuzUrl(form.FirstPage), state, {"--layout", "discuz"}).ExitStatus, 3);
  }
}

TEST_F(WatchLayout, TheWindowsWayOnADiscuzBoardNamesTheLayoutToTry) {
  SetDiscuzThread(903, "pages=12&posts=4");
  const CliResult result = Watch(DiscuzUrl("thread-903-1-1.html"), FreshPath("discuz-903.json"));
  EXPECT_EQ(result.ExitStatus, 1);
  // Its script's "if (postminchars < 10){" reads as the window's page marker: page 10 is fetched,
  // finds no post, and the message says why.
  EXPECT_THAT(result.Err, HasSubstr("thread-903-10-1.html: no posts: 获取失败，请检查网址是否有误！数量：0; the page "
                                    "looks like a Discuz! page: try --layout discuz"));
}

TEST_F(WatchLayout, AMembersThreadFailsWithTheLoginNamed) {
  SetDiscuzThread(904, "pages=2&posts=3&login=redirect");
  SetDiscuzThread(905, "pages=2&posts=3&login=message");
  const CliResult redirected = Watch(DiscuzUrl("thread-904-1-1.html"), FreshPath("discuz-904.json"), {"--layout", "discuz"});
  EXPECT_EQ(redirected.ExitStatus, 1);
  EXPECT_THAT(redirected.Err, HasSubstr("thread 1: first page " + DiscuzUrl("thread-904-1-1.html") +
                                        ": login required: the forum sends the request to its login form"));
  const CliResult told = Watch(DiscuzUrl("thread-905-1-1.html"), FreshPath("discuz-905.json"), {"--layout", "discuz"});
  EXPECT_EQ(told.ExitStatus, 1);
  EXPECT_THAT(told.Err, HasSubstr("login required: the page says \"请先登录\""));
}

TEST_F(WatchLayout, ABadLayoutIsAUsageError) {
  const CliResult result = RunCli({"watch", "--url", DiscuzUrl("thread-1-1-1.html"), "--layout", "phpbb"});
  EXPECT_EQ(result.ExitStatus, 2);
  EXPECT_EQ(result.Err, "velthorn-cli watch: no layout phpbb: neither a built-in layout (velthorn, discuz) nor a file\n");
}

}  // namespace
