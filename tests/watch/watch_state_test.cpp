// The remembered state of watch on its own: which posts count as new, and the state file
// written atomically and read back, on both platforms.
#include "watch/watch_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace velthorn::watch {
namespace {

Post P(const std::string& first) { return {first, "作者", "进度", "2024-05-01 10:00:00"}; }

ThreadFetch FetchOf(std::vector<std::vector<Post>> pages) {
  ThreadFetch fetch;
  for (auto& posts : pages) fetch.Pages.push_back({"http://forum/t-1.html", std::move(posts)});
  return fetch;
}

struct NewPostsCase {
  const char* Name;
  std::vector<Post> Reported;
  std::vector<std::vector<Post>> Pages;
  std::vector<Post> Expected;
};

void PrintTo(const NewPostsCase& c, std::ostream* out) { *out << c.Name; }

class NewPostsOf : public testing::TestWithParam<NewPostsCase> {};

TEST_P(NewPostsOf, MatchesReportedPostsOneForOne) {
  const NewPostsCase& c = GetParam();
  ThreadEntry entry;
  entry.Reported = c.Reported;
  EXPECT_EQ(NewPosts(&entry, FetchOf(c.Pages)), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewPostsOf,
    testing::Values(NewPostsCase{"NothingReportedYet", {}, {{P("a"), P("b")}}, {P("a"), P("b")}},
                    NewPostsCase{"NothingNew", {P("a"), P("b")}, {{P("a"), P("b")}}, {}},
                    NewPostsCase{"GrownPage", {P("a"), P("b")}, {{P("a"), P("b"), P("c")}}, {P("c")}},
                    NewPostsCase{"TwinPostsCountOneForOne", {P("a"), P("a")}, {{P("a"), P("a"), P("a")}}, {P("a")}},
                    NewPostsCase{"RollOverKeepsPageOrder",
                                 {P("a")},
                                 {{P("a"), P("b")}, {P("c"), P("d")}, {P("e")}},
                                 {P("b"), P("c"), P("d"), P("e")}},
                    NewPostsCase{"ADeletedPostIsNoNews", {P("a"), P("b")}, {{P("b")}}, {}}),
    [](const testing::TestParamInfo<NewPostsCase>& info) { return std::string(info.param.Name); });

TEST(NewPostsOf, AThreadNeverSeenHasEveryPostNew) {
  EXPECT_EQ(NewPosts(nullptr, FetchOf({{P("a"), P("a")}})), (std::vector<Post>{P("a"), P("a")}));
}

TEST(EntryAfter, KeepsTheLastPageAndEveryPostOfIt) {
  ThreadFetch fetch = FetchOf({{P("a")}, {P("b"), P("c")}});
  fetch.LastPage = 7;
  fetch.LastPageAddress = "http://forum/t-7.html";
  const ThreadEntry entry = EntryAfter(fetch);
  EXPECT_EQ(entry.LastPage, 7);
  EXPECT_EQ(entry.LastPageAddress, "http://forum/t-7.html");
  EXPECT_EQ(entry.Reported, (std::vector<Post>{P("b"), P("c")}));
}

class StateFile : public testing::Test {
 protected:
  void SetUp() override {
    directory_ = std::filesystem::temp_directory_path() /
                 ("velthorn_state_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::string File(const std::string& name) const {
    const std::u8string path = (directory_ / name).u8string();
    return std::string(path.begin(), path.end());
  }
  std::filesystem::path directory_;
};

TEST_F(StateFile, IsWrittenOverItsOldSelfAndReadBackAsItWas) {
  // A Chinese file name: the name arrives in UTF-8 on every platform.
  const std::string file = File("状态.json");
  WatchState state;
  state["http://forum/甲-1.html"] = {3, "http://forum/甲-3.html", {P("第一楼"), {"a\tb", "\\", "\"", ""}}};
  state["http://forum/t-1.html"] = {std::nullopt, "http://forum/t-x.html", {}};
  std::string problem;
  ASSERT_TRUE(SaveWatchState(file, {{"http://old/t-1.html", {}}}, problem)) << problem;
  ASSERT_TRUE(SaveWatchState(file, state, problem)) << problem;

  WatchState read;
  ASSERT_EQ(LoadWatchState(file, read, problem), StateLoad::Loaded) << problem;
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read["http://forum/甲-1.html"].LastPage, 3);
  EXPECT_EQ(read["http://forum/甲-1.html"].LastPageAddress, "http://forum/甲-3.html");
  EXPECT_EQ(read["http://forum/甲-1.html"].Reported, state["http://forum/甲-1.html"].Reported);
  EXPECT_EQ(read["http://forum/t-1.html"].LastPage, std::nullopt);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory_), std::filesystem::directory_iterator()), 1);
}

TEST_F(StateFile, AMissingFileIsAnEmptyStateAndAMissingFolderCannotBeSaved) {
  WatchState state;
  std::string problem;
  EXPECT_EQ(LoadWatchState(File("none.json"), state, problem), StateLoad::Missing);
  EXPECT_TRUE(state.empty());
  EXPECT_FALSE(SaveWatchState(File("no/such/folder.json"), state, problem));
  EXPECT_NE(problem.find("cannot save the state file"), std::string::npos) << problem;
}

}  // namespace
}  // namespace velthorn::watch
