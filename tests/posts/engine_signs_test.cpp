// Which engine a page comes from: its generator meta tag first, else its engine's markers;
// a JSON document by the members of its interface.
#include "posts/engine_signs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/utf_conversion.h"
#include "text/utf8.h"

namespace velthorn::posts {
namespace {

TEST(EngineSigns, APageIsPlacedByItsGeneratorElseByItsEnginesMarkers) {
  struct Case {
    const char* Page;
    const char* Engine;
  };
  const Case cases[] = {
      {R"(<meta name="generator" content="Discuz! X3.4" />)", "discuz"},
      {R"(<META CONTENT='vBulletin 3.8.7' NAME='generator'>)", "vbulletin"},
      // The generator wins over another engine's markers (a theme that borrows a class).
      {R"(<meta name="generator" content="MyBB 1.8"><div class="postprofile">)", "mybb"},
      {R"(<body id="phpbb" class="nojs notouch section-viewtopic ltr ">)", "phpbb"},
      {R"(<html id="XF" lang="ru-RU" data-template="thread_view">)", "xenforo"},
      {R"(<td class="t_f" ID="postmessage_5">)", "discuz"},
      {R"(<script>var smf_scripturl = "index.php";</script>)", "smf"},
      {R"(<div class="post_body scaleimages" id="pid_1">)", "mybb"},
      {R"(<div id="post_message_1">)", "vbulletin"},
      // A generator no built-in layout reads says nothing of the page.
      {R"(<meta name="generator" content="WordPress 6.4"><p>a blog</p>)", ""},
      {"<html><body><p>no forum at all</p></body></html>", ""},
      {R"(  {"post_stream": {"posts": []}, "id": 5})", "discourse"},
      {R"({"posts": [{"pid": 1, "timestampISO": "2024-01-01T00:00:00Z"}], "pagination": {}})", "nodebb"},
      {"\xEF\xBB\xBF{\"Version\":\"4\",\"Variables\":{\"postlist\":[]}}", "discuz"},
      // A document is placed by what a document holds, a page by what a page holds.
      {R"({"html": "<table id=\"pid5\">"})", ""},
      {R"(<pre>{"post_stream": 1}</pre>)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Page);
    EXPECT_EQ(EngineOfPage(engine::UnitsFromUtf8(c.Page)), c.Engine);
  }
}

TEST(EngineSigns, TheMessageNamesEveryGeneratorAndMarker) {
  const std::string looked = EngineSignsLookedFor();
  for (const char* sign : {"Discuz!", "vBulletin", "phpBB", "id=\"postmessage_ (discuz)", "smf_scripturl (smf)",
                           "\"post_stream\" (discourse)"}) {
    EXPECT_THAT(looked, ::testing::HasSubstr(sign));
  }
}

}  // namespace
}  // namespace velthorn::posts
