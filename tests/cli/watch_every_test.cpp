// velthorn-cli watch --every as a running process: each round prints only what is new and
// says so on stderr, the state is saved after every round, and a termination request ends
// the watch, at once also in the middle of a round. One real 10-second pause in all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "cli/watch_fixture.h"
#include "cli/watch_process.h"

namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using namespace std::chrono_literals;

class WatchEvery : public WatchFixture {};

TEST_F(WatchEvery, RoundsReportOnlyWhatIsNewAndATerminationRequestEndsTheWatch) {
  SetThread(301, "pages=1&posts=1");
  const std::string state = FreshPath("every.json");
  BackgroundCli watch({"watch", "--url", ThreadUrl(301), "--every", "10", "--state", state, "--format", "tsv"});
  ASSERT_TRUE(watch.Started());
  ASSERT_TRUE(watch.WaitForErr("round 1: 1 new post\n", 60s)) << watch.Err();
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
}

TEST_F(WatchEvery, AnInterruptionInTheMiddleOfARoundEndsAtOnceAndDropsThatRound) {
  const std::string state = FreshPath("interrupted.json");
  // The first page takes 60 seconds to come.
  BackgroundCli watch({"watch", "--url", server_.HttpUrl("/fault/stall?gap=60&page-1"), "--every", "10", "--state",
                       state});
  ASSERT_TRUE(watch.Started());
  std::this_thread::sleep_for(2s);  // well into the round
  EXPECT_EQ(watch.Stop(SIGINT, 10s), 0) << watch.Err();
  EXPECT_THAT(watch.Err(), HasSubstr("interrupted during round 1, which is dropped"));
  EXPECT_EQ(FileContent(state), "");
}

}  // namespace
