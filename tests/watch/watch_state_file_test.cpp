// velthorn-cli watch --state as cron, a service and --every share it: runs at once report
// each post exactly once, a run that finds the file in use says so, a fresh home and an
// empty file are fresh states, a linked file stays a link with its mode, a file of the
// previous version is read and rewritten, and no password is ever stored or shown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/cli_process.h"
#include "watch/watch_fixture.h"
#include "watch/watch_process.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

class WatchStateFile : public WatchFixture {
 protected:
  static std::vector<std::string> Arguments(const std::vector<std::string>& urls, const std::string& state) {
    std::vector<std::string> arguments{"watch", "--format", "tsv", "--state", state};
    for (const std::string& url : urls) arguments.insert(arguments.end(), {"--url", url});
    return arguments;
  }
  CliResult Watch(const std::vector<std::string>& urls, const std::string& state,
                  const std::vector<std::string>& more = {}) {
    std::vector<std::string> arguments = Arguments(urls, state);
    arguments.insert(arguments.end(), more.begin(), more.end());
    return RunCli(arguments);
  }
};

TEST_F(WatchStateFile, RunsAtOnceReportEachPostExactlyOnce) {
  std::vector<std::string> urls;
  for (int id : {511, 512, 513, 514}) {
    SetThread(id, "pages=1&posts=8");
    urls.push_back(ThreadUrl(id));
  }
  const std::string state = FreshPath("together.json");
  std::vector<std::unique_ptr<BackgroundCli>> runs;
  for (int run = 0; run < 20; ++run) runs.push_back(std::make_unique<BackgroundCli>(Arguments(urls, state)));
  std::vector<std::string> printed;
  for (const auto& run : runs) {
    const int status = run->Wait(60s);
    EXPECT_TRUE(status == 0 || status == 3) << status << ": " << run->Err();
    const std::vector<std::string> lines = Lines(run->Out());
    printed.insert(printed.end(), lines.begin(), lines.end());
  }
  std::sort(printed.begin(), printed.end());
  EXPECT_EQ(printed.size(), 32u);
  EXPECT_EQ(std::adjacent_find(printed.begin(), printed.end()), printed.end()) << "a post reported twice";
}

TEST_F(WatchStateFile, ARunThatFindsTheFileInUseWaitsItsMaxTimeAndSaysWhoHoldsIt) {
  SetThread(515, "pages=1&posts=1");
  const std::string state = FreshPath("held.json");
  const int lock = ::open((state + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  const CliResult held = Watch({ThreadUrl(515)}, state, {"--max-time", "1"});
  ::close(lock);
  EXPECT_EQ(held.ExitStatus, 1);
  EXPECT_EQ(held.Err, "velthorn-cli watch: the state file " + state + " is in use: another run holds its lock " +
                          state + ".lock (waited 1 seconds)\n");
  EXPECT_EQ(held.Out, "");
  EXPECT_FALSE(std::filesystem::exists(state));

  EXPECT_EQ(Watch({ThreadUrl(515)}, state).ExitStatus, 0) << "free again";
}

TEST_F(WatchStateFile, AFreshHomeAndAnEmptyFileAreFreshStates) {
  SetThread(516, "pages=1&posts=2");
  // The cron line of a new account: ~/.local/state does not exist yet.
  const std::string home = FreshPath("home");
  const std::string state = home + "/.local/state/velthorn-watch.json";
  const CliResult first = Watch({ThreadUrl(516)}, state);
  EXPECT_EQ(first.ExitStatus, 0) << first.Err;
  EXPECT_EQ(Lines(first.Out).size(), 2u);
  EXPECT_EQ(ModeOf(state), 0600u);
  EXPECT_EQ(Watch({ThreadUrl(516)}, state).ExitStatus, 3);

  const std::string touched = FreshPath("touched.json");
  std::ofstream{touched};
  const CliResult fresh = Watch({ThreadUrl(516)}, touched);
  EXPECT_EQ(fresh.ExitStatus, 0) << fresh.Err;
  EXPECT_EQ(Lines(fresh.Out).size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(FileContent(touched))["velthornWatchState"], 3);
}

TEST_F(WatchStateFile, ALinkedStateStaysALinkAndKeepsItsMode) {
  SetThread(517, "pages=1&posts=1");
  const std::string dotfiles = FreshPath("dotfiles");
  std::filesystem::create_directories(dotfiles);
  const std::string target = dotfiles + "/watch.json";
  ASSERT_EQ(Watch({ThreadUrl(517)}, target).ExitStatus, 0);
  ASSERT_EQ(ModeOf(target), 0600u);
  const std::string link = FreshPath("linked.json");
  std::filesystem::create_symlink(target, link);

  SetThread(517, "pages=1&posts=2");
  const CliResult grown = Watch({ThreadUrl(517)}, link);
  EXPECT_EQ(grown.ExitStatus, 0) << grown.Err;
  EXPECT_EQ(Lines(grown.Out).size(), 1u);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::read_symlink(link), target);
  EXPECT_EQ(ModeOf(target), 0600u);
  EXPECT_EQ(nlohmann::json::parse(FileContent(target))["threads"][ThreadUrl(517)]["reported"].size(), 2u);
  EXPECT_EQ(Watch({ThreadUrl(517)}, link).ExitStatus, 3);
}

TEST_F(WatchStateFile, AFileOfThePreviousVersionIsReadAndRewrittenWithIds) {
  SetThread(518, "pages=1&posts=2");
  const std::string state = FreshPath("previous.json");
  // What the previous version wrote after reporting both posts: each post by its four cells.
  std::ofstream(state) << "{\n\t\"velthornWatchState\": 1,\n\t\"threads\": {\n\t\t\"" + ThreadUrl(518) +
                              "\": {\n\t\t\t\"lastPage\": 1,\n\t\t\t\"lastPageAddress\": \"" + ThreadUrl(518) +
                              "\",\n\t\t\t\"reported\": [\n"
                              "\t\t\t\t[\"第1页第1楼\", \"赵雨桐\", \"进度 1.0\", \"2024-05-02 10:00:38\"],\n"
                              "\t\t\t\t[\"第1页第2楼\", \"林清远\", \"进度 1.1\", \"2024-05-02 10:01:38\"]\n"
                              "\t\t\t]\n\t\t}\n\t}\n}\n";
  const CliResult nothingNew = Watch({ThreadUrl(518)}, state);
  EXPECT_EQ(nothingNew.ExitStatus, 3) << nothingNew.Out << nothingNew.Err;
  const nlohmann::json rewritten = nlohmann::json::parse(FileContent(state));
  EXPECT_EQ(rewritten["velthornWatchState"], 3);
  EXPECT_EQ(rewritten["threads"][ThreadUrl(518)]["reported"], nlohmann::json({"post_518_1_0", "post_518_1_1"}));
}

TEST_F(WatchStateFile, APasswordInAnAddressIsNeverStoredShownOrHandedOn) {
  SetThread(519, "pages=1&posts=2");
  const std::string secret = "s3cret-pa55";
  std::string url = ThreadUrl(519);
  url.insert(url.find("://") + 3, "watcher:" + secret + "@");
  const std::string shown = ThreadUrl(519).insert(ThreadUrl(519).find("://") + 3, "watcher:***@");
  const std::string refused = "http://watcher:" + secret + "@127.0.0.1:1/thread-9-1.html";
  const std::string state = FreshPath("secret.json");
  // A state file of an earlier run that kept the password in its key, both posts reported.
  std::ofstream(state) << "{\"velthornWatchState\": 2, \"threads\": {\"" + url + "\": {\"lastPage\": 1, "
                              "\"lastPageAddress\": \"\", \"reported\": [\"post_519_1_0\"]}}}";
  const std::string input = FreshPath("secret_notify.json");
  const CliResult run = RunCli({"watch", "--json", "--state", state, "--url", url, "--url", refused, "--notify",
                                "cat > '" + input + "'"});
  EXPECT_EQ(run.ExitStatus, 1) << run.Err;
  const nlohmann::json report = InGivenOrder(nlohmann::json::parse(run.Out));
  EXPECT_EQ(report["threads"][0]["address"], shown);
  EXPECT_EQ(report["threads"][0]["posts"].size(), 1u) << "the key without its password is the same thread";
  EXPECT_THAT(run.Err, HasSubstr("thread 2: first page http://watcher:***@127.0.0.1:1/thread-9-1.html: "));
  for (const std::string& text : {run.Out, run.Err, FileContent(state), FileContent(input)}) {
    EXPECT_THAT(text, Not(HasSubstr(secret)));
  }
  // The thread is kept by its address with the user name alone.
  const std::string kept = ThreadUrl(519).insert(ThreadUrl(519).find("://") + 3, "watcher@");
  EXPECT_TRUE(nlohmann::json::parse(FileContent(state))["threads"].contains(kept)) << FileContent(state);
  EXPECT_THAT(FileContent(state), Not(HasSubstr("***")));
}

// A password kept out of the arguments (a file, the environment) reaches the forum, and only
// the forum: the state and the feed keep the address with its user name alone, and no warning
// is needed. One in --url is told as visible to every user of the machine.
TEST_F(WatchStateFile, APasswordGivenApartReachesTheForumAndNothingElse) {
  const std::string address = server_.HttpUrl("/hostile/auth-thread-560-1.html");
  std::string url = address;
  url.insert(url.find("://") + 3, "velthorn@");
  const std::string passwordFile = WriteTemporaryFile("password-560", "pa55word\n");
  const std::string state = FreshPath("password-560.json");
  const std::string feed = FreshPath("password-560.xml");
  const CliResult fromFile = RunCli({"watch", "--format", "tsv", "--state", state, "--feed", feed, "--password-file",
                                     passwordFile, "--url", url});
  EXPECT_EQ(fromFile.ExitStatus, 0) << fromFile.Err;
  EXPECT_EQ(fromFile.Err, "");
  EXPECT_EQ(Lines(fromFile.Out).size(), 1u);
  EXPECT_TRUE(nlohmann::json::parse(FileContent(state))["threads"].contains(url)) << FileContent(state);
  EXPECT_THAT(FileContent(feed), HasSubstr("<link rel=\"alternate\" href=\"" + url + "\"/>"));
  for (const std::string& text : {FileContent(state), FileContent(feed)}) {
    EXPECT_THAT(text, Not(HasSubstr("pa55word")));
    EXPECT_THAT(text, Not(HasSubstr("***")));
  }
  ::setenv("VELTHORN_PASSWORD", "pa55word", 1);
  const CliResult fromEnvironment = RunCli({"watch", "--format", "tsv", "--url", url});
  ::unsetenv("VELTHORN_PASSWORD");
  EXPECT_EQ(fromEnvironment.ExitStatus, 0) << fromEnvironment.Err;
  EXPECT_EQ(fromEnvironment.Err, "");
  EXPECT_EQ(RunCli({"watch", "--format", "tsv", "--url", url}).ExitStatus, 1) << "no password, no page";

  std::string visible = address;
  visible.insert(visible.find("://") + 3, "velthorn:pa55word@");
  const CliResult warned = RunCli({"watch", "--format", "tsv", "--url", visible});
  EXPECT_EQ(warned.ExitStatus, 0) << warned.Err;
  EXPECT_EQ(warned.Err, "velthorn-cli watch: warning: the address of thread 1 holds a password, which other users "
                        "of the machine can see as every argument: name the user alone (http://USER@host/...) and "
                        "give the password with --password-file or VELTHORN_PASSWORD\n");
}

TEST_F(WatchStateFile, APasswordInAConfiguredAddressWithoutASchemeIsNeverStoredOrShownEither) {
  // http:// forgotten in 配置.ini: the start-up download guesses it, the thread fails later.
  const std::string secret = "s3cret-pa55";
  const std::string hostAndPath = ThreadUrl(520).substr(ThreadUrl(520).find("://") + 3);
  const std::string configuration = WriteTemporaryFile(
      "secret_scheme.ini", "[帖子1]\n网址1=watcher:" + secret + "@" + hostAndPath + "\n[帖子2]\n网址2=//watcher:" +
                               secret + "@" + hostAndPath + "\n");
  const std::string state = FreshPath("secret_scheme.json");
  const std::string alerts = FreshPath("secret_scheme_alerts.json");
  const CliResult run = RunCli({"watch", "--json", "--config", configuration, "--state", state, "--failures", "1",
                                "--notify-failure", "cat > '" + alerts + "'"});
  EXPECT_EQ(run.ExitStatus, 1) << run.Err;
  const nlohmann::json report = InGivenOrder(nlohmann::json::parse(run.Out));
  EXPECT_EQ(report["threads"][0]["address"], "watcher:***@" + hostAndPath);
  EXPECT_EQ(report["threads"][1]["address"], "//watcher:***@" + hostAndPath);
  EXPECT_FALSE(FileContent(alerts).empty());
  for (const std::string& text : {run.Out, run.Err, FileContent(state), FileContent(alerts)}) {
    EXPECT_THAT(text, Not(HasSubstr(secret)));
  }
}

}  // namespace
