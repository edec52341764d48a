// The state file on its own: made with its folder, read back, replaced in place (a link stays
// a link, the mode stays), locked against a second run, cleaned of what killed runs left, and
// refused when it is not ours. On both platforms, the links and modes on POSIX only.
#include "watch/state_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "support/scratch_path.h"
#include "watch/file_replacement.h"

namespace velthorn::watch {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

class StateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Of this process alone: the suites of other builds and checkouts run the same cases at once.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    directory_ = velthorn::testing::ScratchPath(u8"state_" + std::u8string(test.begin(), test.end()));
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::filesystem::path Path(const std::string& name) const {
    return directory_ / std::filesystem::path(std::u8string(name.begin(), name.end()));
  }
  std::string Name(const std::string& name) const {
    const std::u8string path = Path(name).u8string();
    return std::string(path.begin(), path.end());
  }
  static std::string Content(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory_)) {
      const std::u8string name = entry.path().filename().u8string();
      names.emplace_back(name.begin(), name.end());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path directory_;
};

const WatchState kState{{"http://forum/甲-1.html", {3, "http://forum/甲-3.html", {"post_1", "post_2"}, {}}}};

TEST_F(StateFile, IsMadeWithItsFolderReadBackAndReplacedWithNothingLeftBeside) {
  // A Chinese file name: the name arrives in UTF-8 on every platform.
  StateStore store(Name("新/的/状态.json"));
  WatchState state{{"left over", {}}};
  std::string problem;
  ASSERT_EQ(store.Open(state, 0ms, problem), StateStore::Opening::Ready) << problem;
  EXPECT_TRUE(state.empty());
  ASSERT_TRUE(store.Save({{"http://old/t-1.html", {}}}, problem)) << problem;
  ASSERT_TRUE(store.Save(kState, problem)) << problem;
  store.Close();

  ASSERT_EQ(store.Open(state, 0ms, problem), StateStore::Opening::Ready) << problem;
  EXPECT_EQ(state, kState);
  store.Close();
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Path("新/的"))) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"状态.json", "状态.json.lock"}));
}

// Made by touch(1), or emptied with `echo > FILE`.
TEST_F(StateFile, AnEmptyFileIsAFreshState) {
  for (const std::string content : {"", "\n", " \r\n\t\n"}) {
    std::ofstream(Path("touched.json"), std::ios::binary) << content;
    StateStore store(Name("touched.json"));
    WatchState state{{"left over", {}}};
    std::string problem;
    ASSERT_EQ(store.Open(state, 0ms, problem), StateStore::Opening::Ready) << problem;
    EXPECT_TRUE(state.empty());
  }
}

TEST_F(StateFile, ASecondOpeningWaitsForTheLockAndGivesUpNamingIt) {
  StateStore first(Name("shared.json"));
  StateStore second(Name("shared.json"));
  WatchState state;
  std::string problem;
  ASSERT_EQ(first.Open(state, 0ms, problem), StateStore::Opening::Ready) << problem;
  EXPECT_EQ(second.Open(state, 300ms, problem), StateStore::Opening::Busy);
  EXPECT_THAT(problem, HasSubstr("is in use: another run holds its lock " + Name("shared.json.lock")));
  first.Close();
  EXPECT_EQ(second.Open(state, 0ms, problem), StateStore::Opening::Ready) << problem;
}

TEST_F(StateFile, WhatAKilledRunLeftIsRemovedAndALinkAmongItIsNotFollowed) {
  std::ofstream(Path("state.json.tmp-4242")) << "half a state";
  std::ofstream(Path("victim.txt")) << "keep me";
#ifndef _WIN32
  std::filesystem::create_symlink("victim.txt", Path("state.json.tmp-planted"));
#endif
  std::ofstream(Path("state.json.tmp")) << "not ours: no random part";
  StateStore store(Name("state.json"));
  WatchState state;
  std::string problem;
  ASSERT_EQ(store.Open(state, 0ms, problem), StateStore::Opening::Ready) << problem;
  ASSERT_TRUE(store.Save(kState, problem)) << problem;
  store.Close();
  EXPECT_EQ(Listing(), (std::vector<std::string>{"state.json", "state.json.lock", "state.json.tmp", "victim.txt"}));
  EXPECT_EQ(Content(Path("victim.txt")), "keep me");
}

TEST_F(StateFile, AReplacementThatCannotBeWrittenSaysWhyAndLeavesNothing) {
  std::ofstream(Path("not-a-folder")) << "a file";
  std::string problem;
  EXPECT_FALSE(ReplaceWholeFile(Path("not-a-folder/state.json"), "new", problem));
  EXPECT_FALSE(problem.empty());
  EXPECT_EQ(Listing(), (std::vector<std::string>{"not-a-folder"}));
}

TEST_F(StateFile, ThatIsNotOursOrCannotBeReadIsRefusedAndLeftAlone) {
  std::ofstream(Path("foreign.json")) << "{\"name\": \"somebody else's\"}";
  std::string problem;
  WatchState state;
  StateStore foreign(Name("foreign.json"));
  EXPECT_EQ(foreign.Open(state, 0ms, problem), StateStore::Opening::Refused);
  EXPECT_THAT(problem, HasSubstr("the state file " + Name("foreign.json") + " is refused and left as it is: it is "
                                 "not a velthorn-cli watch state file"));
  EXPECT_EQ(Content(Path("foreign.json")), "{\"name\": \"somebody else's\"}");

  std::filesystem::create_directories(Path("folder.json"));
  StateStore folder(Name("folder.json"));
  EXPECT_EQ(folder.Open(state, 0ms, problem), StateStore::Opening::Refused);
  EXPECT_THAT(problem, HasSubstr("cannot read the state file " + Name("folder.json")));
  // Neither holds the lock now.
  EXPECT_EQ(StateStore(Name("foreign.json")).Open(state, 0ms, problem), StateStore::Opening::Refused);
}

TEST_F(StateFile, ANameThatIsNoFileIsRefusedWithNothingMadeBesideIt) {
  std::filesystem::create_directories(Path("folder.json"));
  std::vector<std::string> names{"folder.json"};
#ifndef _WIN32
  ASSERT_EQ(::mkfifo(Path("fifo.json").c_str(), 0600), 0);
  names.push_back("fifo.json");
#endif
  for (const std::string& name : names) {
    StateStore store(Name(name));
    WatchState state;
    std::string problem;
    EXPECT_EQ(store.Open(state, 0ms, problem), StateStore::Opening::Refused) << name;
    EXPECT_THAT(problem, HasSubstr("cannot read the state file " + Name(name) + ": it is a ")) << name;
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(Listing(), names) << "no lock beside them";
}

#ifndef _WIN32
mode_t ModeOf(const std::filesystem::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

TEST_F(StateFile, ALinkStaysALinkAndTheModeStaysWhatItWas) {
  std::filesystem::create_directories(Path("dotfiles"));
  std::ofstream(Path("dotfiles/state.json"));
  ::chmod(Path("dotfiles/state.json").c_str(), 0640);
  std::filesystem::create_symlink("dotfiles/state.json", Path("link.json"));
  std::filesystem::create_symlink("link.json", Path("link-to-link.json"));
  StateStore store(Name("link-to-link.json"));
  WatchState state;
  std::string problem;
  ASSERT_EQ(store.Open(state, 0ms, problem), StateStore::Opening::Ready) << problem;
  ASSERT_TRUE(store.Save(kState, problem)) << problem;
  store.Close();
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.json")));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link-to-link.json")));
  EXPECT_EQ(std::filesystem::read_symlink(Path("link.json")), "dotfiles/state.json");
  EXPECT_EQ(ModeOf(Path("dotfiles/state.json")), 0640u);
  WatchState read;
  EXPECT_EQ(StateStore(Name("dotfiles/state.json")).Open(read, 0ms, problem), StateStore::Opening::Ready);
  EXPECT_EQ(read, kState);
  EXPECT_TRUE(std::filesystem::exists(Path("dotfiles/state.json.lock")));
}

TEST_F(StateFile, ANewFileAndItsLockAreTheUsersAloneWhateverTheUmask) {
  const mode_t previous = ::umask(0);
  StateStore store(Name("new.json"));
  WatchState state;
  std::string problem;
  ASSERT_EQ(store.Open(state, 0ms, problem), StateStore::Opening::Ready) << problem;
  const bool saved = store.Save(kState, problem);
  ::umask(previous);
  ASSERT_TRUE(saved) << problem;
  EXPECT_EQ(ModeOf(Path("new.json")), 0600u);
  EXPECT_EQ(ModeOf(Path("new.json.lock")), 0600u);
}

#endif

}  // namespace
}  // namespace velthorn::watch
