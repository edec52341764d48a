// The parts of how watch asks a forum, case by case: a Retry-After read as seconds or a date,
// the wait doubling within its bounds, the proxy chosen for an address and no_proxy's hosts,
// and the header block of one request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "text/utf8.h"
#include "watch/fetch_route.h"
#include "watch/proxy_choice.h"
#include "watch/retry_after.h"

namespace velthorn::watch {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(RetryAfter, IsReadAsSecondsOrAnHttpDate) {
  // Sun, 06 Nov 1994 08:49:37 GMT
  const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(784111777));
  struct Case {
    const char* Value;
    std::optional<long long> Seconds;
  };
  const Case cases[] = {
      {"120", 120},
      {"0", 0},
      {"99999999999999999999999", kLongestWaitSeconds},
      {"Sun, 06 Nov 1994 08:51:37 GMT", 120},
      {"Sun, 06 Nov 1994 08:48:37 GMT", 0},  // passed already
      {"Sun, 06 Nov 1994 08:49:37 PST", std::nullopt},
      {"-5", std::nullopt},
      {"2 minutes", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(RetryAfterSeconds(c.Value, now), c.Seconds) << c.Value;
}

TEST(RetryAfter, TheWaitDoublesWithinItsBounds) {
  struct Case {
    std::optional<long long> Given;
    long long InARow;
    long long Wait;
  };
  const Case cases[] = {
      {30, 1, 30},
      {30, 2, 60},
      {30, 4, 240},
      {30, 100, kLongestBackOffSeconds},
      {std::nullopt, 1, kDefaultWaitSeconds},
      {0, 3, 4},
      {kLongestBackOffSeconds * 2, 5, kLongestBackOffSeconds * 2},  // the forum's own is never cut short
      {kLongestWaitSeconds * 2, 1, kLongestWaitSeconds},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WaitAfterLimit(c.Given, c.InARow), c.Wait) << c.Given.value_or(-1) << " x" << c.InARow;
  }
}

TEST(ProxyChoice, NoProxyNamesHostsAndDomains) {
  struct Case {
    const char* NoProxy;
    const char* Address;
    bool Bypasses;
  };
  const Case cases[] = {
      {"*", "http://forum.example/t-1.html", true},
      {"forum.example", "http://forum.example/t-1.html", true},
      {"example", "http://forum.example/t-1.html", true},
      {".example", "http://bbs.forum.example:8080/", true},
      {"xample", "http://forum.example/", false},
      {"other.org, forum.example", "http://FORUM.example/", true},
      {"forum.example:8080", "http://forum.example:8080/", true},
      {"forum.example:8080", "http://forum.example/", false},
      {"127.0.0.1", "http://127.0.0.1:5000/t-1.html", true},
      {"", "http://forum.example/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(BypassesProxy(c.NoProxy, c.Address), c.Bypasses) << c.NoProxy << " " << c.Address;
}

TEST(ProxyChoice, TheGivenProxyElseTheEnvironmentsForTheScheme) {
  ProxySettings environment;
  environment.HttpProxy = "http://u:from%20env@proxy.example:3128/";
  environment.HttpsProxy = "secure.example:8443";
  environment.NoProxy = "local.example";
  ProxySettings given = environment;
  given.Given = "http://me@given.example";
  given.GivenPassword = "from a file";
  ProxySettings useless;
  useless.HttpProxy = "socks5://proxy.example:1080";
  struct Case {
    const ProxySettings* Settings;
    const char* Address;
    ProxyRoute Route;
  };
  const Case cases[] = {
      {&environment, "http://forum.example/t-1.html", {"proxy.example:3128", "u", "from env"}},
      {&environment, "https://forum.example/t-1.html", {"secure.example:8443", "", ""}},
      {&environment, "http://local.example/t-1.html", {}},
      {&given, "https://forum.example/t-1.html", {"given.example:80", "me", "from a file"}},
      {&given, "http://local.example/", {}},
      {&useless, "http://forum.example/", {}},  // a proxy of no use is none
  };
  for (const Case& c : cases) {
    const ProxyRoute route = ProxyFor(*c.Settings, c.Address);
    EXPECT_EQ(route.Address, c.Route.Address) << c.Address;
    EXPECT_EQ(route.User, c.Route.User) << c.Address;
    EXPECT_EQ(route.Password, c.Route.Password) << c.Address;
  }
}

TEST(FetchRoute, OneHeaderBlockWhoseDefaultsTheUsersLinesReplace) {
  FetchRoute route{.UserAgent = BrowserLikeAgent("1.2.3"), .HeaderLines = {"accept-language: de", "X-Mine: 1"}};
  const std::string plain = TextToUtf8(HeaderBlockOf(route, nullptr));
  EXPECT_THAT(plain, HasSubstr("User-Agent: Mozilla/5.0 ("));
  EXPECT_THAT(plain, HasSubstr(" velthorn/1.2.3\r\n"));
#ifdef _WIN32
  EXPECT_THAT(plain, HasSubstr("Accept-Encoding: gzip, deflate\r\n"));
#else
  EXPECT_THAT(plain, Not(HasSubstr("Accept-Encoding"))) << "the stack's decompression names its codings";
#endif
  EXPECT_THAT(plain, HasSubstr("\r\naccept-language: de\r\nX-Mine: 1"));
  EXPECT_THAT(plain, Not(HasSubstr("zh-CN")));
  EXPECT_THAT(plain, Not(HasSubstr("If-")));

  const PageValidators validators{"\"v1\"", "Sun, 06 Nov 1994 08:49:37 GMT"};
  const std::string conditional = TextToUtf8(HeaderBlockOf(route, &validators));
  EXPECT_THAT(conditional, HasSubstr("\r\nIf-None-Match: \"v1\"\r\nIf-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT"));
}

TEST(FetchRoute, AHeaderLineIsANameAColonAndAValue) {
  for (const char* good : {"X-A: 1", "Accept:", "DNT: 1"}) EXPECT_EQ(HeaderLineProblem(good), "") << good;
  for (const char* bad : {"no colon", ": no name", "Two words: 1", "X-A: 1\r\nX-B: 2"}) {
    EXPECT_NE(HeaderLineProblem(bad), "") << bad;
  }
}

}  // namespace
}  // namespace velthorn::watch
