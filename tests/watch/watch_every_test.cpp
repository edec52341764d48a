// velthorn-cli watch --every as a running process: each round prints only what is new and
// says so on stderr, the state is saved after every round, and a termination request ends
// the watch at once, also in the middle of a round and while a notification runs (a single
// run, too). One real 10-second pause in all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "watch/watch_fixture.h"
#include "watch/watch_process.h"

namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using namespace std::chrono_literals;

class WatchEvery : public WatchFixture {};

// A JSON watch beside it prints one compact document a line per round, for readers that take
// a line at a time.
TEST_F(WatchEvery, RoundsReportOnlyWhatIsNewAndATerminationRequestEndsTheWatch) {
  SetThread(301, "pages=1&posts=1");
  const std::string state = FreshPath("every.json");
  BackgroundCli watch({"watch", "--url", ThreadUrl(301), "--every", "10", "--state", state, "--format", "tsv"});
  BackgroundCli jsonLines({"watch", "--url", ThreadUrl(301), "--every", "10", "--json"});
  ASSERT_TRUE(watch.Started());
  ASSERT_TRUE(jsonLines.Started());
  ASSERT_TRUE(watch.WaitForErr("round 1: 1 new post\n", 60s)) << watch.Err();
  ASSERT_TRUE(jsonLines.WaitForErr("round 1: 1 new post\n", 60s)) << jsonLines.Err();
  EXPECT_THAT(watch.Err(), MatchesRegex("velthorn-cli watch: [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}: round 1: 1 new post\n"));
  EXPECT_EQ(nlohmann::json::parse(FileContent(state))["threads"][ThreadUrl(301)]["reported"].size(), 1u);

  SetThread(301, "pages=1&posts=3");
  ASSERT_TRUE(watch.WaitForErr("round 2: 2 new posts\n", 60s)) << watch.Err();
  EXPECT_EQ(watch.Stop(SIGTERM, 10s), 0);
  const std::string out = watch.Out();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
  EXPECT_THAT(out, HasSubstr("1\t第1页第1楼\t"));
  EXPECT_THAT(out, HasSubstr("1\t第1页第3楼\t"));
  EXPECT_EQ(nlohmann::json::parse(FileContent(state))["threads"][ThreadUrl(301)]["reported"].size(), 3u);

  ASSERT_TRUE(jsonLines.WaitForErr("round 2: 2 new posts\n", 60s)) << jsonLines.Err();
  EXPECT_EQ(jsonLines.Stop(SIGTERM, 10s), 0);
  std::istringstream rounds(jsonLines.Out());
  std::vector<std::size_t> postsPerLine;
  for (std::string line; std::getline(rounds, line);) {
    postsPerLine.push_back(nlohmann::json::parse(line)["threads"][0]["posts"].size());
  }
  EXPECT_EQ(postsPerLine, (std::vector<std::size_t>{1, 2})) << jsonLines.Out();
}

// True once `done` holds; false when `within` passes first.
template <typename Condition>
bool WaitFor(Condition done, std::chrono::seconds within) {
  const auto end = std::chrono::steady_clock::now() + within;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// --every ends with status 0 and says which round it dropped; a single run ends as the
// signal ends it, so that its caller (a shell, cron, a service manager) sees it was stopped.
TEST_F(WatchEvery, AnInterruptionInTheMiddleOfARoundEndsAtOnceAndDropsThatRound) {
  struct Case {
    std::vector<std::string> Repeat;
    int Signal;
    int Status;
    std::string Says;
  };
  const Case cases[] = {
      {{"--every", "10"}, SIGINT, 0, "interrupted during round 1, which is dropped"},
      {{}, SIGINT, 128 + SIGINT, "interrupted during the round, which is dropped"},
      {{}, SIGTERM, 128 + SIGTERM, "interrupted during the round, which is dropped"},
  };
  for (const Case& c : cases) {
    // The first page takes 60 seconds to come.
    SetThread(302, "pages=1&posts=1&hold=60");
    const std::string state = FreshPath("interrupted.json");
    std::vector<std::string> arguments = {"watch", "--url", ThreadUrl(302), "--state", state};
    arguments.insert(arguments.end(), c.Repeat.begin(), c.Repeat.end());
    BackgroundCli watch(arguments);
    ASSERT_TRUE(watch.Started());
    ASSERT_TRUE(WaitFor([&] { return Requests(302) > 0; }, 30s)) << "the round has asked for the first page";
    EXPECT_EQ(watch.Stop(c.Signal, 2s), c.Status) << watch.Err();
    EXPECT_THAT(watch.Err(), HasSubstr(c.Says));
    EXPECT_EQ(FileContent(state), "");
  }
}

TEST_F(WatchEvery, ATerminationRequestEndsAWatchWaitingForItsNotificationAndTheNotificationToo) {
  struct Case {
    std::vector<std::string> Repeat;
    int Status;
  };
  const Case cases[] = {{{"--every", "10"}, 0}, {{}, 128 + SIGTERM}};
  for (const Case& c : cases) {
    SetThread(303, "pages=1&posts=1");
    const std::string state = FreshPath("notifying.json");
    const std::string pidFile = FreshPath("notifying_pid");
    std::vector<std::string> arguments = {"watch", "--url", ThreadUrl(303), "--state", state, "--format", "tsv",
                                          "--notify", "sleep 600 & echo $! > '" + pidFile + "'; wait"};
    arguments.insert(arguments.end(), c.Repeat.begin(), c.Repeat.end());
    BackgroundCli watch(arguments);
    ASSERT_TRUE(watch.Started());
    ASSERT_TRUE(WaitFor([&] { return !FileContent(pidFile).empty(); }, 30s)) << watch.Err();
    EXPECT_EQ(watch.Stop(SIGTERM, 2s), c.Status) << watch.Err();
    EXPECT_EQ(watch.Out(), PostLine(1, 303, 1, 0));
    EXPECT_EQ(nlohmann::json::parse(FileContent(state))["threads"][ThreadUrl(303)]["reported"].size(), 1u)
        << "the round was saved before its notification";
    const pid_t notified = static_cast<pid_t>(std::stol(FileContent(pidFile)));
    EXPECT_TRUE(WaitFor([&] { return ::kill(notified, 0) != 0; }, 10s)) << "the notification was ended too";
  }
}

// However long the output is (a page of 100,000 posts as JSON, to a reader that takes none of
// it), a termination request ends the writing at once and the round is dropped.
TEST_F(WatchEvery, ATerminationRequestEndsALongOutputAndDropsItsRound) {
  struct Case {
    std::vector<std::string> Repeat;
    int Status;
    std::string Says;
  };
  const Case cases[] = {
      {{"--every", "10"}, 0, "interrupted during round 1, which is dropped"},
      {{}, 128 + SIGTERM, "interrupted during the round, which is dropped"},
  };
  SetThread(304, "pages=1&posts=100000");
  for (const Case& c : cases) {
    const std::string state = FreshPath("long-output.json");
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::vector<std::string> arguments = {"watch", "--url", ThreadUrl(304), "--state", state, "--json"};
    arguments.insert(arguments.end(), c.Repeat.begin(), c.Repeat.end());
    BackgroundCli watch(arguments, ends[1]);
    ::close(ends[1]);
    ASSERT_TRUE(watch.Started());
    const auto writing = [&] {
      int waiting = 0;
      return ::ioctl(ends[0], FIONREAD, &waiting) == 0 && waiting > 0;
    };
    EXPECT_TRUE(WaitFor(writing, 60s)) << "the output has begun";
    EXPECT_EQ(watch.Stop(SIGTERM, 5s), c.Status) << watch.Err();
    EXPECT_THAT(watch.Err(), HasSubstr(c.Says));
    EXPECT_EQ(FileContent(state), "") << "the round was dropped";
    ::close(ends[0]);
  }
}

}  // namespace
