// The built-in layouts of the forum engines. Each finds a post by what the engine's stock
// templates always write around it, and each field inside that post by what they write
// around the field; the pagers are read from the same page, and the addresses of the other
// pages made by the engine's own address forms.
#include "posts/engine_layouts.h"

#include "posts/markup_patterns.h"
#include "text/utf8.h"

namespace velthorn::posts {

namespace {

using F = PostField;

// A layout that reads the engine's HTML: its fields and pager come next.
Layout EngineLayout(std::string name) {
  Layout layout;
  layout.Name = std::move(name);
  layout.Html.emplace();
  layout.Pager.emplace();
  return layout;
}

// A layout that reads the engine's JSON interface, whose documents tell their pages.
Layout JsonLayout(std::string name, JsonPostRules rules) {
  Layout layout;
  layout.Name = std::move(name);
  layout.Json = std::move(rules);
  return layout;
}

// The text of a post of the JSON interfaces is HTML; their other fields are plain values.
constexpr std::array<bool, kPostFieldCount> kTextIsHtml = {false, false, false, false, true};

// Discourse's topic (/t/ID.json, ?page=N): the posts of a page in /post_stream/posts, every
// post's id of the thread in /post_stream/stream, chunk_size of them to a page (20 by
// default); a post's "cooked" text is HTML. Its one time is machine-readable.
JsonPostRules DiscourseJson() {
  return {.Posts = "/post_stream/posts",
          .Id = "/id",
          // floor, author, time, datetime, text
          .Fields = {"/post_number", "/username", "/created_at", "/created_at", "/cooked"},
          .Markup = kTextIsHtml,
          .PostCount = "/posts_count",
          .PerPage = "/chunk_size",
          .DefaultPerPage = 20,
          .Stream = "/post_stream/stream"};
}

// NodeBB's read API (/api/topic/ID/SLUG?page=N): /posts, each with its pid, its user and
// its HTML "content"; /pagination says the page and the pages.
JsonPostRules NodebbJson() {
  return {.Posts = "/posts",
          .Id = "/pid",
          .Fields = {"", "/user/username", "/timestampISO", "/timestampISO", "/content"},
          .Markup = kTextIsHtml,
          .CurrentPage = "/pagination/currentPage",
          .LastPage = "/pagination/pageCount"};
}

// The Discuz! mobile pages (api/mobile/index.php?module=viewthread&tid=ID&page=N): every value
// a string; /Variables/postlist, each post's floor its "number", its time as the board shows
// it ("dateline") and as seconds ("dbdateline"); the replies and the posts per page
// ("ppp") give the pages.
JsonPostRules DiscuzMobileJson() {
  return {.Posts = "/Variables/postlist",
          .Id = "/pid",
          .Fields = {"/number", "/author", "/dateline", "/dbdateline", "/message"},
          .Markup = kTextIsHtml,
          .ReplyCount = "/Variables/thread/replies",
          .PerPage = "/Variables/ppp"};
}

// phpBB 3 (prosilver and the styles made from it): <div id="p123" class="post ...">; the
// author's link of class "username" (or "username-coloured", a <span> for a guest); the
// time as <time datetime> (3.3) or after the "»" of <p class="author"> (3.0 to 3.2); the
// text <div class="content">. Pages are counted by post offset (start=30).
Layout Phpbb() {
  Layout layout = EngineLayout("phpbb");
  layout.Html->Start = TagWithBoth("div", R"(id=["']p(\d+)["'])", ClassHas("post"));
  layout.Html->Fields = {
      {F::Floor, {ClassHas("posti") + R"([^>]*>\s*<a\b[^>]*>([\s\S]*?)</a>)"}},
      {F::Author,
       {"<a\\b[^>]*?\\s(?:" + ClassHas("username") + "|" + ClassHas("username-coloured") + ")[^>]*>([\\s\\S]*?)</a>",
        "<span\\b[^>]*?\\s" + ClassHas("username") + "[^>]*>([\\s\\S]*?)</span>",
        ClassHas("author") + R"([\s\S]*?<strong>([\s\S]*?)</strong>)"}},
      {F::Time,
       {R"(<time\b[^>]*>([\s\S]*?)</time>)",
        ClassHas("author") + R"([^>]*>[\s\S]*?(?:&raquo;|»|&#187;)(?:\s*</span>)?([^<]*))"}},
      {F::DateTime, {R"(<time\b[^>]*?\sdatetime=["']([^"']+))"}},
      {F::Text, {TagWith("div", ClassHas("content"))}, /*WholeElement=*/true},
  };
  layout.Pager->Current = {"<li\\b[^>]*?\\s" + ClassHas("active") + R"([^>]*>\s*<span>\s*(\d+)\s*</span>)",
                         R"(<span>\s*<strong>(\d+)</strong>\s*<span\b[^>]*page-sep)"};
  layout.Pager->Numbers = {R"([?&;]start=\d+[^"'>]*["'][^>]*>\s*(\d+)\s*</a>)"};
  layout.Pager->PerPage = {R"(data-per-page=["'](\d+))", R"([?&;]start=(\d+)[^"'>]*["'][^>]*>\s*(\d+)\s*</a>)"};
  layout.AddressForms = {
      {R"re(([?&]start=)\d+)re", "$1{start}"},
      {R"re((viewtopic\.php\?[^#]*))re", "$1&start={start}"},
  };
  layout.LoginWords = {"registered and logged in to view", "You need to login"};
  return layout;
}

// vBulletin 3 (<table id="post123">) and 4 (<li id="post_123">): the author of class
// "bigusername" or "username"; the floor "#<a id="postcount123">1</a>"; the time after the
// status icon's <a name="post123"> (3) or in <span class="date"> (4); the text
// <div id="post_message_123">.
Layout Vbulletin() {
  Layout layout = EngineLayout("vbulletin");
  layout.Html->Start = TagWith("table|div", R"(id=["']post(\d+)["'])") + "|" + TagWith("li", R"(id=["']post_(\d+)["'])");
  layout.Html->Fields = {
      {F::Floor,
       {R"((#\s*<a\b[^>]*?\sid=["']postcount\d+["'][\s\S]*?</a>))", ClassHas("postcounter") + R"([^>]*>([\s\S]*?)</a>)"}},
      {F::Author,
       {"<a\\b[^>]*?\\s" + ClassHas("bigusername|username") + "[^>]*>([\\s\\S]*?)</a>",
        "<(?:span|div)\\b[^>]*?\\s" + ClassHas("bigusername|username") + "[^>]*>([\\s\\S]*?)</(?:span|div)>"}},
      {F::Time,
       {"<span\\b[^>]*?\\s" + ClassHas("date") + R"([^>]*>([^<]*(?:<span\b[^>]*>[^<]*</span>)?[^<]*)</span>)",
        R"(<a\s+name=["']post\d+["'][^>]*>[\s\S]*?</a>([\s\S]*?)</div>)"}},
      {F::Text, {TagWith("div", R"(id=["']post_message_\d+["'])")}, /*WholeElement=*/true},
  };
  layout.Pager->Areas = {"<div\\b[^>]*?\\s" + ClassHas("pagenav|pagination_top|pagination") + R"([\s\S]*?</(?:table|form)>)"};
  layout.Pager->Current = {R"(<strong>(\d+)</strong>)", ClassHas("selected") + R"([^>]*>\s*<a\b[^>]*>(\d+)</a>)"};
  layout.Pager->Numbers = {R"([?&;]page=(\d+)|/page(\d+))"};
  layout.AddressForms = {
      {R"re(([?&]page=)\d+)re", "$1{page}"},
      {R"re((showthread\.php\?\d+[^/?#&]*)(/page\d+)?)re", "$1/page{page}"},
      {R"re((showthread\.php\?[^#]*))re", "$1&page={page}"},
  };
  layout.LoginWords = {"You are not logged in or you do not have permission"};
  return layout;
}

// XenForo 2 (<article id="js-post-123" data-author="NAME">) and 1 (<li id="post-123"
// data-author="NAME">): the time <time datetime data-time title> (2) or the DateTime
// element (1); the floor "#12"; the text <div class="bbWrapper"> (2) or
// <blockquote class="messageText"> (1).
Layout Xenforo() {
  Layout layout = EngineLayout("xenforo");
  layout.Html->Start = TagWith("article|li|div", R"((?:id=["'](?:js-)?post-(\d+)["']|data-content=["']post-(\d+)["']))");
  layout.Html->Fields = {
      {F::Floor, {R"(<a\b[^>]*>\s*(#\s*[\d,.]+)\s*</a>)"}},
      {F::Author, {R"(\sdata-author=["']([^"']*)["'])", "<a\\b[^>]*?\\s" + ClassHas("username") + "[^>]*>([\\s\\S]*?)</a>"}},
      {F::Time,
       {R"(<time\b[^>]*>([\s\S]*?)</time>)", "<(?:abbr|span)\\b[^>]*?\\s" + ClassHas("DateTime") + R"([^>]*>([\s\S]*?)</(?:abbr|span)>)"}},
      {F::DateTime,
       {R"(<time\b[^>]*?\sdatetime=["']([^"']+))", ClassHas("DateTime") + R"([^>]*?\stitle=["']([^"']+))"}},
      {F::Text, {TagWith("div", ClassHas("bbWrapper")), TagWith("blockquote", ClassHas("messageText"))}, /*WholeElement=*/true},
  };
  layout.Pager->Current = {ClassHas("pageNav-page--current") + R"([^>]*>\s*<a\b[^>]*>(\d+)</a>)",
                         ClassHas("currentPage") + R"([^>]*>(\d+)</a>)", ClassHas("PageNav") + R"([^>]*?\sdata-page=["'](\d+))"};
  layout.Pager->Numbers = {ClassHas("pageNav-page") + R"([^>]*>\s*<a\b[^>]*>(\d+)</a>)",
                         "<input\\b[^>]*?\\s" + ClassHas("js-pageJumpPage") + R"([^>]*?\smax=["'](\d+))",
                         "<input\\b[^>]*?\\smax=[\"'](\\d+)[\"'][^>]*?\\s" + ClassHas("js-pageJumpPage"),
                         ClassHas("PageNav") + R"([^>]*?\sdata-last=["'](\d+))"};
  layout.AddressForms = {{R"re((threads/[^/?#]+)(/page-\d+)?/?)re", "$1/page-{page}"}};
  layout.LoginWords = {"You must be logged-in to do that", "You must be logged in"};
  return layout;
}

// MyBB 1.8 (<div class="post" id="post_123">) and 1.6 (<table id="post_123">): the author
// as the first <strong> of "author_information" (1.8) or "post_author" (1.6); the time in
// <span class="post_date">, a relative one with its date as title; the floor "#5"; the
// text <div class="post_body" id="pid_123">.
Layout Mybb() {
  Layout layout = EngineLayout("mybb");
  layout.Html->Start =
      TagWithBoth("div", R"(id=["']post_(\d+)["'])", ClassHas("post")) + "|" + TagWith("table", R"(id=["']post_(\d+)["'])");
  layout.Html->Fields = {
      {F::Floor, {R"(#pid\d+["'][^>]*>\s*(#\d+)\s*</a>)"}},
      {F::Author,
       {ClassHas("author_information") + R"([\s\S]*?<strong>([\s\S]*?)</strong>)",
        ClassHas("post_author") + R"([\s\S]*?<strong>([\s\S]*?)</strong>)",
        ClassHas("largetext") + R"([^>]*>([\s\S]*?)</span>)"}},
      {F::Time,
       {ClassHas("post_date") + R"([^>]*>((?:[^<]|<span\b[^>]*?\stitle=[^>]*>[^<]*</span>)*))"}},
      {F::DateTime, {ClassHas("post_date") + R"([^>]*>[^<]*<span\b[^>]*?\stitle=["']([^"']+))"}},
      {F::Text, {TagWith("div", R"(id=["']pid_\d+["'])")}, /*WholeElement=*/true},
  };
  layout.Pager->Current = {ClassHas("pagination_current") + R"([^>]*>\s*(\d+)\s*<)"};
  layout.Pager->Numbers = {ClassHas("pagination_(?:page|first|last)") + R"([^>]*>\s*(\d+)\s*<)",
                         ClassHas("pages") + R"([^>]*>[^<(]*\((\d+)\))"};
  layout.AddressForms = {
      {R"re(([?&]page=)\d+)re", "$1{page}"},
      {R"re((thread-\d+)(-page-\d+)?(\.html))re", "$1-page-{page}$3"},
      {R"re((showthread\.php\?[^#]*))re", "$1&page={page}"},
      {R"re((/Thread-[^?#]*))re", "$1?page={page}"},
  };
  layout.LoginWords = {"You are either not logged in or do not have permission"};
  return layout;
}

// SMF 2.0 (<a id="msg123"></a> before each post) and 2.1 (<div class="windowbg"
// id="msg123">): the author in <div class="poster"><h4>; the time after the « of the
// keyinfo (2.0) or in the postinfo's link (2.1); the floor "Reply #3"; the text
// <div class="inner" id="msg_123">. Pages are counted by post offset (topic=ID.30).
Layout Smf() {
  Layout layout = EngineLayout("smf");
  layout.Html->Start = TagWith("a|div", R"(id=["']msg(\d+)["'])");
  layout.Html->Fields = {
      {F::Floor,
       {ClassHas("smalltext") + R"([^>]*>\s*(?:&#171;|«)\s*<strong>([^<#]*#\d+))",
        ClassHas("postinfo") + R"([\s\S]*?\stitle=["']([^"'#]*#\d+))"}},
      {F::Author, {ClassHas("poster") + R"([^>]*>\s*<h4>([\s\S]*?)</h4>)"}},
      {F::Time,
       {ClassHas("smalltext") + R"([^>]*>\s*(?:&#171;|«)\s*(?:<strong>[^<]*</strong>)?([\s\S]*?)(?:&#187;|»)\s*</div>)",
        ClassHas("postinfo") + R"([\s\S]*?<a\b[^>]*?\s)" + ClassHas("smalltext") + R"([^>]*>([\s\S]*?)(?:&#187;|»)?\s*</a>)"}},
      {F::Text, {TagWith("div", R"(id=["']msg_\d+["'])")}, /*WholeElement=*/true},
  };
  layout.Pager->Current = {R"(\[<strong>(\d+)</strong>\])", ClassHas("current_page") + R"([^>]*>\s*(\d+)\s*<)"};
  layout.Pager->Numbers = {ClassHas("navPages") + R"([^>]*>\s*(\d+)\s*</a>)"};
  layout.Pager->PerPage = {R"(<a\b[^>]*?\shref=["'][^"']*topic[=,]\d+\.(\d+)[^"']*["'][^>]*>\s*(\d+)\s*</a>)"};
  layout.AddressForms = {
      {R"re((topic[=,]\d+\.)\d+)re", "$1{start}"},
      {R"re((topic[=,]\d+))re", "$1.{start}"},
  };
  layout.LoginWords = {"Only registered members are allowed to access this section"};
  return layout;
}

// Discuz! X3: <table id="pid123"> opens the post; the first <div class="pi"> holds the
// author (a link of class "xw1", or "匿名" alone); the floor is the link id="postnum123";
// the time stands in <em id="authorposton123">发表于 …</em>, inside <span title="TIME">
// where the page shows a relative time; the text is <td class="t_f" id="postmessage_123">,
// or <div class="locked"> for a blocked post.
Layout Discuz() {
  Layout layout = EngineLayout("discuz");
  layout.Html->Start = TagWith("table", R"(id=["']pid(\d+)["'])");
  layout.Html->Fields = {
      {F::Floor, {R"(\sid=["']postnum\d+["'][^>]*>([\s\S]*?)</a>)"}},
      {F::Author, {"<div\\b[^>]*?\\s" + ClassHas("pi") + R"([^>]*>([\s\S]*?)</div>)"}},
      {F::Text, {TagWith("td", R"(id=["']postmessage_\d+["'])"), TagWith("div", ClassHas("locked"))}, /*WholeElement=*/true},
      {F::Time,
       {R"(\sid=["']authorposton\d+["'][^>]*>[^<]*<span\b[^>]*?\stitle=["']([^"']*)["'])",
        R"(\sid=["']authorposton\d+["'][^>]*>(?:\s*发表于\s*)?([\s\S]*?)</em>)"}},
  };
  layout.Pager->Areas = {"<div\\b[^>]*?\\s" + ClassHas("pg") + R"([^>]*>[\s\S]*?</div>)"};
  layout.Pager->Current = {R"(<strong>\s*(\d+)\s*</strong>)"};
  layout.Pager->Numbers = {ClassHas("last") + R"([^>]*>\D*?(\d+)|[?&;]page=(\d+)|thread-\d+-(\d+)-\d+\.html|共 (\d+) 页)"};
  layout.Json = DiscuzMobileJson();
  layout.AddressForms = {
      {R"re((thread-\d+-)\d+(-\d+\.html))re", "$1{page}$2"},
      {R"re(([?&]page=)\d+)re", "$1{page}"},
      {R"re(([?&]tid=\d+))re", "$1&page={page}"},
  };
  // A thread shown newest first offers to show it oldest first ("正序浏览", ordertype=2); an
  // explicit ordertype=2 asks for that whatever the thread's own order.
  layout.Order = PostOrder{R"re([?&;]ordertype=2["'][^>]*>\s*正序浏览|"ordertype"\s*:\s*"1")re",
                           {{R"re(([?&])ordertype=\d+)re", "$1ordertype=2"},
                            {R"re(^(.*/)?thread-(\d+)-(\d+)-\d+\.html)re", "$1forum.php?mod=viewthread&tid=$2&ordertype=2&page=$3"},
                            {R"re(((?:forum|api/mobile/index)\.php\?[^#]*))re", "$1&ordertype=2"}}};
  layout.LoginWords = {"请先登录", "需要先登录", "尚未登录", "还未登录"};
  return layout;
}

// Discourse's topic JSON (/t/SLUG/ID.json, ?page=N): its pages by their number; a guest on a
// forum for members gets its "not_logged_in" error.
Layout Discourse() {
  Layout layout = JsonLayout("discourse", DiscourseJson());
  layout.AddressForms = {
      {R"re(([?&]page=)\d+)re", "$1{page}"},
      {R"re((/t/[^?#]*\.json)\?)re", "$1?page={page}&"},
      {R"re((/t/[^?#]*\.json))re", "$1?page={page}"},
  };
  layout.LoginWords = {"You need to be logged in to do that", "not_logged_in"};
  return layout;
}

// NodeBB's read API (/api/topic/ID/SLUG, ?page=N).
Layout Nodebb() {
  Layout layout = JsonLayout("nodebb", NodebbJson());
  layout.AddressForms = {
      {R"re(([?&]page=)\d+)re", "$1{page}"},
      {R"re((/api/topic/[^?#]*)\?)re", "$1?page={page}&"},
      {R"re((/api/topic/[^?#]*))re", "$1?page={page}"},
  };
  layout.LoginWords = {"A valid login session was not found", "not-authorised"};
  return layout;
}

}  // namespace

const std::vector<Layout>& EngineLayouts() {
  static const std::vector<Layout> layouts = {Discuz(), Phpbb(),     Vbulletin(), Xenforo(),
                                              Mybb(),   Smf(),       Discourse(), Nodebb()};
  return layouts;
}

}  // namespace velthorn::posts
