// What --notify is told: a thread's posts not yet told before its round's own, and what stays
// to be told once the command ran, told for sure or not.
#include "watch/unnotified_posts.h"

#include <gtest/gtest.h>

namespace velthorn::watch {
namespace {

posts::Post P(const std::string& id) { return {{"楼 " + id, "作者", "进度", "时间"}, id}; }

ThreadReport Report(const std::string& key, std::vector<posts::Post> posts) {
  ThreadReport report;
  report.Key = key;
  report.Posts = std::move(posts);
  return report;
}

TEST(UnnotifiedPosts, EarlierPostsComeFirstAndStayUntilTheyAreTold) {
  WatchState state;
  state["a"].Unnotified = {P("1"), P("1"), P("2")};
  state["b"];
  const std::vector<ThreadReport> round = {Report("a", {P("3")}), Report("b", {P("9")}), Report("gone", {})};
  const NotifyInput input = NotifyInputOf(state, round);
  ASSERT_EQ(input.Reports.size(), 3u);
  EXPECT_EQ(input.Reports[0].Posts, (std::vector<posts::Post>{P("1"), P("1"), P("2"), P("3")}));
  EXPECT_EQ(input.Reports[1].Posts, (std::vector<posts::Post>{P("9")}));
  EXPECT_EQ(input.Earlier, (std::vector<std::size_t>{3, 0, 0}));
  EXPECT_EQ(input.Count, 5u);

  // Not told for sure: the round's own join them.
  WatchState notTold = state;
  UpdateUnnotified(notTold, input, false);
  EXPECT_EQ(notTold["a"].Unnotified, (std::vector<posts::Post>{P("1"), P("1"), P("2"), P("3")}));
  EXPECT_EQ(notTold["b"].Unnotified, (std::vector<posts::Post>{P("9")}));
  EXPECT_EQ(notTold.count("gone"), 0u);

  // Told: those it was told go, one for one; one that came meanwhile (another run's) stays.
  state["a"].Unnotified.push_back(P("1"));
  UpdateUnnotified(state, input, true);
  EXPECT_EQ(state["a"].Unnotified, (std::vector<posts::Post>{P("1")}));
  EXPECT_TRUE(state["b"].Unnotified.empty());
}

// A post whose id is too long to keep is kept by its digest, as the remembered ids are.
TEST(UnnotifiedPosts, ALongIdIsKeptAsItsDigest) {
  WatchState state;
  state["a"];
  const std::string huge(1000, 'x');
  UpdateUnnotified(state, NotifyInputOf(state, {Report("a", {P(huge)})}), false);
  ASSERT_EQ(state["a"].Unnotified.size(), 1u);
  EXPECT_EQ(state["a"].Unnotified[0].Id, KeptId(huge));
}

}  // namespace
}  // namespace velthorn::watch
