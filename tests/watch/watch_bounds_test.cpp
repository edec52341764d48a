// velthorn-cli watch in bounded time, memory and output whatever the server says: a thread
// far behind its state is caught up in rounds of a bounded number of pages, a failing page
// keeps the pages read before it, a huge page number is no crash, a page marker longer than
// any page number is never made into an address, a huge cell is cut in the table only, a
// notification is ended at its time limit and so is whatever it leaves running, and output
// that could not be written leaves its posts for the next round.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "support/cli_process.h"
#include "watch/watch_fixture.h"
#include "text/utf8.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

// The first cell of each TSV line: "第P页第I楼" names the post.
std::vector<std::string> PostNames(const std::string& tsv) {
  std::vector<std::string> names;
  for (const std::string& line : Lines(tsv)) {
    const std::size_t start = line.find('\t') + 1;
    names.push_back(line.substr(start, line.find('\t', start) - start));
  }
  return names;
}

std::string PostName(int page, int index) {
  return "第" + std::to_string(page) + "页第" + std::to_string(index + 1) + "楼";
}

bool ProcessGone(pid_t process, std::chrono::seconds within) {
  const auto end = std::chrono::steady_clock::now() + within;
  while (::kill(process, 0) == 0 || errno != ESRCH) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

class WatchBounds : public WatchFixture {
 protected:
  CliResult Watch(const std::string& url, const std::string& state, const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments{"watch", "--format", "tsv", "--state", state, "--url", url};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunCli(arguments);
  }
};

TEST_F(WatchBounds, AThreadFarBehindIsCaughtUpInRoundsOfFiftyPagesWithNothingLostOrRepeated) {
  SetThread(231, "pages=1&posts=4");
  const std::string state = FreshPath("behind.json");
  ASSERT_EQ(Watch(ThreadUrl(231), state).ExitStatus, 0);

  // 200 pages came since: page 1 filled up long ago, page 201 holds two posts.
  SetThread(231, "pages=201&posts=2");
  std::vector<std::string> reported;
  int rounds = 0;
  for (int requestsBefore = 0;; requestsBefore = Requests(231)) {
    const CliResult round = Watch(ThreadUrl(231), state);
    ASSERT_TRUE(round.ExitStatus == 0 || round.ExitStatus == 3) << round.Err;
    if (round.ExitStatus == 3) break;
    ++rounds;
    EXPECT_LE(Requests(231) - requestsBefore, 51) << "the first page and at most 50 pages a round";
    const std::vector<std::string> names = PostNames(round.Out);
    reported.insert(reported.end(), names.begin(), names.end());
    ASSERT_LT(rounds, 10);
  }
  EXPECT_EQ(rounds, 5);
  std::vector<std::string> expected;
  for (int page = 2; page <= 200; ++page) {
    for (int index = 0; index < 4; ++index) expected.push_back(PostName(page, index));
  }
  expected.insert(expected.end(), {PostName(201, 0), PostName(201, 1)});
  EXPECT_EQ(reported, expected) << "every post once, in page order";
  EXPECT_EQ(StateEntry(state, ThreadUrl(231))["lastPage"], 201);
}

TEST_F(WatchBounds, APageThatFailsKeepsThePagesReadBeforeIt) {
  SetThread(232, "pages=1&posts=4");
  const std::string state = FreshPath("failing_page.json");
  ASSERT_EQ(Watch(ThreadUrl(232), state).ExitStatus, 0);

  SetThread(232, "pages=5&posts=1&fail_page=4");
  const CliResult broken = Watch(ThreadUrl(232), state);
  EXPECT_EQ(broken.ExitStatus, 1);
  EXPECT_EQ(PostNames(broken.Out), (std::vector<std::string>{PostName(2, 0), PostName(2, 1), PostName(2, 2),
                                                             PostName(2, 3), PostName(3, 0), PostName(3, 1),
                                                             PostName(3, 2), PostName(3, 3)}));
  EXPECT_THAT(broken.Err, HasSubstr("velthorn-cli watch: thread 1: page " + PageUrl(232, 4) + ": 712 服务器未响应!"));
  EXPECT_EQ(StateEntry(state, ThreadUrl(232))["lastPage"], 3);

  SetThread(232, "pages=5&posts=1");
  const CliResult mended = Watch(ThreadUrl(232), state);
  EXPECT_EQ(mended.ExitStatus, 0) << mended.Err;
  EXPECT_EQ(PostNames(mended.Out), (std::vector<std::string>{PostName(4, 0), PostName(4, 1), PostName(4, 2),
                                                             PostName(4, 3), PostName(5, 0)}));
}

TEST_F(WatchBounds, AHugePageNumberIsNoCrashAndCostsABoundedRound) {
  SetThread(233, "pages=1&posts=2");
  const std::string state = FreshPath("huge.json");
  ASSERT_EQ(Watch(ThreadUrl(233), state).ExitStatus, 0);

  // The first page claims 99,999,999 pages; there is only one, with a post more.
  SetThread(233, "pages=1&posts=3&marker=99999999");
  const CliResult claimed = Watch(ThreadUrl(233), state);
  EXPECT_EQ(claimed.ExitStatus, 1) << claimed.Err;
  EXPECT_EQ(PostNames(claimed.Out), std::vector<std::string>{PostName(1, 2)});
  EXPECT_THAT(claimed.Err, HasSubstr("thread 1: page " + PageUrl(233, 2) + ": no posts (HTTP 404"));
  EXPECT_LE(Requests(233), 51);
  EXPECT_EQ(StateEntry(state, ThreadUrl(233))["lastPage"], 1);

  const CliResult fresh = RunCli({"watch", "--format", "tsv", "--url", ThreadUrl(233)});
  EXPECT_EQ(fresh.ExitStatus, 1);
  EXPECT_THAT(fresh.Err, HasSubstr("thread 1: last page " + PageUrl(233, 99999999) + ": no posts (HTTP 404"));
}

TEST_F(WatchBounds, APageMarkerLongerThanAnyPageNumberIsNeverMadeIntoAnAddress) {
  // A page number of a million digits: no forum has such a page, and the address made of it
  // would be a megabyte in every message, document and state file.
  SetThread(238, "pages=1&posts=2");
  const std::string state = FreshPath("long_marker.json");
  ASSERT_EQ(Watch(ThreadUrl(238), state).ExitStatus, 0);
  const std::string saved = FileContent(state);

  SetThread(238, "pages=1&posts=2&marker_digits=1000000");
  const CliResult tsv = Watch(ThreadUrl(238), state);
  EXPECT_EQ(tsv.ExitStatus, 1);
  EXPECT_EQ(tsv.Out, "");
  EXPECT_EQ(tsv.Err, "velthorn-cli watch: thread 1: first page " + ThreadUrl(238) +
                         ": its page marker (the text between \"< \" and \"){\") is 1000000 bytes long, too long for "
                         "a page number\n");
  EXPECT_EQ(Requests(238), 1) << "nothing but the first page was asked for";
  EXPECT_EQ(FileContent(state), saved) << "the thread keeps what it had";

  const CliResult json = RunCli({"watch", "--json", "--url", ThreadUrl(238)});
  EXPECT_EQ(json.ExitStatus, 1);
  EXPECT_LT(json.Out.size(), 1000u) << json.Out.substr(0, 1000);
}

// A marker that is there but names no page this tool can count (no digits, or more than the
// largest page number) is told as such, not as a first page without a marker.
TEST_F(WatchBounds, APageMarkerThatIsNoPageNumberIsToldAsSuch) {
  for (const std::string marker : {"abc", "99999999999999999999"}) {
    SetThread(239, "pages=1&posts=2&marker=" + marker);
    const CliResult result = RunCli({"watch", "--format", "tsv", "--url", ThreadUrl(239)});
    EXPECT_EQ(result.ExitStatus, 1) << marker;
    EXPECT_THAT(result.Err, HasSubstr("thread 1: last page " +
                                      server_.HttpUrl("/watch/thread-239-" + marker + ".html") +
                                      ": no posts (HTTP 404"))
        << marker;
    EXPECT_THAT(result.Err, HasSubstr("; the first page's page marker (the text between \"< \" and \"){\") is no "
                                      "page number\n"))
        << marker;
    EXPECT_THAT(result.Err, Not(HasSubstr("has no page marker"))) << marker;
  }
}

// Page numbers at the top of their range are caught up as any others: the pages from the one
// seen last to the newest are read, none skipped.
TEST_F(WatchBounds, PagesAtTheTopOfTheNumbersAreCaughtUpLikeAnyOthers) {
  SetThread(237, "pages=9223372036854775807&posts=1");
  const std::string state = WriteTemporaryFile(
      "top-pages.json", "{\"velthornWatchState\": 2, \"threads\": {\n\t\"" + ThreadUrl(237) +
                            "\": {\"lastPage\": 9223372036854775805, \"lastPageAddress\": \"x\", \"reported\": []}\n}}\n");
  const CliResult result = Watch(ThreadUrl(237), state);
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  std::vector<std::string> expected;
  for (const char* page : {"9223372036854775805", "9223372036854775806"}) {
    for (int post = 1; post <= 4; ++post) expected.push_back("第" + std::string(page) + "页第" + std::to_string(post) + "楼");
  }
  expected.push_back("第9223372036854775807页第1楼");  // the newest page, of one post
  EXPECT_EQ(PostNames(result.Out), expected);
}

TEST_F(WatchBounds, AHugeCellIsCutInTheTableOnlyAndTheTableStaysSmall) {
  constexpr std::size_t kCell = 10'000'000;
  SetThread(234, "pages=1&posts=2&cell=10000000");
  const CliResult table = RunCli({"watch", "--url", ThreadUrl(234)});
  EXPECT_EQ(table.ExitStatus, 0) << table.Err;
  EXPECT_LT(table.Out.size(), 2000u) << "rows are not padded to the longest cell";
  EXPECT_NE(table.Out.find("kkkkkkkkkk…  "), std::string::npos) << "the long cell is cut with an ellipsis";
  const std::vector<std::string> lines = Lines(table.Out);
  ASSERT_EQ(lines.size(), 5u) << table.Out;
  // Columns as a terminal counts them: a Chinese character takes two.
  EXPECT_EQ(velthorn::TextFromUtf8(lines[3]).find(velthorn::TextFromUtf8("进度")),
            velthorn::TextFromUtf8(lines[4]).find(velthorn::TextFromUtf8("进度")))
      << "the columns still line up";

  const CliResult tsv = RunCli({"watch", "--format", "tsv", "--url", ThreadUrl(234)});
  EXPECT_EQ(tsv.ExitStatus, 0);
  EXPECT_NE(tsv.Out.find(std::string(kCell, 'k')), std::string::npos) << "tsv keeps every byte";
  const CliResult json = RunCli({"watch", "--json", "--url", ThreadUrl(234)});
  EXPECT_EQ(nlohmann::json::parse(json.Out)["threads"][0]["posts"][0]["author"].get<std::string>().size(), kCell);
}

TEST_F(WatchBounds, OutputThatCouldNotBeWrittenLeavesItsPostsForTheNextRound) {
  SetThread(235, "pages=1&posts=2");
  const std::string state = FreshPath("unwritten.json");
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  const CliResult diskFull =
      RunCliWritingTo({"watch", "--format", "tsv", "--state", state, "--url", ThreadUrl(235)}, full);
  ::close(full);
  EXPECT_EQ(diskFull.ExitStatus, 1);
  EXPECT_THAT(diskFull.Err, HasSubstr("velthorn-cli watch: cannot write the posts: No space left on device"));

  // A reader that went away: the run may end by SIGPIPE, as command-line tools do.
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ::close(ends[0]);
  const CliResult closedPipe =
      RunCliWritingTo({"watch", "--format", "tsv", "--state", state, "--url", ThreadUrl(235)}, ends[1]);
  ::close(ends[1]);
  EXPECT_NE(closedPipe.ExitStatus, 0);

  const CliResult next = Watch(ThreadUrl(235), state);
  EXPECT_EQ(next.ExitStatus, 0) << next.Err;
  EXPECT_EQ(PostNames(next.Out), (std::vector<std::string>{PostName(1, 0), PostName(1, 1)}));
}

TEST_F(WatchBounds, AHangingNotifyIsEndedAtItsTimeLimitWithEverythingItStarted) {
  SetThread(236, "pages=1&posts=1");
  const std::string pidFile = FreshPath("notify_pid");
  const CliResult run = RunCli({"watch", "--format", "tsv", "--url", ThreadUrl(236), "--notify-timeout", "1",
                                "--notify", "sleep 600 & echo $! > '" + pidFile + "'; wait"},
                               {}, 60s);
  EXPECT_FALSE(run.TimedOut);
  EXPECT_EQ(run.ExitStatus, 0) << run.Err;
  EXPECT_EQ(run.Err, "velthorn-cli watch: the --notify command ran longer than 1 second and was ended\n");
  const std::string pid = FileContent(pidFile);
  ASSERT_FALSE(pid.empty());
  EXPECT_TRUE(ProcessGone(static_cast<pid_t>(std::stol(pid)), 10s)) << "its own children end with it";
}

// With --every, a command that leaves a process behind each round would leave them by the
// hundred; it ends with the command, as in a job object on Windows. A program that is to
// outlive the command is started in a session of its own (setsid), as the README says.
TEST_F(WatchBounds, WhatANotifyCommandLeavesRunningIsEndedWithItUnlessInASessionOfItsOwn) {
  struct Case {
    int Thread;
    const char* Starts;  // what the command leaves running
    bool Ends;
  };
  const Case cases[] = {{240, "sleep 600", true}, {241, "setsid sleep 600", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Starts);
    SetThread(c.Thread, "pages=1&posts=1");
    const std::string pidFile = FreshPath("left_pid_" + std::to_string(c.Thread));
    const CliResult run = RunCli({"watch", "--format", "tsv", "--url", ThreadUrl(c.Thread), "--notify",
                                  std::string(c.Starts) + " > /dev/null 2>&1 < /dev/null & echo $! > '" + pidFile + "'"});
    EXPECT_EQ(run.ExitStatus, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    const std::string pid = FileContent(pidFile);
    ASSERT_FALSE(pid.empty());
    const pid_t left = static_cast<pid_t>(std::stol(pid));
    const bool gone = ProcessGone(left, c.Ends ? 10s : 2s);
    if (!gone) ::kill(left, SIGKILL);
    EXPECT_EQ(gone, c.Ends) << "what the command left running ends with it, unless in a session of its own";
  }
}

}  // namespace
