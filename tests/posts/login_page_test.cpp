// A login page where the thread should be is told by where a redirect goes or by what the
// page says.
#include "posts/login_page.h"

#include <gtest/gtest.h>

#include "text/utf8.h"

namespace velthorn::posts {
namespace {

TEST(LoginRequiredReason, TellsLoginPagesFromOthers) {
  struct Case {
    const char* Location;
    const char* Page;  // UTF-8
    const char* Reason;
  };
  // An empty Location stands for an answer without a redirect, where the page's words alone
  // decide. The capital in "/Login" must not hide the login form, and a redirect to another thread
  // address is no sign of one.
  const Case cases[] = {
      {"/discuz/member.php?mod=logging&action=login&referer=x", "", "the forum sends the request to its login form"},
      {"https://forum.example/Login?next=/t/5", "", "login form (https://forum.example/Login?next=/t/5)"},
      {"", "<p>抱歉，本帖要求阅读权限高于 10 才能浏览，请先登录</p>", "the page says \"请先登录\""},
      {"", "<div>您需要先登录才能继续本操作</div>", "the page says \"需要先登录\""},
      {"/thread-5-2-1.html", "<html>moved</html>", ""},
      {"", "<html>404 Not Found</html>", ""},
  };
  for (const Case& c : cases) {
    const std::string reason = LoginRequiredReason(c.Location, TextFromUtf8(c.Page));
    // The empty reason needs its own branch: a search for "" succeeds in every string, so the
    // checks below would not notice a login wrongly reported.
    if (*c.Reason == '\0') {
      EXPECT_EQ(reason, "") << c.Location << c.Page;
    } else {
      // rfind from position 0 can match only at the very start, which makes this a test for the
      // prefix.
      EXPECT_EQ(reason.rfind("login required: ", 0), 0u) << reason;
      EXPECT_NE(reason.find(c.Reason), std::string::npos) << reason;
      EXPECT_NE(reason.find("--cookies-file"), std::string::npos) << reason;
    }
  }
}

// Engine only labels a failing row; the function is not told which forum it reads and has to know
// the page by its words.
TEST(LoginRequiredReason, EachEngineIsToldByItsOwnWords) {
  struct Case {
    const char* Engine;
    const char* Page;
    const char* Words;
  };
  // Words is the part of the sentence that the reason quotes, often shorter than what the page
  // says. The raw strings keep the JSON escapes as written, so in the last row the function meets
  // a backslash, "u60a8" and so on, and must decode them to find "需要先登录".
  const Case cases[] = {
      {"phpbb", "<p>The board requires you to be registered and logged in to view this forum.</p>",
       "registered and logged in to view"},
      {"vbulletin", "You are not logged in or you do not have permission to access this page.",
       "You are not logged in or you do not have permission"},
      {"xenforo", "<div class=\"blockMessage\">You must be logged-in to do that.</div>", "You must be logged-in to do that"},
      {"mybb", "You are either not logged in or do not have permission to view this page.",
       "You are either not logged in or do not have permission"},
      {"smf", "Only registered members are allowed to access this section.",
       "Only registered members are allowed to access this section"},
      {"discourse", R"({"errors":["You need to be logged in to do that."],"error_type":"not_logged_in"})",
       "You need to be logged in to do that"},
      {"nodebb", R"({"status":{"code":"not-authorised","message":"A valid login session was not found."}})",
       "A valid login session was not found"},
      // A JSON answer's escapes are undone before its words are read (PHP writes \uXXXX).
      {"discuz", R"({"Message":{"messageval":"to_login//1","messagestr":"\u60a8\u9700\u8981\u5148\u767b\u5f55"}})",
       "需要先登录"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Engine);
    // Compared whole, unlike the test above, so a change to the advice about cookies has to be
    // made here as well.
    EXPECT_EQ(LoginRequiredReason("", TextFromUtf8(c.Page)),
              std::string("login required: the page says \"") + c.Words +
                  "\"; give the cookies of a browser that is logged in with --cookies-file");
  }
}

}  // namespace
}  // namespace velthorn::posts
