// The pieces of WebRequest that need no network: the request header block, the reading of
// response header lines and the rules of the redirects it follows.
#include <gtest/gtest.h>

#include "http/redirect_rules.h"
#include "http/request_header_block.h"
#include "http/response_header_lines.h"
#include "http/web_request.h"

namespace velthorn {
namespace {

constexpr const char* kUserAgent = "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n";
constexpr const char* kAccept = "Accept: text/html, application/xhtml+xml, */*\r\n";
constexpr const char* kEncoding = "Accept-Encoding: gbk, GB2312\r\n";
constexpr const char* kLanguage = "Accept-Language: zh-cn\r\n";
constexpr const char* kContentType = "Content-Type: application/x-www-form-urlencoded\r\n";
constexpr const char* kCacheControl = "Cache-Control: no-cache\r\n";

TEST(RequestFailed, OnlyWebRequestsOwnFailuresCountWhateverTheServersStatus) {
  struct Case {
    const char* Status;
    bool Failed;
  };
  const Case cases[] = {
      {"200 OK", false}, {"304 Not Modified", false}, {"404 Not Found", false}, {"500 Internal Server Error", false},
      {"699 Odd", false}, {"700 \xC3\xBB\xD3\xD0", true}, {"701 \xBD\xE2\xCE\xF6URL", true},
      {"713 \xB6\xC1\xC8\xA1", true}, {"", true}, {"OK", true},
  };
  for (const Case& c : cases) EXPECT_EQ(RequestFailed(c.Status), c.Failed) << c.Status;
}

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

TEST(ResponseHeaderLines, DeclaredBodyLengthIsTheContentLengthOfABodyThatHasOne) {
  struct Case {
    Text Headers;
    std::optional<std::uint64_t> Length;
  };
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n", 1000},
      {"HTTP/1.1 404 Not Found\r\ncontent-length:  12 \r\n\r\n", 12},
      {"HTTP/1.1 200 OK\r\n\r\n", std::nullopt},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n", std::nullopt},
      {"HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", std::nullopt},
      {"HTTP/1.1 304 Not Modified\r\nContent-Length: 5\r\n\r\n", std::nullopt},
      {"HTTP/1.1 200 OK\r\nContent-Length: 5, 5\r\n\r\n", std::nullopt},
      {"HTTP/1.1 200 OK\r\nX-Content-Length: 5\r\n\r\n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DeclaredBodyLength(c.Headers), c.Length) << c.Headers;
}

TEST(RedirectRules, ReferencesResolveAgainstTheAddressAsBrowsersDo) {
  const Text base = "http://a.example/b/c/d;p?q";
  struct Case {
    Text Reference;
    Text Target;
  };
  const Case cases[] = {
      {"g", "http://a.example/b/c/g"},
      {"./g", "http://a.example/b/c/g"},
      {"g/", "http://a.example/b/c/g/"},
      {"/g", "http://a.example/g"},
      {"//other.example/x", "http://other.example/x"},
      {"?y", "http://a.example/b/c/d;p?y"},
      {"g?y#s", "http://a.example/b/c/g?y#s"},
      {"", "http://a.example/b/c/d;p?q"},
      {"..", "http://a.example/b/"},
      {"../../g", "http://a.example/g"},
      {"../../../../g", "http://a.example/g"},
      {"/./g/../h", "http://a.example/h"},
      {"https://secure.example/p/../q", "https://secure.example/q"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveReference(base, c.Reference), c.Target) << c.Reference;
  EXPECT_EQ(ResolveReference("http://h:8080", "x"), "http://h:8080/x");
}

TEST(RedirectRules, WhichResponsesAreFollowedAndHow) {
  const Text from = "http://h.example/start";
  struct Case {
    Text Headers;
    std::string Verb;
    std::optional<Text> Url;
    std::string NextVerb;
    bool KeepsBody;
  };
  const Case cases[] = {
      {"HTTP/1.1 302 Found\r\nLocation: /next\r\n\r\n", "GET", Text("http://h.example/next"), "GET", true},
      {"HTTP/1.1 302 Found\r\nlocation:/next\r\n\r\n", "GET", Text("http://h.example/next"), "GET", true},
      {"HTTP/1.1 301 Moved\r\nLocation: /next\r\n\r\n", "POST", Text("http://h.example/next"), "GET", false},
      {"HTTP/1.1 302 Found\r\nLocation: /next\r\n\r\n", "PUT", Text("http://h.example/next"), "PUT", true},
      {"HTTP/1.1 303 See Other\r\nLocation: /next\r\n\r\n", "PUT", Text("http://h.example/next"), "GET", false},
      {"HTTP/1.1 303 See Other\r\nLocation: /next\r\n\r\n", "HEAD", Text("http://h.example/next"), "HEAD", true},
      {"HTTP/1.1 307 Temporary\r\nLocation: /next\r\n\r\n", "POST", Text("http://h.example/next"), "POST", true},
      {"HTTP/1.1 308 Permanent\r\nLocation: https://s.example/\r\n\r\n", "POST", Text("https://s.example/"), "POST",
       true},
      {"HTTP/1.1 200 OK\r\nLocation: /next\r\n\r\n", "GET", std::nullopt, "", false},
      {"HTTP/1.1 304 Not Modified\r\nLocation: /next\r\n\r\n", "GET", std::nullopt, "", false},
      {"HTTP/1.1 302 Found\r\n\r\n", "GET", std::nullopt, "", false},
      {"HTTP/1.1 302 Found\r\nLocation: ftp://h.example/f\r\n\r\n", "GET", std::nullopt, "", false},
  };
  for (const Case& c : cases) {
    const std::optional<RedirectHop> hop = NextRedirectHop(c.Headers, from, c.Verb);
    ASSERT_EQ(hop.has_value(), c.Url.has_value()) << c.Headers;
    if (!hop) continue;
    EXPECT_EQ(hop->Url, *c.Url) << c.Headers;
    EXPECT_EQ(hop->Verb, c.NextVerb) << c.Headers;
    EXPECT_EQ(hop->KeepsBody, c.KeepsBody) << c.Headers;
  }
  // Never from https down to http.
  EXPECT_FALSE(NextRedirectHop("HTTP/1.1 302 Found\r\nLocation: http://h/\r\n\r\n", "https://h/", "GET"));
  EXPECT_TRUE(NextRedirectHop("HTTP/1.1 302 Found\r\nLocation: https://h/\r\n\r\n", "http://h/", "GET"));
}

TEST(RedirectRules, OneHostIsOneSchemeHostAndPort) {
  EXPECT_EQ(OriginOf("http://Forum.Example/a"), "http://forum.example:80");
  EXPECT_EQ(OriginOf("http://forum.example:80/b?c"), "http://forum.example:80");
  EXPECT_EQ(OriginOf("https://user:pw@forum.example/"), "https://forum.example:443");
  EXPECT_EQ(OriginOf("http://[::1]:8080/x"), "http://[::1]:8080");
  EXPECT_NE(OriginOf("http://forum.example/"), OriginOf("http://forum.example:8080/"));
  EXPECT_NE(OriginOf("http://forum.example/"), OriginOf("https://forum.example/"));
  EXPECT_EQ(WithoutHostBoundLines("X-A: 1\r\nCookie: k=v\r\nauthorization: Basic x\r\nCookie2: y\r\nUser-Agent: u\r\n"),
            "X-A: 1\r\nCookie2: y\r\nUser-Agent: u\r\n");
  EXPECT_EQ(WithoutHostBoundLines("Cookie: k=v"), "");
}

}  // namespace
}  // namespace velthorn
