// The files velthorn-cli watch replaces, where others can reach them: a link another user
// planted in a folder every user may write to (the system's temporary folder) is never
// followed, for the state, the cookie jar, the feed or a lock, on the way or at the end, while
// the user's own links are; runs that share a feed lose none of each other's entries; and
// what killed runs left beside a file goes once its lock is held, never a live run's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "support/cli_process.h"
#include "watch/watch_fixture.h"
#include "watch/watch_process.h"

namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

// The user that plants links: "nobody", acted as through setpriv.
constexpr const char* kOtherUser = "setpriv --reuid=nobody --regid=nogroup --clear-groups";

bool CanActAsAnotherUser() {
  return ::geteuid() == 0 && ::getpwnam("nobody") != nullptr && ::access("/usr/bin/setpriv", X_OK) == 0;
}

// The files of a folder, by name.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class WatchSharedFiles : public WatchFixture {
 protected:
  // A sticky folder every user may write to, as /tmp is.
  std::string SharedFolder() {
    const std::string folder = FreshPath("shared");
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), 01777);
    return folder;
  }
  static void PlantAsOtherUser(const std::string& target, const std::string& link) {
    ASSERT_EQ(std::system((std::string(kOtherUser) + " ln -s '" + target + "' '" + link + "'").c_str()), 0) << link;
  }
};

TEST_F(WatchSharedFiles, LinksAnotherUserPlantedInASharedFolderAreRefusedAndTheirTargetsLeftAlone) {
  if (!CanActAsAnotherUser()) GTEST_SKIP() << "needs root and setpriv to plant links as the user nobody";
  SetThread(680, "pages=1&posts=1");
  const std::string shared = SharedFolder();
  const std::string victim = FreshPath("victim");
  std::filesystem::create_directory(victim);
  ::chmod(victim.c_str(), 0700);
  std::ofstream(victim + "/victim.txt") << "precious\n";
  PlantAsOtherUser(victim + "/victim.txt", shared + "/state.json");
  PlantAsOtherUser(victim + "/empty.txt", shared + "/empty.json");
  PlantAsOtherUser(victim + "/jar.txt", shared + "/jar.txt");
  PlantAsOtherUser(victim + "/feed.xml", shared + "/feed.xml");
  PlantAsOtherUser(victim, shared + "/folder");
  PlantAsOtherUser(victim + "/taken.lock", shared + "/locked.json.lock");
  struct Case {
    std::vector<std::string> Options;
    std::string Says;
  };
  const Case cases[] = {
      {{"--state", shared + "/state.json"}, "the state file " + shared + "/state.json is refused: the link "},
      {{"--state", shared + "/empty.json"}, "the state file " + shared + "/empty.json is refused: the link "},
      {{"--state", shared + "/folder/state.json"}, "the state file " + shared + "/folder/state.json is refused: "},
      {{"--cookie-jar", shared + "/jar.txt"}, "the cookie jar " + shared + "/jar.txt is refused: the link "},
      {{"--feed", shared + "/feed.xml"}, "the feed " + shared + "/feed.xml is refused: the link "},
      {{"--state", shared + "/locked.json"}, "cannot lock the state file " + shared + "/locked.json"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"watch", "--format", "tsv", "--url", ThreadUrl(680)};
    arguments.insert(arguments.end(), c.Options.begin(), c.Options.end());
    const CliResult result = RunCli(arguments);
    EXPECT_EQ(result.ExitStatus, 2) << c.Options[1];
    EXPECT_THAT(result.Err, HasSubstr(c.Says));
    EXPECT_EQ(result.Out, "");
  }
  EXPECT_EQ(FileContent(victim + "/victim.txt"), "precious\n");
  EXPECT_EQ(NamesIn(victim), std::vector<std::string>{"victim.txt"}) << "nothing was made in the user's folder";
  EXPECT_EQ(Requests(680), 0) << "refused before anything was asked";
}

// A link of the user's own in such a folder, and any link in a folder of one's own, is
// followed: the file it names is replaced, the link stays.
TEST_F(WatchSharedFiles, TheUsersOwnLinksAreFollowed) {
  SetThread(681, "pages=1&posts=1");
  const std::string shared = SharedFolder();
  const std::string target = FreshPath("own-target.json");
  const std::string link = shared + "/own.json";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const CliResult result = RunCli({"watch", "--format", "tsv", "--url", ThreadUrl(681), "--state", link});
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_TRUE(nlohmann::json::parse(FileContent(target))["threads"].contains(ThreadUrl(681)));
}

// Two watchers, each with a state and threads of its own, keep one feed: round after round
// side by side, every post of both is in it once.
TEST_F(WatchSharedFiles, RunsSharingAFeedLoseNoneOfEachOthersEntries) {
  const std::string feed = FreshPath("shared-feed.xml");
  const std::string first = FreshPath("feed-first.json");
  const std::string second = FreshPath("feed-second.json");
  constexpr int kRounds = 30;
  for (int round = 1; round <= kRounds; ++round) {
    SetThread(682, "pages=1&posts=" + std::to_string(round) + "&per_page=100");
    SetThread(683, "pages=1&posts=" + std::to_string(round) + "&per_page=100");
    BackgroundCli one({"watch", "--format", "tsv", "--state", first, "--feed", feed, "--url", ThreadUrl(682)});
    BackgroundCli two({"watch", "--format", "tsv", "--state", second, "--feed", feed, "--url", ThreadUrl(683)});
    ASSERT_EQ(one.Wait(60s), 0) << one.Err();
    ASSERT_EQ(two.Wait(60s), 0) << two.Err();
  }
  const std::string text = FileContent(feed);
  std::size_t entries = 0;
  for (std::size_t at = text.find("<entry>"); at != std::string::npos; at = text.find("<entry>", at + 1)) ++entries;
  EXPECT_EQ(entries, 2u * kRounds);
}

// A killed run leaves its temporary files beside the state, the feed and the jar: the next
// run removes them once it holds each file's lock. A temporary beside a file whose lock
// another run holds is that run's, and stays.
TEST_F(WatchSharedFiles, WhatKilledRunsLeftIsRemovedOnlyUnderTheFilesLock) {
  SetThread(684, "pages=1&posts=1");
  const std::string folder = FreshPath("leftovers");
  std::filesystem::create_directory(folder);
  const std::string state = folder + "/state.json";
  const std::string feed = folder + "/feed.xml";
  const std::string jar = folder + "/jar.txt";
  for (const std::string& file : {state, feed, jar}) std::ofstream(file + ".tmp-Ab3dEf") << "half written";
  const CliResult result = RunCli({"watch", "--format", "tsv", "--url", ThreadUrl(684), "--state", state, "--feed",
                                   feed, "--cookie-jar", jar});
  EXPECT_EQ(result.ExitStatus, 0) << result.Err;
  EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"feed.xml", "feed.xml.lock", "jar.txt", "jar.txt.lock",
                                                        "state.json", "state.json.lock"}));

  // Another run is writing the feed: its temporary is left alone, and this run says so.
  SetThread(684, "pages=1&posts=2");
  std::ofstream(feed + ".tmp-Live01") << "being written";
  const int lock = ::open((feed + ".lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  const CliResult held = RunCli({"watch", "--format", "tsv", "--url", ThreadUrl(684), "--state", state, "--feed",
                                 feed, "--max-time", "1"});
  ::close(lock);
  EXPECT_EQ(held.ExitStatus, 1);
  EXPECT_THAT(held.Err, HasSubstr("the feed " + feed + " is in use: another run holds its lock"));
  EXPECT_EQ(FileContent(feed + ".tmp-Live01"), "being written");
}

}  // namespace
