// velthorn-cli watch --state over runs of its own against threads that grow between runs
// and roll over to new pages: what is new is reported exactly once, a failing thread keeps
// what it had, a state file that is not ours is never touched, and --notify gets the news.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/cli_process.h"
#include "watch/watch_fixture.h"

namespace {

using ::testing::HasSubstr;

class WatchRounds : public WatchFixture {
 protected:
  CliResult Watch(const std::vector<std::string>& urls, const std::string& stateFile,
                  std::vector<std::string> more = {}) {
    std::vector<std::string> arguments{"watch", "--format", "tsv", "--state", stateFile};
    for (const std::string& url : urls) arguments.insert(arguments.end(), {"--url", url});
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunCli(arguments);
  }
};

TEST_F(WatchRounds, TheFirstRunReportsTheLastPageAndLaterRunsOnlyWhatIsNew) {
  SetThread(201, "pages=2&posts=2");
  const std::string state = FreshPath("grow.json");
  const CliResult first = Watch({ThreadUrl(201)}, state);
  EXPECT_EQ(first.ExitStatus, 0) << first.Err;
  EXPECT_EQ(first.Out, PostLine(1, 201, 2, 0) + PostLine(1, 201, 2, 1));
  EXPECT_EQ(first.Err, "");

  const CliResult nothingNew = Watch({ThreadUrl(201)}, state);
  EXPECT_EQ(nothingNew.ExitStatus, 3) << nothingNew.Err;
  EXPECT_EQ(nothingNew.Out, "");
  EXPECT_EQ(nothingNew.Err, "");

  SetThread(201, "pages=2&posts=4");
  const CliResult grown = Watch({ThreadUrl(201)}, state);
  EXPECT_EQ(grown.ExitStatus, 0) << grown.Err;
  EXPECT_EQ(grown.Out, PostLine(1, 201, 2, 2) + PostLine(1, 201, 2, 3));
  EXPECT_EQ(Watch({ThreadUrl(201)}, state).ExitStatus, 3);
}

TEST_F(WatchRounds, ARollOverReportsTheRestOfTheOldPageAndEveryNewPage) {
  SetThread(202, "pages=2&posts=3");
  const std::string state = FreshPath("roll.json");
  ASSERT_EQ(Watch({ThreadUrl(202)}, state).Out, PostLine(1, 202, 2, 0) + PostLine(1, 202, 2, 1) + PostLine(1, 202, 2, 2));

  // Page 2 filled up, page 3 came and went full, page 4 is the new last page.
  SetThread(202, "pages=4&posts=1");
  const CliResult rolled = Watch({ThreadUrl(202)}, state);
  EXPECT_EQ(rolled.ExitStatus, 0) << rolled.Err;
  EXPECT_EQ(rolled.Out, PostLine(1, 202, 2, 3) + PostLine(1, 202, 3, 0) + PostLine(1, 202, 3, 1) +
                            PostLine(1, 202, 3, 2) + PostLine(1, 202, 3, 3) + PostLine(1, 202, 4, 0));
  const nlohmann::json entry = StateEntry(state, ThreadUrl(202));
  EXPECT_EQ(entry["lastPage"], 4);
  EXPECT_EQ(entry["lastPageAddress"], PageUrl(202, 4));
  EXPECT_EQ(entry["reported"].size(), 1u);

  EXPECT_EQ(Watch({ThreadUrl(202)}, state).ExitStatus, 3);
}

// A post is known by the id of its element, else by its time: its text may change. The id
// is printed with it.
TEST_F(WatchRounds, PostsAreKnownByWhatSurvivesAnEdit) {
  struct Case {
    int Thread;
    std::string Before;
    std::string After;  // one post more than before, and every post edited
    std::string NewLine;  // up to its id
    std::string Id;
  };
  for (const Case& c : std::vector<Case>{
           {221, "posts=2", "posts=3&edit=1", "1\t第1页第3楼\t赵雨桐\t进度 1.2 (edited 1 times)\t2024-05-02 10:02:41\t", "post_221_1_2"},
           {222, "posts=2&noid=1", "posts=3&noid=1&edit=2",
            "1\t第1页第3楼\t林清远\t进度 1.2 (edited 2 times)\t2024-05-02 10:02:42\t", "2024-05-02 10:02:42"},
           // Every post with the same cells: still one post each.
           {223, "posts=2&same=1", "posts=3&same=1", "1\t第1页第1楼\t赵雨桐\t进度 1.0\t2024-05-02 10:00:43\t", "post_223_1_2"}}) {
    SetThread(c.Thread, "pages=1&" + c.Before);
    const std::string state = FreshPath("identity_" + std::to_string(c.Thread) + ".json");
    const CliResult first = Watch({ThreadUrl(c.Thread)}, state);
    EXPECT_EQ(std::count(first.Out.begin(), first.Out.end(), '\n'), 2) << c.Before << first.Out;
    SetThread(c.Thread, "pages=1&" + c.After);
    const CliResult edited = Watch({ThreadUrl(c.Thread)}, state);
    EXPECT_EQ(edited.ExitStatus, 0) << c.After << edited.Err;
    EXPECT_EQ(edited.Out, c.NewLine + c.Id + "\t1\t" + ThreadUrl(c.Thread) + "\n") << c.After;
  }
}

TEST_F(WatchRounds, AThreadThatLostItsLastPageReportsNothingAgain) {
  SetThread(224, "pages=2&posts=1");
  const std::string state = FreshPath("shrunk.json");
  ASSERT_EQ(Watch({ThreadUrl(224)}, state).Out, PostLine(1, 224, 2, 0));
  // The one post of page 2 was deleted: page 1, read in full before, is the last page now.
  SetThread(224, "pages=1&posts=4");
  const CliResult shrunk = Watch({ThreadUrl(224)}, state);
  EXPECT_EQ(shrunk.ExitStatus, 3) << shrunk.Out << shrunk.Err;
  EXPECT_EQ(shrunk.Out, "");
  EXPECT_EQ(StateEntry(state, ThreadUrl(224))["lastPage"], 1);
}

TEST_F(WatchRounds, AFailingThreadIsNamedWithItsCauseKeepsItsStateAndCatchesUpLater) {
  SetThread(203, "pages=1&posts=2");
  SetThread(204, "pages=2&posts=2");
  const std::string state = FreshPath("fail.json");
  ASSERT_EQ(Watch({ThreadUrl(203), ThreadUrl(204)}, state).ExitStatus, 0);
  const nlohmann::json keptEntry = StateEntry(state, ThreadUrl(204));
  ASSERT_FALSE(keptEntry.is_null());

  // Thread 2 moves on to a new page, and its pages cannot be read; thread 1 grows meanwhile.
  SetThread(203, "pages=1&posts=3");
  SetThread(204, "pages=3&posts=1&fail=pages");
  const CliResult failed = Watch({ThreadUrl(203), ThreadUrl(204)}, state);
  EXPECT_EQ(failed.ExitStatus, 1);
  EXPECT_EQ(failed.Out, PostLine(1, 203, 1, 2));
  EXPECT_THAT(failed.Err, HasSubstr("velthorn-cli watch: thread 2: page " + PageUrl(204, 2) + ": 712 服务器未响应!"));
  EXPECT_EQ(StateEntry(state, ThreadUrl(204)), keptEntry);

  const CliResult asJson = RunCli({"watch", "--json", "--url", ThreadUrl(203), "--url", ThreadUrl(204)});
  EXPECT_EQ(asJson.ExitStatus, 1);
  const nlohmann::json report = InGivenOrder(nlohmann::json::parse(asJson.Out));
  EXPECT_TRUE(report["threads"][0]["error"].is_null());
  EXPECT_EQ(report["threads"][0]["posts"].size(), 3u);
  EXPECT_THAT(report["threads"][1]["error"].get<std::string>(),
              HasSubstr("last page " + PageUrl(204, 3) + ": 712 服务器未响应!"));
  EXPECT_TRUE(report["threads"][1]["posts"].empty());

  // Working again: nothing it missed while it failed is lost.
  SetThread(204, "pages=3&posts=1");
  const CliResult caughtUp = Watch({ThreadUrl(203), ThreadUrl(204)}, state);
  EXPECT_EQ(caughtUp.ExitStatus, 0) << caughtUp.Err;
  EXPECT_EQ(caughtUp.Out, PostLine(2, 204, 2, 2) + PostLine(2, 204, 2, 3) + PostLine(2, 204, 3, 0));
}

TEST_F(WatchRounds, EachFailureNamesTheStacksCauseAndEachThreadHasItsOwnTimeLimit) {
  SetThread(207, "pages=2&posts=1&fail=pages");
  SetThread(208, "pages=1&posts=1");
  // Nothing listens on port 1; the stall answers only after 30 seconds.
  const std::string refused = "http://127.0.0.1:1/thread-9-1.html";
  const std::string stalled = server_.HttpUrl("/fault/stall?gap=30&page-1");
  // A status line, then header lines that drip; a header line of a megabyte.
  const std::string dripping = server_.HttpUrl("/broken/drip-headers?count=40&gap=0.2&page-1");
  const std::string longLine = server_.HttpUrl("/fault/long-header-line?page-1");
  const CliResult result = RunCli({"watch", "--json", "--max-time", "2", "--url", refused, "--url", ThreadUrl(207),
                                   "--url", stalled, "--url", ThreadUrl(208), "--url", dripping, "--url", longLine});
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_THAT(result.Err, HasSubstr("velthorn-cli watch: thread 1: first page " + refused + ": connection refused\n"));
  EXPECT_THAT(result.Err, HasSubstr("velthorn-cli watch: thread 2: last page " + PageUrl(207, 2) +
                                    ": 712 服务器未响应! (no response: the server closed the connection)\n"));
  EXPECT_THAT(result.Err, HasSubstr("velthorn-cli watch: thread 3: first page " + stalled +
                                    ": total time limit reached while waiting for the headers\n"));
  EXPECT_THAT(result.Err, HasSubstr("velthorn-cli watch: thread 5: first page " + dripping +
                                    ": total time limit reached while waiting for the headers\n"));
  EXPECT_THAT(result.Err, HasSubstr("velthorn-cli watch: thread 6: first page " + longLine +
                                    ": header block beyond 64 KiB\n"));
  const nlohmann::json report = InGivenOrder(nlohmann::json::parse(result.Out));
  EXPECT_EQ(report["threads"][0]["error"], "first page " + refused + ": connection refused");
  // The thread beside the slow one is not held up by it.
  EXPECT_TRUE(report["threads"][3]["error"].is_null());
  EXPECT_EQ(report["threads"][3]["posts"].size(), 1u);
}

// --first-page-limits shortens the plain GET's limits: a first page that never answers fails
// on the shortened wait for its headers, well within the thread's own time limit.
TEST_F(WatchRounds, AFirstPageKeepsToTheShortenedLimitsOfItsDownload) {
  const std::string stalled = server_.HttpUrl("/fault/stall?gap=30&page-1");
  const CliResult result =
      RunCli({"watch", "--max-time", "60", "--first-page-limits", "60000,1000,120000", "--url", stalled},
             {}, std::chrono::seconds(20));
  EXPECT_FALSE(result.TimedOut) << "the download kept to the platform's limits";
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_EQ(result.Err,
            "velthorn-cli watch: thread 1: first page " + stalled + ": time-out while waiting for the headers\n");
}

TEST_F(WatchRounds, AStateFileThatIsNotOursIsRefusedAndLeftAsItIs) {
  const std::string state = FreshPath("foreign.json");
  for (const std::string content : {"{\"threads\": {", "[1, 2]", "{\"name\": \"somebody else's\"}",
                                    "{\"velthornWatchState\": 4, \"threads\": {}}",
                                    "{\"velthornWatchState\": 1, \"threads\": {\"http://x/t-1.html\": "
                                    "{\"lastPage\": 2, \"lastPageAddress\": \"\", \"reported\": [[\"a\", \"b\"]]}}}"}) {
    std::ofstream(state, std::ios::binary) << content;
    const CliResult refused = Watch({ThreadUrl(205)}, state);
    EXPECT_EQ(refused.ExitStatus, 2) << content;
    EXPECT_THAT(refused.Err, HasSubstr("is refused and left as it is")) << content;
    EXPECT_EQ(refused.Out, "");
    EXPECT_EQ(FileContent(state), content);
  }
  const CliResult directory = Watch({ThreadUrl(205)}, ::testing::TempDir());
  EXPECT_EQ(directory.ExitStatus, 2);
  EXPECT_THAT(directory.Err, HasSubstr("cannot read the state file"));
}

TEST_F(WatchRounds, NotifyGetsExactlyTheNewPostsOnItsInputAndTheirCount) {
  SetThread(206, "pages=1&posts=2");
  const std::string state = FreshPath("notify.json");
  const std::string input = FreshPath("notify_input.json");
  const std::string count = FreshPath("notify_count.txt");
  const std::string notify = "cat > '" + input + "'; echo \"$VELTHORN_NEW_COUNT\" > '" + count + "'";
  ASSERT_EQ(Watch({ThreadUrl(206)}, state, {"--notify", notify}).ExitStatus, 0);
  nlohmann::json document = nlohmann::json::parse(FileContent(input));
  EXPECT_EQ(document["threads"][0]["posts"].size(), 2u);
  EXPECT_EQ(FileContent(count), "2\n");

  std::remove(input.c_str());
  EXPECT_EQ(Watch({ThreadUrl(206)}, state, {"--notify", notify}).ExitStatus, 3);
  EXPECT_EQ(FileContent(input), "") << "nothing new, no notification";

  SetThread(206, "pages=1&posts=3");
  const CliResult grown = Watch({ThreadUrl(206)}, state, {"--notify", notify});
  EXPECT_EQ(grown.ExitStatus, 0);
  document = nlohmann::json::parse(FileContent(input));
  EXPECT_EQ(document["threads"][0]["address"], ThreadUrl(206));
  EXPECT_EQ(document["threads"][0]["posts"],
            nlohmann::json::parse(R"([{"id": "post_206_1_2", "floor": "第1页第3楼", "author": "赵雨桐", "text": "进度 1.2",
                                      "time": "2024-05-02 10:02:26", "datetime": null, "page": 1,
                                      "address": ")" + ThreadUrl(206) + "\"}]"));
  EXPECT_EQ(FileContent(count), "1\n");

  // A command that fails is reported; the posts are printed and the status is theirs.
  const CliResult failing = RunCli({"watch", "--format", "tsv", "--url", ThreadUrl(206), "--notify", "echo told; exit 5"});
  EXPECT_EQ(failing.ExitStatus, 0);
  EXPECT_EQ(failing.Out, PostLine(1, 206, 1, 0) + PostLine(1, 206, 1, 1) + PostLine(1, 206, 1, 2));
  EXPECT_EQ(failing.Err, "told\nvelthorn-cli watch: the --notify command exited with status 5\n");
}

// A command that failed, ran too long or was killed was told nothing for sure: its posts
// are handed to the next round's command, before that round's own, and printed only once.
TEST_F(WatchRounds, PostsANotifyCommandWasNotToldAreToldNextRound) {
  struct Case {
    const char* Failing;  // the command of the first round, with its round's posts on its input
    const char* Told;     // what watch says of it
  };
  const Case cases[] = {
      {"cat > /dev/null; exit 5", "exited with status 5"},
      {"sleep 30", "ran longer than 1 second and was ended"},
      {"kill -KILL $$", "ended by signal 9"},
  };
  int id = 209;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Failing);
    SetThread(id, "pages=1&posts=2");
    const std::string state = FreshPath("pending-" + std::to_string(id) + ".json");
    const std::string input = FreshPath("pending-" + std::to_string(id) + "-input.json");
    const std::string count = FreshPath("pending-" + std::to_string(id) + "-count.txt");
    const CliResult failed = Watch({ThreadUrl(id)}, state, {"--notify-timeout", "1", "--notify", c.Failing});
    EXPECT_EQ(failed.ExitStatus, 0);
    EXPECT_EQ(failed.Out, PostLine(1, id, 1, 0) + PostLine(1, id, 1, 1));
    EXPECT_EQ(failed.Err, std::string("velthorn-cli watch: the --notify command ") + c.Told +
                              "; its posts are told again next round\n");
    SetThread(id, "pages=1&posts=3");
    const std::string notify = "cat > '" + input + "'; echo \"$VELTHORN_NEW_COUNT\" > '" + count + "'";
    const CliResult next = Watch({ThreadUrl(id)}, state, {"--notify", notify});
    EXPECT_EQ(next.ExitStatus, 0) << next.Err;
    EXPECT_EQ(next.Out, PostLine(1, id, 1, 2)) << "printed once";
    const nlohmann::json told = nlohmann::json::parse(FileContent(input), nullptr, false);
    ASSERT_TRUE(told.is_object()) << FileContent(input);
    EXPECT_EQ(told["threads"][0]["posts"].size(), 3u);
    EXPECT_EQ(told["threads"][0]["posts"][0]["floor"], "第1页第1楼");
    EXPECT_EQ(told["threads"][0]["posts"][2]["floor"], "第1页第3楼");
    EXPECT_EQ(FileContent(count), "3\n");
    // Told now: the next round has nothing to tell.
    std::remove(input.c_str());
    EXPECT_EQ(Watch({ThreadUrl(id)}, state, {"--notify", notify}).ExitStatus, 3);
    EXPECT_EQ(FileContent(input), "");
    EXPECT_THAT(FileContent(state), ::testing::Not(HasSubstr("unnotified")));
    ++id;
  }
}

}  // namespace
