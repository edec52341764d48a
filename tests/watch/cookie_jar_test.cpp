// The cookies a forum sets, as RFC 6265 reads them: kept, replaced, expired, matched to
// requests by domain, path and scheme, and written as a Netscape cookies.txt.
#include "watch/cookie_jar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/scratch_path.h"

namespace velthorn::watch {
namespace {

constexpr long long kNow = 1714564800;  // 2024-05-01 12:00:00 UTC

std::string Response(const std::string& lines) { return "HTTP/1.1 200 OK\r\n" + lines + "Content-Length: 0\r\n\r\n"; }

TEST(CookieJar, KeepsWhatAForumSetsAndSendsItWhereItBelongs) {
  CookieJar jar;
  jar.TakeSetCookies("http://bbs.example/forum/thread-1-1-1.html",
                     Response("Set-Cookie: sid=abc; path=/\r\n"
                              "set-cookie: lastvisit=99; Expires=Mon, 25-Mar-2030 01:15:00 GMT; Path=/forum\r\n"
                              "Set-Cookie: wide=1; Domain=.example; path=/\r\n"
                              "Set-Cookie: here=1\r\n"
                              "Set-Cookie: tls=1; Secure; HttpOnly\r\n"
                              "Set-Cookie: other=1; Domain=elsewhere.example\r\n"
                              "Set-Cookie: =novalue\r\n"
                              "X-Set-Cookie: fake=1\r\n"),
                     kNow);
  struct Case {
    const char* Url;
    const char* Line;
  };
  const Case cases[] = {
      {"http://bbs.example/forum/thread-1-2-1.html", "lastvisit=99; here=1; sid=abc; wide=1"},
      {"https://bbs.example/forum/x", "lastvisit=99; here=1; tls=1; sid=abc; wide=1"},
      {"http://bbs.example/forums", "sid=abc; wide=1"},  // "/forum" is not a prefix of "/forums" by segments
      {"http://www.example/", "wide=1"},
      {"http://BBS.Example:8080/", "sid=abc; wide=1"},
      {"http://example.org/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(jar.CookieLineFor(c.Url, kNow), c.Line) << c.Url;
  // Later responses replace a cookie or end it.
  jar.TakeSetCookies("http://bbs.example/", Response("Set-Cookie: sid=new; path=/\r\nSet-Cookie: wide=; Domain=example; Max-Age=0\r\n"), kNow);
  EXPECT_EQ(jar.CookieLineFor("http://bbs.example/", kNow), "sid=new");
  // Max-Age wins over Expires, and time moves on.
  jar.TakeSetCookies("http://bbs.example/", Response("Set-Cookie: brief=1; Max-Age=60; Expires=Mon, 25-Mar-2030 01:15:00 GMT\r\n"), kNow);
  EXPECT_EQ(jar.CookieLineFor("http://bbs.example/", kNow + 59), "sid=new; brief=1");
  EXPECT_EQ(jar.CookieLineFor("http://bbs.example/", kNow + 60), "sid=new");
}

// What a value holds between its first and last character is sent as it came; a cookie that
// names an address as its domain is that address's alone, as browsers keep it.
TEST(CookieJar, AValueIsSentAsItCameAndAnAddressIsNoDomain) {
  CookieJar jar;
  jar.TakeSetCookies("http://127.0.0.1:8080/forum/t.html",
                     Response("Set-Cookie: sp=a b c; path=/\r\n"
                              "Set-Cookie: ip=1; Domain=127.0.0.1; path=/\r\n"
                              "Set-Cookie: other=1; Domain=0.0.1; path=/\r\n"),
                     kNow);
  EXPECT_EQ(jar.CookieLineFor("http://127.0.0.1/", kNow), "sp=a b c; ip=1");
  EXPECT_EQ(jar.NetscapeText(kNow),
            "# Netscape HTTP Cookie File\n# Written by velthorn-cli watch: the cookies of its forums.\n"
            "127.0.0.1\tFALSE\t/\tFALSE\t0\tsp\ta b c\n"
            "127.0.0.1\tFALSE\t/\tFALSE\t0\tip\t1\n");
}

TEST(CookieJar, WritesANetscapeCookiesFileOfTheOwnersAlone) {
  CookieJar jar;
  jar.TakeSetCookies("https://bbs.example/forum/t.html",
                     Response("Set-Cookie: auth=s3cret; expires=Mon, 25-Mar-2030 01:15:00 GMT; path=/; HttpOnly\r\n"
                              "Set-Cookie: wide=1; Domain=example; Secure\r\n"
                              "Set-Cookie: gone=1; Max-Age=-5\r\n"),
                     kNow);
  EXPECT_EQ(jar.NetscapeText(kNow),
            "# Netscape HTTP Cookie File\n# Written by velthorn-cli watch: the cookies of its forums.\n"
            "#HttpOnly_bbs.example\tFALSE\t/\tFALSE\t1900631700\tauth\ts3cret\n"
            ".example\tTRUE\t/forum\tTRUE\t0\twide\t1\n");
  const std::filesystem::path file = velthorn::testing::ScratchPath(u8"cookie-jar-test.txt");
  std::filesystem::remove(file);
  std::string problem;
  ASSERT_TRUE(SaveCookieJar(file.string(), jar, kNow, problem)) << problem;
#ifndef _WIN32  // Windows keeps a user's files to the user by their folder's access list instead
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
  std::filesystem::remove(file);
  std::filesystem::remove(file.string() + ".lock");  // the jar is written under its lock
}

// A forum that sets cookie after cookie, round after round, never grows the jar past what a
// browser keeps: a domain's newest 180, none longer than 4096 bytes.
TEST(CookieJar, ADomainKeepsItsNewestCookiesAndNoCookieIsHuge) {
  CookieJar jar;
  std::string lines;
  for (int i = 0; i < 300; ++i) lines += "Set-Cookie: n" + std::to_string(i) + "=1; path=/\r\n";
  lines += "Set-Cookie: big=" + std::string(kMaxSetCookieBytes, 'v') + "\r\n";
  lines += "Set-Cookie: fits=" + std::string(kMaxSetCookieBytes - 4, 'v') + "\r\n";
  jar.TakeSetCookies("http://bbs.example/t.html", Response(lines), kNow);
  const std::vector<StoredCookie> kept = jar.Cookies();
  ASSERT_EQ(kept.size(), kMaxCookiesPerDomain);
  EXPECT_EQ(kept.front().Name, "n121");  // n0 to n120 went, the oldest first
  EXPECT_EQ(kept.back().Name, "fits");
  // A cookie set again keeps its place; the line sends the longest paths first, then the
  // earliest set.
  jar.TakeSetCookies("http://bbs.example/t.html", Response("Set-Cookie: n121=2; path=/\r\nSet-Cookie: deep=1; path=/a\r\n"),
                     kNow);
  EXPECT_EQ(jar.Cookies().front().Name, "n122");  // deep pushed out n121, the oldest, replaced or not
  EXPECT_EQ(jar.CookieLineFor("http://bbs.example/a/x", kNow).substr(0, 22), "deep=1; n122=1; n123=1");
}

// A cookies file of a great many cookies (as a tool might export them) loads at once: each
// cookie finds its like among its domain's few, not among all.
TEST(CookieJar, AGreatManyCookiesOfManyDomainsLoadAtOnce) {
  CookieJar jar;
  for (int domain = 0; domain < 2000; ++domain) {
    for (int name = 0; name < 100; ++name) {
      StoredCookie cookie;
      // Appended, not made from a literal: GCC 12 warns falsely of that here (-Wrestrict).
      cookie.Domain.append("d").append(std::to_string(domain)).append(".example");
      cookie.Name.append("n").append(std::to_string(name));
      cookie.Value.append("v");
      jar.Add(std::move(cookie), kNow);
    }
  }
  EXPECT_EQ(jar.Cookies().size(), 200'000u);
  const std::string line = jar.CookieLineFor("http://d1999.example/", kNow);
  EXPECT_EQ(line.substr(0, 14), "n0=v; n1=v; n2");
  EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 99);
}

TEST(CookieDate, ReadsTheFormsServersWrite) {
  struct Case {
    const char* Text;
    std::optional<long long> Seconds;
  };
  const Case cases[] = {
      {"Mon, 25-Mar-2030 01:15:00 GMT", 1900631700},
      {"Mon, 25 Mar 2030 01:15:00 GMT", 1900631700},
      {"Monday, 25-Mar-30 01:15:00 GMT", 1900631700},
      {"Mon Mar 25 01:15:00 2030", 1900631700},
      {"Thu, 01 Jan 1970 00:00:01 GMT", 1},
      {"Sat, 01 Jan 1600 00:00:00 GMT", std::nullopt},
      {"tomorrow", std::nullopt},
      {"Mon, 32-Mar-2030 01:15:00 GMT", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CookieDate(c.Text), c.Seconds) << c.Text;
}

}  // namespace
}  // namespace velthorn::watch
