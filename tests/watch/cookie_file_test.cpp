// Cookie files as browsers export them: what is read, what is refused (naming the line), and
// which cookies go to which address.
#include "watch/cookie_file.h"

#include <gtest/gtest.h>

namespace velthorn::watch {
namespace {

constexpr long long kNow = 1'700'000'000;

// One line of cookies.txt from its seven fields.
std::string Line(const std::string& domain, const std::string& subdomains, const std::string& path,
                 const std::string& secure, const std::string& expires, const std::string& name,
                 const std::string& value) {
  return domain + "\t" + subdomains + "\t" + path + "\t" + secure + "\t" + expires + "\t" + name + "\t" + value + "\n";
}

CookieFile Parsed(const std::string& bytes) {
  std::string problem;
  std::optional<CookieFile> file = ParseCookieFile(bytes, problem);
  EXPECT_TRUE(file.has_value()) << problem;
  return file.value_or(CookieFile{});
}

TEST(CookieFile, ReadsTheNetscapeFormatWithItsCommentsAndHttpOnlyMarks) {
  const CookieFile file = Parsed(
      "# Netscape HTTP Cookie File\r\n"
      "# https://curl.se/docs/http-cookies.html\r\n"
      "\r\n" +
      Line(".Forum.Example", "TRUE", "/", "FALSE", "0", "sid", "a b=c") +
      Line("#HttpOnly_forum.example", "FALSE", "/bbs", "TRUE", "1800000000", "auth", ""));
  ASSERT_EQ(file.Cookies.size(), 2u);
  EXPECT_FALSE(file.CookieLine);
  const StoredCookie& first = file.Cookies[0];
  EXPECT_EQ(first.Domain, "forum.example");
  EXPECT_FALSE(first.HostOnly);
  EXPECT_EQ(first.Path, "/");
  EXPECT_FALSE(first.Secure);
  EXPECT_EQ(first.Expires, 0);
  EXPECT_EQ(first.Name, "sid");
  EXPECT_EQ(first.Value, "a b=c");
  EXPECT_FALSE(first.HttpOnly);
  const StoredCookie& second = file.Cookies[1];
  EXPECT_TRUE(second.HttpOnly);
  EXPECT_EQ(second.Domain, "forum.example");
  EXPECT_TRUE(second.HostOnly);
  EXPECT_EQ(second.Path, "/bbs");
  EXPECT_TRUE(second.Secure);
  EXPECT_EQ(second.Expires, 1'800'000'000);
  EXPECT_EQ(second.Value, "");

  EXPECT_TRUE(Parsed("").Cookies.empty());
  EXPECT_EQ(Parsed("cookie:  sid=1; lang=zh \n").CookieLine, "sid=1; lang=zh");
  EXPECT_EQ(Parsed("# saved by hand\nCookie: a=1").CookieLine, "a=1");
}

TEST(CookieFile, ALineOfNeitherFormatIsRefusedByItsNumber) {
  struct Case {
    std::string Bytes;
    std::string Problem;
  };
  const Case cases[] = {
      {"# comment\nsid=1\n", "line 2 is no cookie of a cookies.txt file: it has 1 fields separated by tabs, not 7"},
      {Line("h", "TRUE", "/", "FALSE", "0", "a", "1") + "h\tTRUE\t/\tFALSE\t0\ta\n",
       "line 2 is no cookie of a cookies.txt file: it has 6 fields separated by tabs, not 7"},
      {Line("h", "YES", "/", "FALSE", "0", "a", "1"),
       "line 1 is no cookie of a cookies.txt file: its fields are not a domain, TRUE or FALSE, a path, TRUE or "
       "FALSE, an expiry time, a name and a value"},
      {Line("h", "TRUE", "/", "FALSE", "soon", "a", "1"),
       "line 1 is no cookie of a cookies.txt file: its fields are not a domain, TRUE or FALSE, a path, TRUE or "
       "FALSE, an expiry time, a name and a value"},
      {Line("", "TRUE", "/", "FALSE", "0", "a", "1"),
       "line 1 is no cookie of a cookies.txt file: its fields are not a domain, TRUE or FALSE, a path, TRUE or "
       "FALSE, an expiry time, a name and a value"},
      {"Cookie: a=1\nCookie: b=2\n", "line 2: a file of a Cookie line holds nothing else"},
      {"Cookie: a=1\n" + Line("h", "TRUE", "/", "FALSE", "0", "a", "1"), "line 2: a file of a Cookie line holds nothing else"},
      {Line("h", "TRUE", "/", "FALSE", "0", "a", "1") + "Cookie: a=1\n", "line 2: a file of a Cookie line holds nothing else"},
      // A line break or other control character would go into the request's header block.
      {"Cookie: a=1\rX-Injected: yes\n", "line 1 holds a control character, which no cookie may hold"},
      {Line("h", "TRUE", "/", "FALSE", "0", "a", std::string("1\x01")), "line 1 holds a control character, which no cookie may hold"},
      {std::string("Cookie: a=1\0b\n", 14), "line 1 holds a control character, which no cookie may hold"},
      // A ";" would end the cookie and start another one in the request's Cookie line, as would
      // a ";" or "=" in a name.
      {Line("h", "FALSE", "/", "FALSE", "0", "v", "x; evil=1"),
       "line 1 is no cookie of a cookies.txt file: its value holds a \";\", which would end the cookie there"},
      {Line("h", "FALSE", "/", "FALSE", "0", "a;evil", "1"),
       "line 1 is no cookie of a cookies.txt file: its name holds a \";\" or \"=\", which no name may hold"},
      {"# two\n" + Line("h", "FALSE", "/", "FALSE", "0", "a=b", "1"),
       "line 2 is no cookie of a cookies.txt file: its name holds a \";\" or \"=\", which no name may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Bytes);
    std::string problem;
    EXPECT_FALSE(ParseCookieFile(c.Bytes, problem).has_value());
    EXPECT_EQ(problem, c.Problem);
  }
}

// Spaces, commas and quotes are a value's own, sent as the file has them.
TEST(CookieFile, AValueIsKeptByteForByte) {
  const CookieFile file = Parsed(Line("h", "FALSE", "/", "FALSE", "0", "sp", " a b,\"c\" "));
  ASSERT_EQ(file.Cookies.size(), 1u);
  EXPECT_EQ(file.Cookies[0].Value, " a b,\"c\" ");
  EXPECT_EQ(CookieLineFor(file, "http://h/", kNow), "sp= a b,\"c\" ");
}

TEST(CookieFile, EachAddressGetsTheCookiesOfItsDomainAndPathThatHaveNotExpired) {
  const CookieFile file = Parsed(Line(".forum.example", "TRUE", "/", "FALSE", "0", "all", "1") +
                                 Line("forum.example", "FALSE", "/", "FALSE", "0", "host", "2") +
                                 Line("forum.example", "FALSE", "/bbs", "FALSE", "0", "bbs", "3") +
                                 Line("forum.example", "FALSE", "/", "TRUE", "0", "safe", "4") +
                                 Line("forum.example", "FALSE", "/", "FALSE", std::to_string(kNow), "gone", "5") +
                                 Line("forum.example", "FALSE", "/", "FALSE", std::to_string(kNow + 1), "fresh", "6") +
                                 Line("other.example", "TRUE", "/", "FALSE", "0", "other", "7") +
                                 Line("example", "TRUE", "/", "FALSE", "0", "parent", "8"));
  struct Case {
    std::string Address;
    std::string Line;
  };
  const Case cases[] = {
      {"http://forum.example/thread-1-1.html", "all=1; host=2; fresh=6; parent=8"},
      {"https://FORUM.example:8443/thread-1-1.html", "all=1; host=2; safe=4; fresh=6; parent=8"},
      // Longer paths first; /bbs matches /bbs and below it, never /bbsx.
      {"http://forum.example/bbs", "bbs=3; all=1; host=2; fresh=6; parent=8"},
      {"http://forum.example/bbs/t-1.html?page=2", "bbs=3; all=1; host=2; fresh=6; parent=8"},
      {"http://forum.example/bbsx/t-1.html", "all=1; host=2; fresh=6; parent=8"},
      // A subdomain gets only the cookies that include subdomains.
      {"http://www.forum.example/", "all=1; parent=8"},
      {"http://user:pw@forum.example?x=1", "all=1; host=2; fresh=6; parent=8"},
      {"http://xforum.example/", "parent=8"},
      {"http://unrelated.test/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Address);
    EXPECT_EQ(CookieLineFor(file, c.Address, kNow), c.Line);
  }
  // A file of one Cookie line goes to every address.
  EXPECT_EQ(CookieLineFor(Parsed("Cookie: a=1\n"), "http://anywhere.test/", kNow), "a=1");
}

}  // namespace
}  // namespace velthorn::watch
