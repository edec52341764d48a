// velthorn-cli posts on the pages of the forum engines people read: the real pages of public
// forums by --layout auto and by their engine's layout, as stored and as browsers and
// optimisers change them; the JSON document of a page; what a page the default cannot read,
// or that an engine's layout finds nothing on, says; a JSON layout file of one's own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/cli_process.h"
#include "support/forum_pages.h"

namespace {

using ::testing::HasSubstr;
using Json = nlohmann::json;

Json Document(const CliResult& result) {
  Json document = Json::parse(result.Out, nullptr, /*allow_exceptions=*/false);
  EXPECT_FALSE(document.is_discarded()) << result.Out << result.Err;
  return document;
}

TEST(PostsForums, EveryRealPageGivesEveryPostByTheDefaultAndByItsEnginesLayout) {
  const std::vector<velthorn::testing::ForumPage> pages = velthorn::testing::RealForumPages();
  if (pages.empty()) GTEST_SKIP() << "no real forum pages on this machine";
  for (const velthorn::testing::ReadersView& view : velthorn::testing::WhatReadersSee()) {
    const velthorn::testing::ForumPage* page = velthorn::testing::FindForumPage(pages, view.Name);
    ASSERT_NE(page, nullptr) << view.Name;
    for (const velthorn::testing::PageVariant& variant : velthorn::testing::PageVariants(view, page->Bytes)) {
      for (const char* layout : {"auto", view.Layout}) {
        SCOPED_TRACE(std::string(view.Name) + ", " + variant.What + ", --layout " + layout);
        const CliResult result = RunCli({"posts", "--layout", layout, "--format", "json", "-"}, variant.Bytes);
        ASSERT_EQ(result.ExitStatus, 0) << result.Err;
        const Json document = Document(result);
        EXPECT_EQ(document["layout"], view.Layout);
        EXPECT_EQ(document["page"], Json({{"current", view.Current}, {"last", view.Last}}));
        std::vector<std::string> ids, authors;
        for (const Json& post : document["posts"]) {
          ids.push_back(post["id"]);
          authors.push_back(post["author"]);
        }
        EXPECT_EQ(ids, view.Ids);
        EXPECT_EQ(authors, view.Authors);
      }
    }
  }
}

TEST(PostsForums, TheJsonDocumentGivesTheLayoutItsColumnsThePageAndEveryPostsMembers) {
  const CliResult discuz = RunCli({"posts", "--format", "json", "../regex/pages/discuz_x34_page1_gbk.html"});
  ASSERT_EQ(discuz.ExitStatus, 0) << discuz.Err;
  const Json document = Document(discuz);
  // The members in the order they are written.
  const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(discuz.Out, nullptr, false);
  std::vector<std::string> members;
  for (auto member = ordered.begin(); member != ordered.end(); ++member) members.push_back(member.key());
  EXPECT_EQ(members, (std::vector<std::string>{"layout", "columns", "page", "posts"}));
  EXPECT_EQ(document["columns"], Json({"floor", "author", "text", "time"}));
  EXPECT_EQ(document["page"], Json({{"current", 1}, {"last", 12}}));
  ASSERT_EQ(document["posts"].size(), 10u);
  const Json& first = document["posts"][0];
  EXPECT_EQ(first["id"], "664007");
  EXPECT_EQ(first["floor"], "楼主");
  EXPECT_TRUE(first["datetime"].is_null());
  // The text keeps its line breaks as JSON writes them; tab-separated lines escape them.
  EXPECT_THAT(first["text"].get<std::string>(), HasSubstr("\n"));
  const CliResult tsv = RunCli({"posts", "--format", "tsv", "../regex/pages/discuz_x34_page1_gbk.html"});
  EXPECT_EQ(tsv.Out.find('\n'), tsv.Out.find("\n", tsv.Out.find("\\n")));

  // The window's layout: its own four headers, the page marker's last page, no page shown.
  const CliResult window = RunCli({"posts", "--format", "json", "../regex/pages/thread_page_gbk.html"});
  ASSERT_EQ(window.ExitStatus, 0) << window.Err;
  const Json windows = Document(window);
  EXPECT_EQ(windows["layout"], "velthorn");
  EXPECT_EQ(windows["columns"], Json({"经脉", "Kestal", "Vombri", "发 帖 时 间"}));
  EXPECT_TRUE(windows["page"]["current"].is_null());
  ASSERT_EQ(windows["posts"].size(), 3u);
  EXPECT_EQ(windows["posts"][0]["author"], "青云子");
  EXPECT_EQ(windows["posts"][2]["text"], "合欢派&lt;外门&gt;");  // the window's cells, as it shows them
}

TEST(PostsForums, APageTheDefaultPlacesButItsLayoutFindsNothingOnSaysWhichLayoutAndWhy) {
  const std::string page =
      "<html><head><meta name=\"generator\" content=\"Discuz! X3.4\" /></head><body><div id=\"messagetext\">"
      "<p>抱歉，本帖要求阅读权限高于 10 才能浏览，请先登录</p></div></body></html>";
  const CliResult result = RunCli({"posts", "-"}, page);
  EXPECT_EQ(result.ExitStatus, 1);
  EXPECT_EQ(result.Out, "");
  EXPECT_EQ(result.Err,
            "获取失败，请检查网址是否有误！数量：0\n"
            "velthorn-cli posts: --layout auto took the page for a Discuz! page (discuz)\n"
            "velthorn-cli posts: login required: the page says \"请先登录\"; give the cookies of a browser that is "
            "logged in with --cookies-file\n");
  // An engine's layout on another engine's page names the one that reads it.
  const CliResult other = RunCli({"posts", "--layout", "phpbb", "../regex/pages/discuz_x34_page1_gbk.html"});
  EXPECT_EQ(other.ExitStatus, 1);
  EXPECT_THAT(other.Err, HasSubstr("the page looks like a Discuz! page: try --layout discuz"));
  // A JSON interface's layout on a page that is no JSON says so.
  const CliResult notJson = RunCli({"posts", "--layout", "discourse", "../regex/pages/thread_page_gbk.html"});
  EXPECT_EQ(notJson.ExitStatus, 1);
  EXPECT_THAT(notJson.Err, HasSubstr("velthorn-cli posts: the page is not a JSON document"));
}

TEST(PostsForums, AJsonLayoutFileOfOnesOwnReadsADocumentByItsPointers) {
  const std::string layout = WriteTemporaryFile(
      "topic.ini",
      "; a topic's JSON\n[posts]\ntype = json\nposts = /post_stream/posts\nid = /id\nfloor = /post_number\n"
      "author = /name\ntime = /created_at\ntext = /cooked\n\n[pages]\nstream = /post_stream/stream\nper_page = 2\n"
      "address = ([?&]page=)\\d+\naddress_to = $1{page}\n");
  const std::string topic = WriteTemporaryFile(
      "topic.json",
      R"({"post_stream": {"posts": [{"id": 7, "post_number": 3, "name": "Anna", "created_at": "2024-05-01",)"
      R"( "cooked": "<p>Hi &amp; welcome</p><p>again</p>"}], "stream": [1, 4, 7, 9, 12]}})");
  const CliResult result = RunCli({"posts", "--layout", layout, "--format", "json", topic});
  ASSERT_EQ(result.ExitStatus, 0) << result.Err;
  const Json document = Document(result);
  EXPECT_EQ(document["layout"], layout);
  EXPECT_EQ(document["page"], Json({{"current", 2}, {"last", 3}}));
  EXPECT_EQ(document["posts"][0], Json({{"id", "7"},
                                        {"floor", "3"},
                                        {"author", "Anna"},
                                        {"text", "Hi & welcome\nagain"},
                                        {"time", "2024-05-01"},
                                        {"datetime", nullptr}}));
  EXPECT_EQ(RunCli({"posts", "--layout", layout, topic}).Out, "3\tAnna\tHi & welcome\\nagain\t2024-05-01\n");
}

TEST(PostsForums, FormatTakesTsvOrJson) {
  const CliResult bad = RunCli({"posts", "--format", "xml", "-"}, "");
  EXPECT_EQ(bad.ExitStatus, 2);
  EXPECT_THAT(bad.Err, HasSubstr("--format"));
}

}  // namespace
