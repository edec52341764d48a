// Posts read as the built-in layouts read an HTML page: each field looked for inside its own
// post, in any order, the text as the whole element, and never across into the next post.
#include "posts/html_posts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/utf_conversion.h"
#include "text/utf8.h"

namespace velthorn::posts {
namespace {

using F = PostField;

HtmlPostRules Rules() {
  HtmlPostRules rules;
  rules.Start = R"re(<div\b[^>]*?\sid=["']p(\d+)["'][^>]*>)re";
  rules.Fields = {
      {F::Author, {R"re(class="name">([\s\S]*?)</b>)re", R"re(class="guest">([\s\S]*?)</i>)re"}},
      {F::Time, {R"re(<time>([\s\S]*?)</time>)re"}},
      {F::Text, {R"re(<div class="body">)re"}, /*WholeElement=*/true},
  };
  return rules;
}

std::vector<std::vector<std::string>> Read(const std::string& page) {
  const HtmlPosts read = ReadHtmlPosts(Rules(), engine::UnitsFromUtf8(page));
  EXPECT_TRUE(read.Ran) << read.Failure;
  std::vector<std::vector<std::string>> posts;
  for (const PostFields& post : read.Posts) posts.push_back({post.Id, post[F::Author], post[F::Time], post[F::Text]});
  return posts;
}

TEST(HtmlPosts, EachFieldIsFoundInsideItsOwnPost) {
  struct Case {
    const char* What;
    std::string Page;
    std::vector<std::vector<std::string>> Posts;
  };
  const Case cases[] = {
      {"fields in either order, a theme's extra attributes",
       R"re(<div id="p1" class="post"><b class="name">Ann</b><time>Mon</time><div class="body">Hi</div></div>)re"
       R"re(<div class="post x" id="p2"><div class="body">Yo</div><time>Tue</time><b class="name">Bob</b></div>)re",
       {{"1", "Ann", "Mon", "Hi"}, {"2", "Bob", "Tue", "Yo"}}},
      {"a field a post lacks stays empty, never the next post's",
       R"re(<div id="p1"><div class="body">A</div></div><div id="p2"><b class="name">Bob</b><time>Tue</time>)re"
       R"re(<div class="body">B</div></div>)re",
       {{"1", "", "", "A"}, {"2", "Bob", "Tue", "B"}}},
      {"the next pattern of a field where the first finds nothing",
       R"re(<div id="p7"><i class="guest">Gast</i><div class="body">x</div></div>)re", {{"7", "Gast", "", "x"}}},
      {"the text with the quotes and blocks inside it, line breaks kept, references decoded",
       "<div id=\"p3\"><div class=\"body\">Q:<div class=\"quote\"><div>inner</div></div>a &amp; b<br>\r\n"
       "c &#128512;</div><div class=\"sig\">signature</div></div>",
       {{"3", "", "", "Q:\ninner\na & b\nc \U0001F600"}}},
      {"what follows the post's element is not the post's",
       R"re(<div id="p4"><div class="body">own</div></div><b class="name">footer</b><time>never</time>)re",
       {{"4", "", "", "own"}}},
      {"a post in a comment is none, and a comment in a post hides nothing after it",
       R"re(<!-- <div id="p8"><b class="name">old</b></div> --><div id="p9"><!-- <b class="name">x</b> -->)re"
       R"re(<b class="name">Cy</b></div>)re",
       {{"9", "Cy", "", ""}}},
      {"as a browser saves it: tbody, line breaks, another letter case",
       "<DIV ID='p5'\r\n CLASS=post>\r\n<table><tbody><tr><td><B class=\"name\">Di</b></td></tr></tbody></table>\r\n"
       "<div class=\"body\">\r\nline one<br>\r\nline two\r\n</div>\r\n</DIV>",
       {{"5", "Di", "", "line one\nline two"}}},
      {"no post at all", "<html><body>nothing here</body></html>", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(Read(c.Page), c.Posts);
  }
}

TEST(HtmlPosts, AnEmptyAnchorOnlyMarksWhereThePostBegins) {
  // SMF 2.0 writes <a id="msg1"></a> before a post: the post then runs to the next one.
  HtmlPostRules rules;
  rules.Start = R"re(<a id="msg(\d+)"></a>)re";
  rules.Fields = {{F::Author, {R"re(<h4>([\s\S]*?)</h4>)re"}}};
  const HtmlPosts read = ReadHtmlPosts(rules, engine::UnitsFromUtf8(R"re(<a id="msg1"></a><h4>Ann</h4><a id="msg2"></a><h4>Bob</h4>)re"));
  ASSERT_EQ(read.Posts.size(), 2u);
  EXPECT_EQ(read.Posts[0][F::Author], "Ann");
  EXPECT_EQ(read.Posts[1][F::Author], "Bob");
}

TEST(HtmlPosts, APatternThatDoesNotRunIsSaidSo) {
  HtmlPostRules rules = Rules();
  rules.Fields[0].Patterns = {"(unclosed"};
  const HtmlPosts read = ReadHtmlPosts(rules, engine::UnitsFromUtf8(R"re(<div id="p1"></div>)re"));
  EXPECT_FALSE(read.Ran);
  EXPECT_FALSE(read.Failure.empty());
  const HtmlPostRules brokenStart{.Start = "[(", .Fields = {}};
  EXPECT_FALSE(ReadHtmlPosts(brokenStart, u"").Ran);
}

}  // namespace
}  // namespace velthorn::posts
