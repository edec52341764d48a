// Login forms are told by their addresses (member.php?mod=logging&action=login, /login,
// ucp.php?mode=login, ...) and login pages by the words forums use for them: those of every
// Chinese board, and each built-in engine's own. A JSON answer is read as its text says it,
// its escapes undone.
#include "posts/login_page.h"

#include <nlohmann/json.hpp>

#include "posts/engine_layouts.h"
#include "text/text_operations.h"
#include "text/utf8.h"

namespace velthorn::posts {

namespace {

constexpr const char* kAdvice = "; give the cookies of a browser that is logged in with --cookies-file";

std::string Said(const std::string& words) { return "login required: the page says \"" + words + "\"" + kAdvice; }

// The page as a reader of its words sees it: a JSON document with its strings unescaped.
Text Readable(const Text& page) {
  const std::size_t first = page.find_first_not_of(" \t\r\n");
  if (first == Text::npos || (page[first] != '{' && page[first] != '[')) return page;
  const nlohmann::json document = nlohmann::json::parse(page, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return page;
  return TextFromUtf8(document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace

std::string LoginRequiredReason(const Text& location, const Text& page) {
  for (const char* word : {"login", "logging", "signin", "sign_in", "sign-in", "logon"}) {
    if (!location.empty() && TextFind(location, word, 1, /*CaseInsensitive=*/true) != -1) {
      return "login required: the forum sends the request to its login form (" + TextToUtf8(location) + ")" + kAdvice;
    }
  }
  if (page.empty()) return {};
  const Text readable = Readable(page);
  for (const char* words : {"请先登录", "需要先登录", "尚未登录", "还未登录"}) {
    if (TextFind(readable, TextFromUtf8(words)) != -1) return Said(words);
  }
  for (const Layout& layout : EngineLayouts()) {
    for (const std::string& words : layout.LoginWords) {
      if (TextFind(readable, TextFromUtf8(words), 1, /*CaseInsensitive=*/true) != -1) return Said(words);
    }
  }
  return {};
}

}  // namespace velthorn::posts
