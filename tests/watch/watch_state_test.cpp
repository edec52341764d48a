// Which posts watch counts as new: by their ids, one for one, across edits, twins, threads
// that grew onto new pages or shrank, and entries of an older state file that knew posts by
// their cells.
#include "watch/watch_state.h"

#include <gtest/gtest.h>

namespace velthorn::watch {
namespace {

// A post with the id `id`; `text` stands in its first cell (edited posts have another text).
posts::Post P(const std::string& id, const std::string& text = "") {
  return {{text.empty() ? "楼 " + id : text, "作者", "进度", "2024-05-01 10:00:00"}, id};
}

struct Page {
  std::optional<long long> Number;
  std::vector<posts::Post> Posts;
};

ThreadFetch FetchOf(std::vector<Page> pages) {
  ThreadFetch fetch;
  for (Page& page : pages) {
    fetch.Pages.push_back({"http://forum/t-" + std::to_string(page.Number.value_or(0)) + ".html", page.Number,
                           std::move(page.Posts)});
  }
  return fetch;
}

struct NewPostsCase {
  const char* Name;
  ThreadEntry Entry;
  std::vector<Page> Pages;
  std::vector<posts::Post> Expected;
};

void PrintTo(const NewPostsCase& c, std::ostream* out) { *out << c.Name; }

ThreadEntry Reported(std::optional<long long> lastPage, std::initializer_list<std::string_view> ids) {
  return {lastPage, "http://forum/t-x.html", PostIds(ids), {}};
}

class NewPostsOf : public testing::TestWithParam<NewPostsCase> {};

TEST_P(NewPostsOf, MatchesReportedPostsOneForOneByTheirIds) {
  const NewPostsCase& c = GetParam();
  ThreadFetch fetch = FetchOf(c.Pages);
  EXPECT_EQ(NewPosts(&c.Entry, fetch), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewPostsOf,
    testing::Values(
        NewPostsCase{"NothingReportedYet", Reported(2, {}), {{2, {P("a"), P("b")}}}, {P("a"), P("b")}},
        NewPostsCase{"NothingNew", Reported(2, {"a", "b"}), {{2, {P("a"), P("b")}}}, {}},
        NewPostsCase{"GrownPage", Reported(2, {"a", "b"}), {{2, {P("a"), P("b"), P("c")}}}, {P("c")}},
        NewPostsCase{"TwinIdsCountOneForOne", Reported(2, {"a", "a"}), {{2, {P("a"), P("a"), P("a")}}}, {P("a")}},
        NewPostsCase{"AnEditedPostIsNoNews", Reported(2, {"a", "b"}), {{2, {P("a", "改过了"), P("b")}}}, {}},
        NewPostsCase{"TwoPostsWithTheSameCellsAreTwoPosts",
                     Reported(2, {"a"}),
                     {{2, {P("a", "同"), P("b", "同")}}},
                     {P("b", "同")}},
        NewPostsCase{"RollOverKeepsPageOrder",
                     Reported(1, {"a"}),
                     {{1, {P("a"), P("b")}}, {2, {P("c"), P("d")}}, {3, {P("e")}}},
                     {P("b"), P("c"), P("d"), P("e")}},
        NewPostsCase{"ADeletedPostIsNoNews", Reported(2, {"a", "b"}), {{2, {P("b")}}}, {}},
        // The thread lost its last page: the page before it had been read in full.
        NewPostsCase{"AShrunkThreadRereportsNothing", Reported(3, {"x"}), {{2, {P("a"), P("b")}}}, {}},
        NewPostsCase{"AShrunkThreadReportsWhatCameAfterTheLastRememberedPost",
                     Reported(3, {"b", "c"}),
                     {{2, {P("a"), P("b"), P("d")}}},
                     {P("d")}},
        // A page read without a page number (the first page had none) is never taken for an earlier one.
        NewPostsCase{"PagesWithoutNumbers", Reported(std::nullopt, {"a"}), {{std::nullopt, {P("a"), P("b")}}},
                     {P("b")}}),
    [](const testing::TestParamInfo<NewPostsCase>& info) { return std::string(info.param.Name); });

TEST(NewPostsOf, AThreadNeverSeenHasEveryPostNew) {
  ThreadFetch fetch = FetchOf({{1, {P("a"), P("a")}}});
  EXPECT_EQ(NewPosts(nullptr, fetch), (std::vector<posts::Post>{P("a"), P("a")}));
}

// The new posts are taken out of the pages, each with the page it stood on; the others stay.
TEST(NewPostsOf, TakesTheNewPostsOutOfThePagesWithThePageOfEach) {
  const ThreadEntry entry = Reported(1, {"a"});
  ThreadFetch fetch = FetchOf({{1, {P("a"), P("b")}}, {2, {P("c")}}});
  std::vector<std::size_t> pages;
  EXPECT_EQ(NewPosts(&entry, fetch, &pages), (std::vector<posts::Post>{P("b"), P("c")}));
  EXPECT_EQ(pages, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(fetch.Pages[0].Posts[0], P("a"));
}

TEST(NewPostsOf, AnEntryOfTheFirstStateVersionMatchesPostsByTheirCells) {
  ThreadEntry entry = Reported(2, {});
  entry.ReportedCells = {P("a").Cells, P("b").Cells};
  ThreadFetch fetch = FetchOf({{2, {P("a"), P("b"), P("c")}}});
  EXPECT_EQ(NewPosts(&entry, fetch), (std::vector<posts::Post>{P("c")}));
}

// A post whose id is longer than any kept whole is remembered by its digest, and known by it.
TEST(NewPostsOf, APostWithAnIdTooLongToKeepIsKnownByItsDigest) {
  const std::string huge(10 << 20, 'p');
  const ThreadEntry entry = EntryAfter(FetchOf({{2, {P(huge), P("b")}}}));
  EXPECT_EQ(*entry.Reported.begin(), KeptId(huge));
  EXPECT_EQ(KeptId(huge).rfind("sha256:", 0), 0u);
  ThreadFetch fetch = FetchOf({{2, {P(huge), P("b"), P(huge + "2")}}});
  EXPECT_EQ(NewPosts(&entry, fetch), (std::vector<posts::Post>{P(huge + "2")}));
}

TEST(PostIds, KeepAnyIdInTheOrderAdded) {
  const std::string longId(200, 'x');  // its length takes two bytes
  const std::string withZero("a\0b", 3);
  PostIds ids{"", "post_1"};
  ids.Add(longId);
  ids.Add(withZero);
  EXPECT_EQ(ids.Size(), 4u);
  EXPECT_EQ(std::vector<std::string_view>(ids.begin(), ids.end()),
            (std::vector<std::string_view>{"", "post_1", longId, withZero}));
  EXPECT_TRUE(PostIds().Empty());
  EXPECT_EQ(PostIds().begin(), PostIds().end());
}

TEST(EntryAfter, KeepsTheLastPageReadAndTheIdsOfEveryPostOfIt) {
  const ThreadEntry entry = EntryAfter(FetchOf({{6, {P("a")}}, {7, {P("b"), P("c")}}}));
  EXPECT_EQ(entry.LastPage, 7);
  EXPECT_EQ(entry.LastPageAddress, "http://forum/t-7.html");
  EXPECT_EQ(std::vector<std::string_view>(entry.Reported.begin(), entry.Reported.end()),
            (std::vector<std::string_view>{"b", "c"}));
  EXPECT_TRUE(entry.ReportedCells.empty());
}

}  // namespace
}  // namespace velthorn::watch
