// Login forms are told by their addresses (member.php?mod=logging&action=login, /login,
// ucp.php?mode=login, ...) and login pages by the words forums use for them.
#include "watch/login_page.h"

#include "text/text_operations.h"
#include "text/utf8.h"

namespace velthorn::watch {

namespace {

constexpr const char* kAdvice = "; give the cookies of a browser that is logged in with --cookies-file";

}  // namespace

std::string LoginRequiredReason(const Text& location, const Text& page) {
  for (const char* word : {"login", "logging", "signin", "sign_in", "sign-in", "logon"}) {
    if (!location.empty() && TextFind(location, word, 1, /*CaseInsensitive=*/true) != -1) {
      return "login required: the forum sends the request to its login form (" + TextToUtf8(location) + ")" + kAdvice;
    }
  }
  for (const char* words : {"请先登录", "需要先登录", "尚未登录", "还未登录"}) {
    const Text said = TextFromUtf8(words);
    if (TextFind(page, said) != -1) return std::string("login required: the page says \"") + words + "\"" + kAdvice;
  }
  return {};
}

}  // namespace velthorn::watch
