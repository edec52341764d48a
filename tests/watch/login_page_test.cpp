// A login page where the thread should be is told by where a redirect goes or by what the
// page says.
#include "watch/login_page.h"

#include <gtest/gtest.h>

#include "text/utf8.h"

namespace velthorn::watch {
namespace {

TEST(LoginRequiredReason, TellsLoginPagesFromOthers) {
  struct Case {
    const char* Location;
    const char* Page;  // UTF-8
    const char* Reason;
  };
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
    if (*c.Reason == '\0') {
      EXPECT_EQ(reason, "") << c.Location << c.Page;
    } else {
      EXPECT_EQ(reason.rfind("login required: ", 0), 0u) << reason;
      EXPECT_NE(reason.find(c.Reason), std::string::npos) << reason;
      EXPECT_NE(reason.find("--cookies-file"), std::string::npos) << reason;
    }
  }
}

}  // namespace
}  // namespace velthorn::watch
