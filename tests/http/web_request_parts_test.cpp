// The pieces of WebRequest that need no network: the request header block and the reading
// of response header lines.
#include <gtest/gtest.h>

#include "http/request_header_block.h"
#include "http/response_header_lines.h"

namespace velthorn {
namespace {

constexpr const char* kUserAgent = "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n";
constexpr const char* kAccept = "Accept: text/html, application/xhtml+xml, */*\r\n";
constexpr const char* kEncoding = "Accept-Encoding: gbk, GB2312\r\n";
constexpr const char* kLanguage = "Accept-Language: zh-cn\r\n";
constexpr const char* kContentType = "Content-Type: application/x-www-form-urlencoded\r\n";
constexpr const char* kCacheControl = "Cache-Control: no-cache\r\n";

TEST(RequestHeaderBlock, DefaultLinesFollowTheCallersUnlessItsTextHoldsTheirSearchText) {
  const Text all = std::string(kUserAgent) + kAccept + kEncoding + kLanguage + kContentType + kCacheControl;
  const Text cookies = "a=1; b=2";
  const Text empty;
  struct Case {
    Text Extra;
    const Text* Cookies;
    Text Expected;
  };
  const Case cases[] = {
      {"", nullptr, all},
      {"", &empty, all},
      {"", &cookies, all + "Cookie: a=1; b=2\r\n"},
      {"user-agent: mine", nullptr,
       "user-agent: mine\r\n" + std::string(kAccept) + kEncoding + kLanguage + kContentType + kCacheControl},
      // The Content-Type search is case-sensitive: a lower-case line keeps the default too.
      {"content-type: text/plain", nullptr, "content-type: text/plain\r\n" + all},
      // Found anywhere counts: X-Accept suppresses the default Accept line.
      {"X-Accept: none", nullptr,
       "X-Accept: none\r\n" + std::string(kUserAgent) + kEncoding + kLanguage + kContentType + kCacheControl},
      {"cookie: mine=1", &cookies, "cookie: mine=1\r\n" + all},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildRequestHeaderBlock(c.Extra, c.Cookies), c.Expected) << c.Extra;
  }
}

TEST(ResponseHeaderLines, StatusTextIsTheFirstLineAfterTheVersion) {
  EXPECT_EQ(StatusTextOf("HTTP/1.1 200 OK\r\nA: b\r\n\r\n"), "200 OK");
  EXPECT_EQ(StatusTextOf("HTTP/1.1 404 Not Found\r\n\r\n"), "404 Not Found");
  EXPECT_EQ(StatusTextOf("HTTP/1.1 200 OK"), "");
  EXPECT_EQ(StatusTextOf(""), "");
}

TEST(ResponseHeaderLines, CookieItemsComeOnlyFromSetCookieLines) {
  const Text spelled = WithSetCookieSpelledOut("HTTP/1.1 200 OK\r\nset-cookie: a=1; path=/\r\nSET-COOKIE: b=2\r\n");
  EXPECT_EQ(spelled, "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n");
  struct Case {
    Text Line;
    std::optional<Text> Item;
  };
  const Case cases[] = {
      {"Set-Cookie: a=1; path=/", Text("a=1")},
      {"Set-Cookie: b=2", Text("b=2")},
      {"Set-Cookie:c=3", Text("c=3")},
      {"Set-Cookie: \xA1\xA1spaced=1 ;x", Text("spaced=1")},  // full-width spaces trim too
      {"Cache-Control: no-cache=\"Set-Cookie\"", std::nullopt},
      {"X-Note: see Set-Cookie: a=1; b", std::nullopt},
      {"Set-Cookie-Extra: a=1", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CookieItemOf(c.Line), c.Item) << c.Line;
}

TEST(ResponseHeaderLines, LocationNeedsItsNameAndOneSpace) {
  EXPECT_EQ(LocationOf("Location: /next"), std::optional<Text>("/next"));
  EXPECT_EQ(LocationOf("LOCATION: /next"), std::optional<Text>("/next"));
  EXPECT_EQ(LocationOf("location: http://h/a b"), std::optional<Text>("http://h/a b"));
  EXPECT_EQ(LocationOf("Location: "), std::optional<Text>(""));
  EXPECT_EQ(LocationOf("Location:/next"), std::nullopt);
  EXPECT_EQ(LocationOf("Content-Location: /x"), std::nullopt);
}

}  // namespace
}  // namespace velthorn
