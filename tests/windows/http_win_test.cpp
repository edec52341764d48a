// The HTTP clients over the system's stacks against the local forum server: WebRequest over
// winhttp.dll (bound at run time) and the start-up GET over WinINet, HTTPS included (the
// Wine test run trusts the server's test CA), with the redirect rules and time limits that
// hold on every platform.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "runtime/win32/win32_text.h"
#include "runtime/win32/wininet_http_get.h"
#include "http/request_limits.h"
#include "http/web_request.h"
#include "support/test_server.h"

namespace velthorn {
namespace {

using testing::TestServer;

// Every test asks one shared local server for a page and compares what comes back, often the
// server's echo of the request it received. WebRequest is mostly called through Fetch, which
// gathers its result and its output parameters in one value; WinInetHttpGet returns body and cause
// together. The readiness check is a fatal assertion in SetUp, so without a server a test stops
// before its body runs and reports that reason.
class SystemHttp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TestServer::Shared().Ready()) << "the local forum server is not running";
  }
  static std::string Url(const std::string& path) { return TestServer::Shared().HttpUrl(path); }
  // The certificate names 127.0.0.1 and localhost; the system's TLS takes the name.
  static std::string SecureUrl(const std::string& path) {
    return "https://localhost:" + std::to_string(TestServer::Shared().HttpsPort()) + path;
  }
};

// What one WebRequest gave: the returned text and the three outputs it writes through pointers.
// Location matters for a redirect that was not followed, where it names the target.
struct Fetched {
  Text Result;
  Text Status;
  Text Location;
  std::string Cause;
};

// The method is an index: in these tests 0 arrives as GET, 1 as POST and 3 as PUT. The cookie line
// is passed by pointer because WebRequest may write to it, so a caller that reuses its variable
// must set it again first.
Fetched Fetch(const std::string& url, std::int32_t method = 0, const Text& data = {}, Text* cookies = nullptr,
              const Text& user = {}, const Text& password = {}, const RequestDeadline& deadline = {}) {
  Fetched out;
  // Designated initialisers must stand in the order in which the fields are declared, or this does
  // not compile. The pointers refer to the local result, which outlives the call.
  out.Result = WebRequest({.Url = url,
                           .MethodIndex = method,
                           .PostData = data,
                           .RequestCookies = cookies,
                           .SiteUser = user,
                           .SitePassword = password,
                           .TimeoutSeconds = 5,
                           .RedirectLocation = &out.Location,
                           .StatusText = &out.Status,
                           .Deadline = deadline,
                           .FailureCause = &out.Cause});
  return out;
}

// A deadline is a fixed moment, not a duration. Call this in the argument list of each fetch; a
// stored value would already have passed when a second fetch used it.
RequestDeadline InASecond() { return RequestClock::now() + std::chrono::milliseconds(1000); }

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned. An empty start matches every text.
bool StartsWith(const Text& text, const std::string& start) { return text.rfind(start, 0) == 0; }
bool Holds(const Text& text, const std::string& part) { return text.find(part) != Text::npos; }

TEST_F(SystemHttp, WebRequestSendsTheDefaultRequest) {
  Text status;
  const Text echo = WebRequest({.Url = Url("/echo"), .StatusText = &status});
  EXPECT_EQ(status, "200 OK");
  EXPECT_NE(echo.find("GET /echo HTTP/1.1\r\n"), Text::npos) << echo;
  EXPECT_NE(echo.find("User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"),
            Text::npos);
  EXPECT_NE(echo.find("Accept-Encoding: gbk, GB2312\r\n"), Text::npos);
  EXPECT_NE(echo.find("Cache-Control: no-cache\r\n"), Text::npos);
}

TEST_F(SystemHttp, WebRequestPostsItsBodyAndFollowsRedirects) {
  const Text posted = WebRequest(Url("/echo"), 1, "a=1&b=2");
  EXPECT_EQ(posted.rfind("POST /echo HTTP/1.1\r\n", 0), 0u) << posted;
  EXPECT_NE(posted.find("\r\n\r\na=1&b=2"), Text::npos);
  EXPECT_EQ(WebRequest(Url("/redirect/302?to=/echo")).rfind("GET /echo HTTP/1.1\r\n", 0), 0u);
}

TEST_F(SystemHttp, WebRequestReportsStatusAndFailures) {
  Text status;
  // An HTTP error is still an answer: its page is returned and the status carries the server's
  // code and reason.
  EXPECT_EQ(WebRequest({.Url = Url("/status/404"), .StatusText = &status}), "page for status 404");
  EXPECT_EQ(status, "404 Not Found");
  status.clear();
  // An address that cannot be parsed gives an empty result, with a three-digit code of the
  // client's own where the HTTP status would be.
  EXPECT_EQ(WebRequest({.Url = "not an address", .StatusText = &status}), "");
  EXPECT_EQ(status, TextFromWide(L"701 解析URL地址失败!"));
}

TEST_F(SystemHttp, WebRequestRecodesDeclaredCharsets) {
  // These two characters have different bytes in different encodings. One search text matching all
  // three pages shows that each answer was brought to the encoding TextFromWide produces.
  const Text chinese = TextFromWide(L"中文");
  for (const char* page : {"/charset/utf8", "/charset/big5", "/charset/gbk"}) {
    EXPECT_NE(WebRequest(Url(page)).find(chinese), Text::npos) << page;
  }
}

TEST_F(SystemHttp, WebRequestCollectsAndMergesCookies) {
  Text requestCookies = "z=9";
  Text responseCookies;
  WebRequest(Url("/cookies"), 0, {}, &requestCookies, &responseCookies);
  EXPECT_EQ(responseCookies, "a=1;b=2;c=3");
  // The received cookies come first and the caller's z=9 after them, joined with a semicolon and a
  // space. The response list above has no spaces and leaves out the caller's cookie.
  EXPECT_EQ(requestCookies, "a=1; b=2; c=3; z=9");
}

TEST_F(SystemHttp, PlainGetIsAnHttp10RequestWithTheOldUserAgent) {
  const ByteBuffer echo = WinInetHttpGet(Url("/echo")).Body;
  EXPECT_EQ(echo.rfind("GET /echo HTTP/1.0\r\n", 0), 0u) << echo;
  EXPECT_NE(echo.find("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"), Text::npos);
  EXPECT_NE(echo.find("Accept: */*\r\n"), Text::npos);
  EXPECT_NE(echo.find("no-cache"), Text::npos);  // past every cache
}

TEST_F(SystemHttp, PlainGetReturnsErrorPagesAndNothingOnFailure) {
  // A server error keeps its body; the empty body is left for requests that got no answer or could
  // not be made, as in the last three checks.
  EXPECT_EQ(WinInetHttpGet(Url("/status/500")).Body, "page for status 500");
  EXPECT_EQ(WinInetHttpGet(Url("/echo?x=1")).Body.rfind("GET /echo?x=1 HTTP/1.0\r\n", 0), 0u);
  EXPECT_EQ(WinInetHttpGet("").Body, "");
  EXPECT_EQ(WinInetHttpGet("http://127.0.0.1:1/").Body, "");  // nothing listens there
  EXPECT_EQ(WinInetHttpGet("ftp://127.0.0.1/").Body, "");
}

TEST_F(SystemHttp, HttpsIsVerifiedAgainstTheTrustedTestCa) {
  const Fetched secure = Fetch(SecureUrl("/echo"));
  EXPECT_EQ(secure.Status, "200 OK") << secure.Cause;
  EXPECT_TRUE(StartsWith(secure.Result, "GET /echo HTTP/1.1\r\n"));
  EXPECT_EQ(WinInetHttpGet(SecureUrl("/echo")).Body.rfind("GET /echo HTTP/1.0\r\n", 0), 0u);
}

// The redirects are WebRequest's own on this platform too: the same table as everywhere.
TEST_F(SystemHttp, RedirectsFollowOneSetOfRules) {
  struct Case {
    std::string Path;
    std::int32_t Method;
    std::string Status;
    std::string ResultStart;
  };
  // 302 and 303 turn a POST into a GET without its body, while 307 and 308 repeat the method and
  // the body. Ten redirects in a row are still followed.
  const Case cases[] = {
      {"/redirect/303?to=/echo", 1, "200 OK", "GET /echo HTTP/1.1\r\n"},
      {"/redirect/302?to=/echo", 1, "200 OK", "GET /echo HTTP/1.1\r\n"},
      {"/redirect/307?to=/echo", 1, "200 OK", "POST /echo HTTP/1.1\r\n"},
      {"/redirect/308?to=/echo", 3, "200 OK", "PUT /echo HTTP/1.1\r\n"},
      {"/chain/10", 0, "200 OK", "end of chain"},
  };
  for (const Case& c : cases) {
    const Fetched out = Fetch(Url(c.Path), c.Method, c.Method == 0 ? "" : "posted");
    EXPECT_EQ(out.Status, c.Status) << c.Path << " " << out.Cause;
    EXPECT_TRUE(StartsWith(out.Result, c.ResultStart)) << c.Path << "\n" << out.Result;
    // The body must be echoed exactly where the method was kept. Of the expected starts only POST
    // and PUT begin with P, so a new row has to fit that test too.
    EXPECT_EQ(out.Result.ends_with("\r\n\r\nposted"), c.ResultStart.starts_with("P")) << c.Path;
  }
  // The eleventh redirect is one too many: the call fails with a code of its own instead of
  // handing back the last redirect.
  const Fetched tooMany = Fetch(Url("/chain/11"));
  EXPECT_EQ(tooMany.Status, TextFromWide(L"712 服务器未响应!"));
  EXPECT_EQ(tooMany.Cause, "more than 10 redirects");
  // Never from https down to http: the redirect itself is the answer.
  const Fetched down = Fetch(SecureUrl("/redirect/302?to=" + Url("/echo")));
  EXPECT_EQ(down.Status, "302 Found");
  EXPECT_EQ(down.Location, Url("/echo"));
}

// The start-up download's redirects follow the same rules: WinINet follows none itself.
TEST_F(SystemHttp, PlainGetFollowsRedirectsByTheSameRules) {
  struct Case {
    std::string Url;
    std::string BodyStart;
    std::string Cause;
  };
  // The first row resolves a relative target: ../echo?x=1 seen from /redirect/301 is /echo?x=1. A
  // loop ends by the same count as a long chain. Going from http up to https is followed.
  const Case cases[] = {
      {Url("/redirect/301?to=../echo?x=1"), "GET /echo?x=1 HTTP/1.0\r\n", ""},
      {Url("/redirect/307?to=/echo"), "GET /echo HTTP/1.0\r\n", ""},
      {Url("/chain/10"), "end of chain", ""},
      {Url("/chain/11"), "", "more than 10 redirects"},
      {Url("/loop"), "", "more than 10 redirects"},
      {Url("/redirect/302?to=" + SecureUrl("/echo")), "GET /echo HTTP/1.0\r\n", ""},
      // Never from https down to http: the redirect itself is the answer.
      {SecureUrl("/redirect/302?to=" + Url("/echo")), "moved", ""},
      // A redirect's own body is never read, so one that never ends holds nothing up.
      {Url("/fault/endless-redirect"), "GET /echo HTTP/1.0\r\n", ""},
  };
  for (const Case& c : cases) {
    const HttpGetResult download = WinInetHttpGet(c.Url);
    EXPECT_TRUE(StartsWith(download.Body, c.BodyStart)) << c.Url << "\n" << download.Body;
    // An empty expected start would match whatever was downloaded, so emptiness is compared
    // separately.
    EXPECT_EQ(download.Body.empty(), c.BodyStart.empty()) << c.Url;
    EXPECT_EQ(download.Cause, c.Cause) << c.Url;
  }
}

TEST_F(SystemHttp, CookieLineAndCredentialsNeverTravelToAnotherHost) {
  Text cookies = "sid=secret";
  const Fetched same = Fetch(Url("/redirect/302?to=/echo"), 0, {}, &cookies, "velthorn", "pa55word");
  EXPECT_TRUE(Holds(same.Result, "\r\nCookie: sid=secret\r\n")) << same.Result;
  EXPECT_TRUE(Holds(same.Result, "\r\nAuthorization: Basic ")) << same.Result;
  // The first call could have changed the cookie line through the pointer, so the second starts
  // from the same value again.
  cookies = "sid=secret";
  const Fetched other = Fetch(Url("/redirect/302?to=" + TestServer::Shared().OtherHttpUrl("/echo")), 0, {}, &cookies,
                              "velthorn", "pa55word");
  // Shows that the redirect was followed and answered; without this, an empty result would pass
  // the two checks for absent headers.
  EXPECT_TRUE(StartsWith(other.Result, "GET /echo HTTP/1.1\r\n")) << other.Result;
  EXPECT_FALSE(Holds(other.Result, "Cookie:")) << other.Result;
  EXPECT_FALSE(Holds(other.Result, "Authorization:")) << other.Result;
}

TEST_F(SystemHttp, TheStacksCookiesAndTheCallersTravelInOneCookieLine) {
  Text cookies = "k=v";
  const Fetched out = Fetch(Url("/set-cookie-redirect"), 0, {}, &cookies);
  ASSERT_EQ(out.Status, "200 OK");
  const std::size_t line = out.Result.find("\r\nCookie: ");
  ASSERT_NE(line, Text::npos) << out.Result;
  // The search resumes two characters on, past the line break that begins the match, or it would
  // find the same header again. The next statement uses the same step to find the end of the line.
  EXPECT_EQ(out.Result.find("\r\nCookie: ", line + 2), Text::npos) << out.Result;
  const Text value = out.Result.substr(line, out.Result.find("\r\n", line + 2) - line);
  EXPECT_TRUE(Holds(value, "sid=abc") && Holds(value, "k=v")) << value;
}

TEST_F(SystemHttp, ATotalTimeLimitEndsADrippingBody) {
  // Forty pieces at 0.2 seconds apart take about 8 seconds. Each gap is far below the 5 second
  // time-out in Fetch, so only the one second deadline can end this, and the part already read is
  // kept.
  const Fetched out = Fetch(Url("/broken/drip-body?count=40&gap=0.2"), 0, {}, nullptr, {}, {}, InASecond());
  EXPECT_EQ(out.Status, TextFromWide(L"713 读取数据失败!"));
  EXPECT_EQ(out.Cause, "total time limit reached while reading the body");
  EXPECT_TRUE(StartsWith(out.Result, "x"));
  EXPECT_LT(out.Result.size(), 40u);
  const HttpGetResult download = WinInetHttpGet(Url("/broken/drip-body?count=40&gap=0.2"), InASecond());
  EXPECT_TRUE(StartsWith(download.Body, "x"));
  EXPECT_LT(download.Body.size(), 40u);
  EXPECT_EQ(download.Cause, "total time limit reached while reading the body");
}

// The start-up download keeps its limits whatever the server does, also where Wine 8 ignores
// the stack's own means (the session's time-outs, the closing of a request whose call waits):
// each case ends empty, long before its server would have finished answering.
TEST_F(SystemHttp, PlainGetEndsAtItsLimitsWhateverTheServerDoes) {
  using std::chrono::milliseconds;
  // ServerTakes is how long the server would need by the numbers in the path, for example 60
  // header lines at 0.3 seconds make 18000 milliseconds.
  struct Case {
    const char* Path;
    milliseconds ServerTakes;
    HttpGetLimits Limits;
    const char* Cause;
  };
  const Case cases[] = {
      // Accepts the connection and never answers: the receive limit.
      {"/fault/stall?gap=20", milliseconds(20000), {.Receive = milliseconds(1000)},
       "time-out while waiting for the headers"},
      // Drips its header lines faster than the receive limit: the total limit.
      {"/broken/drip-headers?count=60&gap=0.3", milliseconds(18000),
       {.Receive = milliseconds(2000), .Total = milliseconds(1500)},
       "total time limit reached while waiting for the headers"},
  };
  for (const Case& test : cases) {
    const auto start = std::chrono::steady_clock::now();
    const HttpGetResult download = WinInetHttpGet(Url(test.Path), test.Limits);
    EXPECT_EQ(download.Body, "") << test.Path;
    // Half the server's time is 10 and 9 seconds, against limits of 1 and 1.5 seconds. That leaves
    // room for a slow machine and still shows that the call did not wait for the server.
    EXPECT_LT(std::chrono::steady_clock::now() - start, test.ServerTakes / 2) << test.Path << ": waited for the server";
    EXPECT_EQ(download.Cause, test.Cause) << test.Path;
  }
}

TEST_F(SystemHttp, TheCauseOfAFailureIsTold) {
  const Fetched fine = Fetch(Url("/echo"));
  EXPECT_EQ(fine.Status, "200 OK");
  // Success leaves the cause empty, so a cause with text in it marks a failure.
  EXPECT_EQ(fine.Cause, "");
  const Fetched refused = Fetch("http://127.0.0.1:1/");
  EXPECT_EQ(refused.Status, TextFromWide(L"711 发送请求失败!"));
  EXPECT_TRUE(StartsWith(refused.Cause, "cannot connect to 127.0.0.1")) << refused.Cause;
  const Fetched cut = Fetch(Url("/broken/short-body"));
  // The failure while reading replaces the HTTP status, even though headers had already arrived.
  EXPECT_EQ(cut.Status, TextFromWide(L"713 读取数据失败!"));
  EXPECT_TRUE(StartsWith(cut.Cause, "body broke off")) << cut.Cause;
  const HttpGetResult download = WinInetHttpGet("http://127.0.0.1:1/");
  EXPECT_EQ(download.Body, "");
  EXPECT_TRUE(StartsWith(download.Cause, "cannot connect to 127.0.0.1")) << download.Cause;
}

}  // namespace
}  // namespace velthorn
