// The HTTP clients over the system's stacks against the local forum server: WebRequest over
// winhttp.dll (bound at run time) and the start-up GET over WinINet.
#include <gtest/gtest.h>

#include <string>

#include "app/runtime/win32/win32_text.h"
#include "app/runtime/win32/wininet_http_get.h"
#include "http/web_request.h"
#include "support/test_server.h"

namespace velthorn {
namespace {

using testing::TestServer;

class SystemHttp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TestServer::Shared().Ready()) GTEST_SKIP() << "the local forum server is not running";
  }
  static std::string Url(const char* path) { return TestServer::Shared().HttpUrl(path); }
};

TEST_F(SystemHttp, WebRequestSendsTheDefaultRequest) {
  Text status;
  const Text echo = WebRequest(Url("/echo"), 0, {}, nullptr, nullptr, {}, nullptr, false, {}, {}, {}, {}, {}, 0,
                               nullptr, &status);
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
  EXPECT_EQ(WebRequest(Url("/status/404"), 0, {}, nullptr, nullptr, {}, nullptr, false, {}, {}, {}, {}, {}, 0,
                       nullptr, &status),
            "page for status 404");
  EXPECT_EQ(status, "404 Not Found");
  status.clear();
  EXPECT_EQ(WebRequest("not an address", 0, {}, nullptr, nullptr, {}, nullptr, false, {}, {}, {}, {}, {}, 0, nullptr,
                       &status),
            "");
  EXPECT_EQ(status, TextFromWide(L"701 解析URL地址失败!"));
}

TEST_F(SystemHttp, WebRequestRecodesDeclaredCharsets) {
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
  EXPECT_EQ(requestCookies, "a=1; b=2; c=3; z=9");
}

TEST_F(SystemHttp, PlainGetIsAnHttp10RequestWithTheOldUserAgent) {
  const ByteBuffer echo = WinInetHttpGet(Url("/echo"));
  EXPECT_EQ(echo.rfind("GET /echo HTTP/1.0\r\n", 0), 0u) << echo;
  EXPECT_NE(echo.find("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"), Text::npos);
  EXPECT_NE(echo.find("Accept: */*\r\n"), Text::npos);
  EXPECT_NE(echo.find("no-cache"), Text::npos);  // past every cache
}

TEST_F(SystemHttp, PlainGetReturnsErrorPagesAndNothingOnFailure) {
  EXPECT_EQ(WinInetHttpGet(Url("/status/500")), "page for status 500");
  EXPECT_EQ(WinInetHttpGet(Url("/echo?x=1")).rfind("GET /echo?x=1 HTTP/1.0\r\n", 0), 0u);
  EXPECT_EQ(WinInetHttpGet(""), "");
  EXPECT_EQ(WinInetHttpGet("http://127.0.0.1:1/"), "");  // nothing listens there
  EXPECT_EQ(WinInetHttpGet("ftp://127.0.0.1/"), "");
}

}  // namespace
}  // namespace velthorn
