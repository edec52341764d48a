// Posts of a JSON document by the pointers of a layout: fields of any JSON kind, HTML text
// read without its markup, and the page numbers a document gives in its several ways.
#include "posts/json_posts.h"

#include <gtest/gtest.h>

namespace velthorn::posts {
namespace {

using F = PostField;

JsonPostRules Rules() {
  JsonPostRules rules;
  rules.Posts = "/topic/posts";
  rules.Id = "/id";
  rules.Fields[static_cast<std::size_t>(F::Author)] = "/user/name";
  rules.Fields[static_cast<std::size_t>(F::Floor)] = "/n";
  rules.Fields[static_cast<std::size_t>(F::Text)] = "/html";
  rules.Markup[static_cast<std::size_t>(F::Text)] = true;
  return rules;
}

TEST(JsonPosts, EachPostGivesItsIdAndFieldsByTheirPointers) {
  const JsonPosts read = ReadJsonPosts(Rules(), R"({"topic": {"posts": [
      {"id": 83, "n": "1", "user": {"name": "Ann \u00e9"}, "html": "<p>Hi &amp; bye</p><p>two</p>"},
      {"id": "x-84", "n": 2.5, "user": null, "html": ["not", "text"]},
      {"user": {"name": true}},
      "not a post"]}})");
  ASSERT_TRUE(read.Ran);
  ASSERT_EQ(read.Posts.size(), 4u);
  EXPECT_EQ(read.Posts[0].Id, "83");
  EXPECT_EQ(read.Posts[0][F::Floor], "1");
  EXPECT_EQ(read.Posts[0][F::Author], "Ann \u00e9");
  EXPECT_EQ(read.Posts[0][F::Text], "Hi & bye\ntwo");
  EXPECT_EQ(read.Posts[1].Id, "x-84");
  EXPECT_EQ(read.Posts[1][F::Floor], "2.5");
  EXPECT_EQ(read.Posts[1][F::Author], "");
  EXPECT_EQ(read.Posts[1][F::Text], "");
  EXPECT_EQ(read.Posts[2].Id, "");
  EXPECT_EQ(read.Posts[2][F::Author], "");
  EXPECT_EQ(read.Posts[3].Id, "");
}

TEST(JsonPosts, ADocumentOfAnotherShapeHasNoPostsAndOneThatIsNoJsonIsSaidSo) {
  for (const char* document : {"{}", "[]", R"({"topic": {"posts": {"id": 1}}})", R"({"topic": 3})", "null"}) {
    const JsonPosts read = ReadJsonPosts(Rules(), document);
    EXPECT_TRUE(read.Ran) << document;
    EXPECT_TRUE(read.Posts.empty()) << document;
  }
  for (const char* document : {"", "<html></html>", R"({"topic": )", "\xEF\xBB\xBF{\"a\": 1} x"}) {
    const JsonPosts read = ReadJsonPosts(Rules(), document);
    EXPECT_FALSE(read.Ran) << document;
    EXPECT_EQ(read.Failure, "the page is not a JSON document");
  }
}

TEST(JsonPosts, ThePagesComeFromTheNumbersTheCountsOrThePlaceInTheStream) {
  struct Case {
    const char* What;
    void (*Shape)(JsonPostRules&);
    const char* Document;
    std::optional<long long> Current, Last;
  };
  const Case cases[] = {
      {"said outright (NodeBB)",
       [](JsonPostRules& r) { r.CurrentPage = "/p/currentPage"; r.LastPage = "/p/pageCount"; },
       R"({"p": {"currentPage": 2, "pageCount": "7"}})", 2, 7},
      {"the first post's place among all of them (Discourse)",
       [](JsonPostRules& r) { r.Stream = "/stream"; r.PerPage = "/chunk"; r.DefaultPerPage = 20; },
       R"({"topic": {"posts": [{"id": 31}]}, "stream": [1, 2, 5, 7, 31, 32, 40], "chunk": 2})", 3, 4},
      {"the default page size where the document names none",
       [](JsonPostRules& r) { r.Stream = "/stream"; r.PerPage = "/chunk"; r.DefaultPerPage = 20; },
       R"({"topic": {"posts": [{"id": 1}]}, "stream": [1, 2, 3]})", 1, 1},
      {"a count of the posts",
       [](JsonPostRules& r) { r.PostCount = "/count"; r.DefaultPerPage = 20; }, R"({"count": 41})", std::nullopt, 3},
      {"a count of the replies, as strings (the Discuz! mobile pages)",
       [](JsonPostRules& r) { r.ReplyCount = "/v/replies"; r.PerPage = "/v/ppp"; },
       R"({"v": {"replies": "20", "ppp": "10"}})", std::nullopt, 3},
      {"no replies at all", [](JsonPostRules& r) { r.ReplyCount = "/v/replies"; r.PerPage = "/v/ppp"; },
       R"({"v": {"replies": "0", "ppp": "10"}})", std::nullopt, 1},
      {"nothing to go by", [](JsonPostRules& r) { r.PostCount = "/count"; }, R"({"count": 41})", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    JsonPostRules rules = Rules();
    c.Shape(rules);
    const JsonPosts read = ReadJsonPosts(rules, c.Document);
    ASSERT_TRUE(read.Ran);
    EXPECT_EQ(read.Numbers.Current, c.Current);
    EXPECT_EQ(read.Numbers.Last, c.Last);
  }
}

TEST(JsonPosts, APointerALayoutCanUse) {
  std::string problem;
  for (const char* pointer : {"", "/a", "/post_stream/posts", "/a/0/b", "/a~1b/~0c", "/123456789"}) {
    EXPECT_TRUE(IsUsableJsonPointer(pointer, problem)) << pointer;
  }
  for (const char* pointer : {"a/b", "/a~2", "/a~", "/1234567890"}) {
    EXPECT_FALSE(IsUsableJsonPointer(pointer, problem)) << pointer;
    EXPECT_FALSE(problem.empty());
  }
}

}  // namespace
}  // namespace velthorn::posts
