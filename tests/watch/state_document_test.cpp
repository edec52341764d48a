// The state file's text: what the writer writes is read back as it was, a file of the first
// version is read, members the reader does not know are passed over, and everything else is
// refused with its reason.
#include "watch/state_document.h"

#include <gmock/gmock.h>
#include <cstdint>
#include <gtest/gtest.h>

namespace velthorn::watch {
namespace {

using ::testing::HasSubstr;

TEST(StateDocument, IsReadBackAsItWasWritten) {
  WatchState state;
  state["http://forum/甲-1.html"] = {3, "http://forum/甲-3.html", {"post_1", "a\tb\"\\\x1b", ""}, {}};
  state["http://forum/t-1.html"] = {std::nullopt, "http://forum/t-x.html", {}, {{"第一楼", "\n", "\"", ""}}};
  state["http://forum/t-2.html"] = {9223372036854775807LL, "", {}, {}};
  // Posts the notification was not told, and an outage counted.
  state["http://forum/t-3.html"] = {2, "http://forum/t-2.html", {"p1"}, {}, 4, true, 0,
                                    {{{"楼", "作者", "\"文\"\n", "时"}, "p1"}, {{"", "", "", ""}, ""}}};
  // The last page's validators, and a forum's wait.
  ThreadEntry waiting{5, "http://forum/t-5.html", {"p9"}, {}};
  waiting.Terms.Edit() = {"W/\"abc\"", "Sun, 06 Nov 1994 08:49:37 GMT", true, 1'800'000'000, 2};
  state["http://forum/t-4.html"] = waiting;
  const std::string text = StateDocument(state);
  EXPECT_EQ(text.rfind("{\"velthornWatchState\": 3, \"threads\": {\n", 0), 0u) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7) << "one thread a line: " << text;

  WatchState read{{"http://left/over.html", {}}};
  ASSERT_EQ(ReadStateDocument(text, read), "");
  EXPECT_EQ(read, state);
}

TEST(StateDocument, AFileOfTheFirstVersionKeepsItsPostsByTheirCells) {
  const std::string first =
      "{\n\t\"velthornWatchState\": 1,\n\t\"threads\": {\n\t\t\"http://forum/t-1.html\": {\n"
      "\t\t\t\"lastPage\": 4,\n\t\t\t\"lastPageAddress\": \"http://forum/t-4.html\",\n"
      "\t\t\t\"reported\": [[\"a\", \"b\", \"c\", \"d\"], [\"e\", \"f\", \"g\", \"h\"]]\n\t\t}\n\t}\n}\n";
  WatchState read;
  ASSERT_EQ(ReadStateDocument(first, read), "");
  const ThreadEntry expected{4, "http://forum/t-4.html", {}, {{"a", "b", "c", "d"}, {"e", "f", "g", "h"}}};
  EXPECT_EQ(read, (WatchState{{"http://forum/t-1.html", expected}}));
}

// An id longer than any that is kept whole (an earlier version kept it so) is read as its
// digest, which is what a post with that id is then known by; the document is rewritten in
// the current version.
TEST(StateDocument, AnEarlierVersionsLongIdIsReadAsItsDigest) {
  const std::string longId(300, 'x');
  WatchState read;
  ASSERT_EQ(ReadStateDocument("{\"velthornWatchState\": 2, \"threads\": {\"http://forum/t-1.html\": {\"lastPage\": 1, "
                              "\"lastPageAddress\": \"\", \"reported\": [\"short\", \"" + longId + "\"]}}}",
                              read),
            "");
  const PostIds& ids = read["http://forum/t-1.html"].Reported;
  EXPECT_EQ(std::vector<std::string_view>(ids.begin(), ids.end()),
            (std::vector<std::string_view>{"short", KeptId(longId)}));
  EXPECT_EQ(KeptId(longId).size(), 71u);
  EXPECT_EQ(KeptId(std::string(256, 'x')), std::string(256, 'x'));
  const std::string rewritten = StateDocument(read);
  EXPECT_EQ(rewritten.find(longId), std::string::npos);
  EXPECT_EQ(rewritten.rfind("{\"velthornWatchState\": 3, ", 0), 0u);
}

// Within its bound a state keeps each thread's newest ids, as many for each as fit; an entry
// that does not fit even without its ids is left out. What is written is always readable.
TEST(StateDocument, AStateBeyondItsBoundKeepsEachThreadsNewestIds) {
  WatchState state;
  for (int id = 0; id < 100; ++id) state["http://forum/a-1.html"].Reported.Add(std::string("a").append(std::to_string(id)));
  for (int id = 0; id < 10; ++id) state["http://forum/b-1.html"].Reported.Add(std::string("b").append(std::to_string(id)));
  state["http://forum/c-1.html"].LastPageAddress = std::string(500, 'c');
  bool trimmed = true;
  const std::string whole = StateDocument(state, SIZE_MAX, trimmed);
  EXPECT_FALSE(trimmed);
  EXPECT_EQ(whole, StateDocument(state));
  const std::string fitted = StateDocument(state, whole.size() - 200, trimmed);
  EXPECT_TRUE(trimmed);
  EXPECT_LE(fitted.size(), whole.size() - 200);
  WatchState read;
  ASSERT_EQ(ReadStateDocument(fitted, read), "");
  const PostIds& a = read["http://forum/a-1.html"].Reported;
  const PostIds& b = read["http://forum/b-1.html"].Reported;
  ASSERT_GT(a.Size(), 10u);
  EXPECT_LT(a.Size(), 100u);
  // Appended rather than added to a literal, which GCC 12 warns of falsely (-Wrestrict).
  EXPECT_EQ(*a.begin(), std::string("a").append(std::to_string(100 - a.Size()))) << "the oldest went";
  EXPECT_EQ(b.Size(), 10u);
  EXPECT_EQ(read["http://forum/c-1.html"].LastPageAddress, std::string(500, 'c'));
  // Too small for the long entry even without ids: it is left out, the others stay.
  const std::string tight = StateDocument(state, 400, trimmed);
  EXPECT_LE(tight.size(), 400u);
  WatchState small;
  ASSERT_EQ(ReadStateDocument(tight, small), "") << tight;
  EXPECT_EQ(small.count("http://forum/c-1.html"), 0u);
  EXPECT_EQ(small.count("http://forum/a-1.html"), 1u);
}

TEST(StateDocument, MembersItDoesNotKnowArePassedOver) {
  WatchState read;
  ASSERT_EQ(ReadStateDocument("{\"note\": {\"a\": [1, {\"b\": [[], {}]}]}, \"velthornWatchState\": 2, \"threads\": "
                              "{\"k\": {\"failures\": [[{\"x\": null}]], \"lastPage\": 1, \"lastPageAddress\": \"\", "
                              "\"reported\": [\"i\"], \"more\": true}}, \"tail\": 1.5}",
                              read),
            "");
  EXPECT_EQ(read, (WatchState{{"k", {1, "", {"i"}, {}}}}));
}

// A key with a password, or with the stars that an earlier version kept in its place, is the
// thread's address with its user name alone.
TEST(StateDocument, KeysThatHoldAPasswordAreReadWithoutIt) {
  for (const char* key : {"http://u:secret@forum/t-1.html", "http://u:***@forum/t-1.html"}) {
    WatchState read;
    ASSERT_EQ(ReadStateDocument("{\"velthornWatchState\": 2, \"threads\": {\"" + std::string(key) +
                                    "\": {\"lastPage\": 1, \"lastPageAddress\": \"\", \"reported\": []}}}",
                                read),
              "");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.begin()->first, "http://u@forum/t-1.html");
  }
}

struct Refusal {
  const char* Text;
  const char* Reason;
};

class StateDocumentRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(StateDocumentRefuses, WithItsReasonAndLeavesTheStateAlone) {
  WatchState state{{"kept", {}}};
  EXPECT_THAT(ReadStateDocument(GetParam().Text, state), HasSubstr(GetParam().Reason)) << GetParam().Text;
  EXPECT_EQ(state, (WatchState{{"kept", {}}}));
}

constexpr const char* kEntryDamaged = "the entry of http://x/t-1.html is damaged";

INSTANTIATE_TEST_SUITE_P(
    Cases, StateDocumentRefuses,
    testing::Values(
        Refusal{"", "it is not valid JSON"}, Refusal{"{\"threads\": {", "it is not valid JSON"},
        Refusal{"{\"velthornWatchState\": 2, \"threads\": {}} x", "it is not valid JSON"},
        Refusal{"{\"velthornWatchState\": 2, \"threads\": {\"\xff\": 1}}", "it is not valid JSON"},
        Refusal{"[1, 2]", "not a velthorn-cli watch state file"},
        Refusal{"\"velthornWatchState\"", "not a velthorn-cli watch state file"},
        Refusal{"{\"name\": \"somebody else's\"}", "not a velthorn-cli watch state file"},
        Refusal{"{\"velthornWatchState\": 4, \"threads\": {}}", "another version (4)"},
        Refusal{"{\"velthornWatchState\": \"2\", \"threads\": {}}", "another version (\"2\")"},
        Refusal{"{\"velthornWatchState\": -2, \"threads\": {}}", "another version (-2)"},
        Refusal{"{\"velthornWatchState\": [2], \"threads\": {}}", "another version (an array)"},
        Refusal{"{\"velthornWatchState\": 2}", "it has no threads"},
        Refusal{"{\"velthornWatchState\": 2, \"threads\": []}", "it has no threads"},
        Refusal{"{\"velthornWatchState\": 2, \"threads\": {\"http://x/t-1.html\": []}}", kEntryDamaged},
        Refusal{"{\"velthornWatchState\": 2, \"threads\": {\"http://x/t-1.html\": {\"lastPage\": 1, "
                "\"lastPageAddress\": \"\"}}}",
                kEntryDamaged},
        Refusal{"{\"velthornWatchState\": 2, \"threads\": {\"http://x/t-1.html\": {\"lastPage\": 0, "
                "\"lastPageAddress\": \"\", \"reported\": []}}}",
                kEntryDamaged},
        Refusal{"{\"velthornWatchState\": 2, \"threads\": {\"http://x/t-1.html\": {\"lastPage\": 1.5, "
                "\"lastPageAddress\": \"\", \"reported\": []}}}",
                kEntryDamaged},
        Refusal{"{\"velthornWatchState\": 2, \"threads\": {\"http://x/t-1.html\": {\"lastPage\": "
                "9223372036854775808, \"lastPageAddress\": \"\", \"reported\": []}}}",
                kEntryDamaged},
        Refusal{"{\"velthornWatchState\": 2, \"threads\": {\"http://x/t-1.html\": {\"lastPage\": 1, "
                "\"lastPageAddress\": 5, \"reported\": []}}}",
                kEntryDamaged},
        Refusal{"{\"velthornWatchState\": 3, \"threads\": {\"http://x/t-1.html\": {\"lastPage\": 1, "
                "\"lastPageAddress\": \"\", \"reported\": [], \"etag\": 5}}}",
                kEntryDamaged},
        Refusal{"{\"velthornWatchState\": 3, \"threads\": {\"http://x/t-1.html\": {\"lastPage\": 1, "
                "\"lastPageAddress\": \"\", \"reported\": [], \"retryAt\": -1}}}",
                kEntryDamaged},
        Refusal{"{\"velthornWatchState\": 3, \"threads\": {\"http://x/t-1.html\": {\"lastPage\": 1, "
                "\"lastPageAddress\": \"\", \"reported\": [], \"pagerThere\": 1}}}",
                kEntryDamaged},
        Refusal{"{\"velthornWatchState\": 2, \"threads\": {\"http://x/t-1.html\": {\"lastPage\": 1, "
                "\"lastPageAddress\": \"\", \"reported\": [7]}}}",
                kEntryDamaged},
        Refusal{"{\"velthornWatchState\": 2, \"threads\": {\"http://x/t-1.html\": {\"lastPage\": 1, "
                "\"lastPageAddress\": \"\", \"reported\": [[\"a\", \"b\", \"c\"]]}}}",
                kEntryDamaged},
        Refusal{"{\"velthornWatchState\": 2, \"threads\": {\"http://x/t-1.html\": {\"lastPage\": 1, "
                "\"lastPageAddress\": \"\", \"reported\": [[\"a\", \"b\", \"c\", \"d\", \"e\"]]}}}",
                kEntryDamaged},
        Refusal{"{\"velthornWatchState\": 2, \"threads\": {\"http://x/t-1.html\": {\"lastPage\": 1, "
                "\"lastPageAddress\": \"\", \"reported\": [[\"a\", \"b\", [\"c\"], \"d\"]]}}}",
                kEntryDamaged},
        // The first version knew posts only by their cells.
        Refusal{"{\"velthornWatchState\": 1, \"threads\": {\"http://x/t-1.html\": {\"lastPage\": 1, "
                "\"lastPageAddress\": \"\", \"reported\": [\"post_1\"]}}}",
                kEntryDamaged}));

}  // namespace
}  // namespace velthorn::watch
