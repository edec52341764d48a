// WebRequest against the local forum server, with the WinHTTP calls recorded (and one made
// to fail where an exit is tested) and the window's message processing counted.
#include "http/web_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/recording_window.h"
#include "http/request_limits.h"
#include "support/test_server.h"
#include "text/text_operations.h"
#include "text/utf8.h"
#include "winapi/com/class_registry.h"
#include "winapi/com/com_apartment.h"
#include "winapi/winhttp/winhttp_standin.h"
#include "winhttp_call_recorder.h"

namespace velthorn {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using testing::TestServer;
using testing::WinHttpCallRecorder;

constexpr const char* kUntouched = "untouched";

// Every input of the routine; the outputs are all passed, each preset to kUntouched.
struct Inputs {
  Text Url{};
  std::int32_t MethodIndex = 0;
  Text PostData{};
  std::optional<Text> RequestCookies{};
  Text ExtraHeaders{};
  bool NoRedirect = false;
  Text SiteUser{}, SitePassword{}, ProxyAddress{}, ProxyUser{}, ProxyPassword{};
  std::int32_t TimeoutSeconds = 5;
  RequestDeadline Deadline{};
};

struct Outcome {
  Text Result;
  std::optional<Text> RequestCookies;
  Text ResponseCookies = kUntouched, ResponseHeaders = kUntouched, RedirectLocation = kUntouched,
       StatusText = kUntouched;
  ByteBuffer ResponseBody = kUntouched;
  std::string Cause = "left from before";  // FailureCause: every call writes it
};

class WebRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Server().Ready());
    comDepth_ = standin::ComInitializationDepth();
    handles_ = standin::WinHttpOpenHandleCount();
  }
  void TearDown() override {
    EXPECT_EQ(standin::ComInitializationDepth(), comDepth_) << "every CoInitialize is undone";
    EXPECT_EQ(standin::WinHttpOpenHandleCount(), handles_) << "every handle is closed";
  }

  static TestServer& Server() { return TestServer::Shared(); }
  static Text Http(const std::string& path) { return Server().HttpUrl(path); }
  static Text Https(const std::string& path) { return Server().HttpsUrl(path); }

  // Through the options, every output passed.
  Outcome Fetch(const Inputs& in) {
    Outcome out;
    out.RequestCookies = in.RequestCookies;
    out.Result = WebRequest({.Url = in.Url,
                             .MethodIndex = in.MethodIndex,
                             .PostData = in.PostData,
                             .RequestCookies = out.RequestCookies ? &*out.RequestCookies : nullptr,
                             .ResponseCookies = &out.ResponseCookies,
                             .ExtraHeaders = in.ExtraHeaders,
                             .ResponseHeaders = &out.ResponseHeaders,
                             .NoRedirect = in.NoRedirect,
                             .SiteUser = in.SiteUser,
                             .SitePassword = in.SitePassword,
                             .ProxyAddress = in.ProxyAddress,
                             .ProxyUser = in.ProxyUser,
                             .ProxyPassword = in.ProxyPassword,
                             .TimeoutSeconds = in.TimeoutSeconds,
                             .RedirectLocation = &out.RedirectLocation,
                             .StatusText = &out.StatusText,
                             .ResponseBody = &out.ResponseBody,
                             .Deadline = in.Deadline,
                             .FailureCause = &out.Cause});
    return out;
  }

  // The same through the eighteen positional parameters, which have no deadline and no cause.
  Outcome FetchPositionally(const Inputs& in) {
    Outcome out;
    out.RequestCookies = in.RequestCookies;
    out.Result = WebRequest(in.Url, in.MethodIndex, in.PostData, out.RequestCookies ? &*out.RequestCookies : nullptr,
                            &out.ResponseCookies, in.ExtraHeaders, &out.ResponseHeaders, in.NoRedirect, in.SiteUser,
                            in.SitePassword, in.ProxyAddress, in.ProxyUser, in.ProxyPassword, in.TimeoutSeconds,
                            &out.RedirectLocation, &out.StatusText, &out.ResponseBody);
    return out;
  }

  // The number of lines TextSplit makes of the header text (each lets messages run once).
  static int HeaderLineCount(const Text& headers) { return static_cast<int>(TextSplit(headers, "\r\n").size()); }

  RecordingWindow window_;
  ScopedWindowOperations scopedWindow_{window_};
  WinHttpCallRecorder recorder_;

 private:
  int comDepth_ = 0;
  std::size_t handles_ = 0;
};

TEST_F(WebRequestTest, EachExitReportsItsStageLetsMessagesRunAndClosesInReverseOrder) {
  struct Case {
    std::string FailingFunction;
    int PassingCalls;
    const char* Status;  // in UTF-8; null: StatusText stays as it was
    int PendingMessageCalls;
    const char* ClosedHandles;  // request, connection, session
    bool PassCookies = false;
    bool NoRedirect = false;
  };
  const Case cases[] = {
      {"WinHttpCheckPlatform", 0, "700 当前系统不支持WinHttp服务!", 0, "0 0 0"},
      {"WinHttpCrackUrl", 0, "701 解析URL地址失败!", 1, "0 0 0"},
      {"WinHttpOpen", 0, "702 创建WinHttp会话失败!", 2, "0 0 0"},
      {"WinHttpConnect", 0, "703 创建WinHttp连接失败!", 3, "0 0 h"},
      {"WinHttpOpenRequest", 0, "704 创建WinHttp请求失败!", 4, "0 h h"},
      {"WinHttpSetTimeouts", 0, "705 设置超时时间失败!", 5, "h h h"},
      {"WinHttpSetCredentials", 0, "707 设置代理凭证失败!", 0, "h h h"},
      {"WinHttpSetCredentials", 1, "707 设置代理凭证失败!", 0, "h h h"},
      {"WinHttpSetOption", 0, "708 禁止自动设置Cookies失败!", 0, "h h h"},
      {"WinHttpSetOption", 0, "709 重定向设置失败!", 0, "h h h", true, true},
      {"WinHttpAddRequestHeaders", 0, "710 设置协议头失败!", 6, "h h h"},
      {"WinHttpSendRequest", 0, "711 发送请求失败!", 7, "h h h"},
      {"WinHttpReceiveResponse", 0, "712 服务器未响应!", 8, "h h h"},
      {"WinHttpQueryHeaders", 1, nullptr, 9, "h h h"},
  };
  for (const Case& c : cases) {
    recorder_.Calls.clear();
    recorder_.FailingFunction = c.FailingFunction;
    recorder_.PassingCallsBeforeFailure = c.PassingCalls;
    window_.PendingMessageCalls = 0;
    Inputs in;
    in.Url = Http("/echo");
    in.SiteUser = "velthorn";
    in.SitePassword = "pa55word";
    in.ProxyUser = "proxyuser";
    in.ProxyPassword = "proxypass";
    in.ProxyAddress = "127.0.0.1:" + std::to_string(Server().ProxyPort());
    if (c.PassCookies) in.RequestCookies = Text("a=1");
    in.NoRedirect = c.NoRedirect;
    const Outcome out = Fetch(in);
    const std::string label = c.FailingFunction + " " + std::to_string(c.PassingCalls);
    EXPECT_EQ(out.Result, "") << label;
    EXPECT_EQ(out.StatusText, c.Status ? TextFromUtf8(c.Status) : Text(kUntouched)) << label;
    EXPECT_EQ(window_.PendingMessageCalls, c.PendingMessageCalls) << label;
    for (const Text* output : {&out.ResponseCookies, &out.ResponseHeaders, &out.RedirectLocation}) {
      EXPECT_EQ(*output, kUntouched) << label;
    }
    EXPECT_EQ(out.ResponseBody, kUntouched) << label;
    if (c.PassCookies) {
      EXPECT_EQ(out.RequestCookies, Text("a=1")) << label;
    }
    const std::vector<std::string> closes = recorder_.CallsOf("WinHttpCloseHandle");
    ASSERT_EQ(closes.size(), 3u) << label;
    EXPECT_EQ(closes[0].substr(19) + " " + closes[1].substr(19) + " " + closes[2].substr(19), c.ClosedHandles)
        << label;
    EXPECT_EQ(recorder_.Calls.back(), closes.back()) << label << ": closing is the last WinHTTP work";
  }
  recorder_.FailingFunction.clear();
}

TEST_F(WebRequestTest, UnsupportedPlatformTouchesNothingButTheThreeCloses) {
  recorder_.FailingFunction = "WinHttpCheckPlatform";
  Fetch({.Url = Http("/echo")});
  EXPECT_THAT(recorder_.Calls, ElementsAre("WinHttpCheckPlatform", "WinHttpCloseHandle|0", "WinHttpCloseHandle|0",
                                           "WinHttpCloseHandle|0"));
}

TEST_F(WebRequestTest, EmptyUrlFailsWithoutHandingWinHttpAnEmptyBuffer) {
  const Outcome out = Fetch({.Url = ""});
  EXPECT_EQ(out.StatusText, TextFromUtf8("701 解析URL地址失败!"));
  EXPECT_EQ(out.Result, "");
  EXPECT_TRUE(recorder_.CallsOf("WinHttpCrackUrl").empty());
  EXPECT_EQ(window_.PendingMessageCalls, 1);
  for (const Text& bad : {Text("no scheme"), Text("ftp://h/"), Text("http://bad host/"), Text("http://h:99999/")}) {
    EXPECT_EQ(Fetch({.Url = bad}).StatusText, TextFromUtf8("701 解析URL地址失败!")) << bad;
  }
}

TEST_F(WebRequestTest, PlainCallPassesTheDefaultsToWinHttp) {
  const Text url = Http("/echo");
  const Outcome out = Fetch({.Url = url, .TimeoutSeconds = 0});
  EXPECT_EQ(out.StatusText, "200 OK");
  EXPECT_THAT(recorder_.CallsOf("WinHttpCrackUrl"), ElementsAre("WinHttpCrackUrl|" + url + "|" + std::to_string(url.size()) + "|0"));
  EXPECT_THAT(recorder_.CallsOf("WinHttpOpen"), ElementsAre("WinHttpOpen|null|1|null|null|0"));
  EXPECT_THAT(recorder_.CallsOf("WinHttpConnect"),
              ElementsAre("WinHttpConnect|h|127.0.0.1|" + std::to_string(Server().HttpPort()) + "|0"));
  EXPECT_THAT(recorder_.CallsOf("WinHttpOpenRequest"),
              ElementsAre("WinHttpOpenRequest|h|GET|/echo|null|null|null|0"));
  EXPECT_THAT(recorder_.CallsOf("WinHttpSetTimeouts"), ElementsAre("WinHttpSetTimeouts|h|30000|30000|30000|30000"));
  EXPECT_TRUE(recorder_.CallsOf("WinHttpSetCredentials").empty());
  // No cookies of the stack's own; no redirects of its own either: WebRequest follows them.
  EXPECT_THAT(recorder_.CallsOf("WinHttpSetOption"),
              ElementsAre("WinHttpSetOption|h|63|1|4", "WinHttpSetOption|h|63|2|4"));
  const std::string block =
      "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"
      "Accept: text/html, application/xhtml+xml, */*\r\nAccept-Encoding: gbk, GB2312\r\n"
      "Accept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded\r\nCache-Control: no-cache\r\n";
  EXPECT_THAT(recorder_.CallsOf("WinHttpAddRequestHeaders"),
              ElementsAre("WinHttpAddRequestHeaders|h|" + block + "|" + std::to_string(block.size()) + "|2684354560"));
  EXPECT_THAT(recorder_.CallsOf("WinHttpSendRequest"), ElementsAre("WinHttpSendRequest|h|null|0|null|0|0|0"));
  EXPECT_THAT(out.Result, HasSubstr("\r\n" + block.substr(0, block.size() - 2) + "\r\n\r\n"));
  EXPECT_EQ(window_.PendingMessageCalls, HeaderLineCount(out.ResponseHeaders) + 1 + 9);
}

// The eighteen parameters are the options' first eighteen members, in their order: the same
// calls of the stack and the same outputs either way.
TEST_F(WebRequestTest, ThePositionalParametersAreTheOptionsInTheirOrder) {
  const Text proxy = "127.0.0.1:" + std::to_string(Server().ProxyPort());
  const Inputs cases[] = {
      {.Url = Http("/cookies"), .RequestCookies = Text("old=1")},
      {.Url = Http("/echo"), .MethodIndex = 1, .PostData = "a=1", .ExtraHeaders = "X-Extra: 1", .TimeoutSeconds = 7},
      {.Url = Http("/redirect/302"), .NoRedirect = true},
      {.Url = Http("/auth"), .SiteUser = "velthorn", .SitePassword = "pa55word"},
      {.Url = Http("/echo"), .ProxyAddress = proxy, .ProxyUser = "proxyuser", .ProxyPassword = "proxypass"},
  };
  for (const Inputs& in : cases) {
    recorder_.Calls.clear();
    const Outcome named = Fetch(in);
    const std::vector<std::string> namedCalls = recorder_.Calls;
    recorder_.Calls.clear();
    const Outcome positional = FetchPositionally(in);
    EXPECT_EQ(recorder_.Calls, namedCalls) << in.Url;
    EXPECT_EQ(positional.Result, named.Result) << in.Url;
    EXPECT_EQ(positional.StatusText, named.StatusText) << in.Url;
    EXPECT_EQ(positional.RequestCookies, named.RequestCookies) << in.Url;
    EXPECT_EQ(positional.ResponseCookies, named.ResponseCookies) << in.Url;
    EXPECT_EQ(positional.RedirectLocation, named.RedirectLocation) << in.Url;
    EXPECT_EQ(positional.ResponseBody, named.ResponseBody) << in.Url;
  }
}

TEST_F(WebRequestTest, TimeoutsInMilliseconds) {
  for (const auto& [seconds, expected] : {std::pair{0, "30000"}, {-5, "30000"}, {5, "5000"}, {1, "1000"}}) {
    recorder_.Calls.clear();
    Fetch({.Url = Http("/echo"), .TimeoutSeconds = seconds});
    const std::string t = expected;
    EXPECT_THAT(recorder_.CallsOf("WinHttpSetTimeouts"),
                ElementsAre("WinHttpSetTimeouts|h|" + t + "|" + t + "|" + t + "|" + t))
        << seconds;
  }
  // A phase that outlasts the time-out fails the request.
  EXPECT_EQ(Fetch({.Url = Http("/fault/stall?gap=1.5"), .TimeoutSeconds = 1}).StatusText,
            TextFromUtf8("712 服务器未响应!"));
}

TEST_F(WebRequestTest, MethodsAndObjectNames) {
  struct Case {
    Text Url;
    std::int32_t Method;
    Text RequestLine;
  };
  const std::string port = std::to_string(Server().HttpPort());
  const Case cases[] = {
      {Http("/echo"), 0, "GET /echo HTTP/1.1"},
      {Http("/echo"), 3, "PUT /echo HTTP/1.1"},
      {Http("/echo"), 7, "GET /echo HTTP/1.1"},
      {Http("/echo"), -1, "GET /echo HTTP/1.1"},
      {Http("/echo?x=1&y=2#part"), 0, "GET /echo?x=1&y=2 HTTP/1.1"},
      {"http://127.0.0.1:" + port, 0, "GET / HTTP/1.1"},
      // The host followed directly by "?" keeps its query after the "/".
      {"http://127.0.0.1:" + port + "?a=1", 0, "GET /?a=1 HTTP/1.1"},
  };
  for (const Case& c : cases) {
    const Outcome out = Fetch({.Url = c.Url, .MethodIndex = c.Method});
    if (c.Url.find("/echo") != std::string::npos) {
      EXPECT_THAT(out.Result, StartsWith(c.RequestLine)) << c.Url << " " << c.Method;
    } else {
      // Not the echo page: the recorded object name tells what was asked for.
      EXPECT_THAT(recorder_.CallsOf("WinHttpOpenRequest").back(),
                  HasSubstr("|GET|" + c.RequestLine.substr(4, c.RequestLine.size() - 13) + "|"))
          << c.Url;
    }
  }
  const Outcome posted = Fetch({.Url = Http("/echo"), .MethodIndex = 1, .PostData = "a=1&b=\xD6\xD0"});
  EXPECT_THAT(posted.Result, StartsWith("POST /echo HTTP/1.1\r\n"));
  EXPECT_THAT(posted.Result, HasSubstr("\r\nContent-Type: application/x-www-form-urlencoded\r\n"));
  EXPECT_THAT(posted.Result, HasSubstr("\r\nContent-Length: 8\r\n"));
  EXPECT_THAT(posted.Result, EndsWith("\r\n\r\na=1&b=\xD6\xD0"));
  const Outcome head = Fetch({.Url = Http("/echo"), .MethodIndex = 2});
  EXPECT_EQ(head.Result, "");
  EXPECT_EQ(head.ResponseBody, "");
  EXPECT_THAT(head.ResponseHeaders, StartsWith("HTTP/1.1 200 OK\r\n"));
}

TEST_F(WebRequestTest, CallersHeaderLinesAndCookies) {
  const Outcome agent = Fetch({.Url = Http("/echo"), .ExtraHeaders = "user-agent: mine\r\nX-Extra: 1"});
  EXPECT_THAT(agent.Result, HasSubstr("\r\nuser-agent: mine\r\nX-Extra: 1\r\n"));
  EXPECT_THAT(agent.Result, Not(HasSubstr("MSIE")));

  recorder_.Calls.clear();
  const Outcome withCookies = Fetch({.Url = Http("/echo"), .RequestCookies = Text("a=1; b=2")});
  EXPECT_THAT(withCookies.Result, HasSubstr("\r\nCookie: a=1; b=2\r\n"));
  EXPECT_THAT(recorder_.CallsOf("WinHttpSetOption"), ElementsAre("WinHttpSetOption|h|63|2|4"))
      << "the stack's cookies stay on";
  EXPECT_THAT(recorder_.CallsOf("WinHttpAddRequestHeaders").front(), HasSubstr("Cache-Control: no-cache\r\nCookie: a=1; b=2\r\n|"));

  // Passed but empty: no Cookie line, and the stack's own cookies carry sid across the hop.
  recorder_.Calls.clear();
  const Outcome engine = Fetch({.Url = Http("/set-cookie-redirect"), .RequestCookies = Text("")});
  EXPECT_THAT(recorder_.CallsOf("WinHttpSetOption"), ElementsAre("WinHttpSetOption|h|63|2|4", "WinHttpSetOption|h|63|2|4"))
      << "one request for each hop";
  EXPECT_THAT(recorder_.CallsOf("WinHttpAddRequestHeaders").front(), Not(HasSubstr("Cookie:")));
  EXPECT_THAT(engine.Result, HasSubstr("\r\nCookie: sid=abc\r\n"));
  const Outcome omitted = Fetch({.Url = Http("/set-cookie-redirect")});
  EXPECT_THAT(omitted.Result, Not(HasSubstr("Cookie:")));
}

TEST_F(WebRequestTest, ResponseCookiesAndHeaders) {
  const Outcome out = Fetch({.Url = Http("/cookies")});
  EXPECT_EQ(out.Result, "cookies");
  EXPECT_EQ(out.StatusText, "200 OK");
  EXPECT_EQ(out.ResponseCookies, "untoucheda=1; b=2; c=3") << "items are appended to what the variable held";
  EXPECT_THAT(out.ResponseHeaders,
              HasSubstr("\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\nSet-Cookie: c=3; HttpOnly\r\n"));
  EXPECT_THAT(out.ResponseHeaders, HasSubstr("\r\nCache-Control: no-cache=\"Set-Cookie\"\r\n"));
  EXPECT_THAT(out.ResponseHeaders, EndsWith("\r\n\r\n"));

  Text responseCookies;
  WebRequest(Http("/cookies"), 0, "", nullptr, &responseCookies);
  EXPECT_EQ(responseCookies, "a=1; b=2; c=3");

  Text requestCookies = "old=1; a=0";
  responseCookies.clear();
  WebRequest(Http("/cookies"), 0, "", &requestCookies, &responseCookies);
  EXPECT_EQ(requestCookies, "a=1; b=2; c=3; old=1");
  EXPECT_EQ(responseCookies, "a=1;b=2;c=3");

  // Without Set-Cookie lines, a caller's text keeps its last two bytes.
  responseCookies = "keep";
  WebRequest(Http("/echo"), 0, "", nullptr, &responseCookies);
  EXPECT_EQ(responseCookies, "keep");
  responseCookies.clear();
  WebRequest(Http("/echo"), 0, "", nullptr, &responseCookies);
  EXPECT_EQ(responseCookies, "");
}

TEST_F(WebRequestTest, StatusAndRedirects) {
  const Outcome moved = Fetch({.Url = Http("/redirect/302"), .NoRedirect = true});
  EXPECT_EQ(moved.StatusText, "302 Found");
  EXPECT_EQ(moved.RedirectLocation, "/echo");
  EXPECT_EQ(moved.Result, "moved");
  EXPECT_THAT(recorder_.CallsOf("WinHttpSetOption"), ElementsAre("WinHttpSetOption|h|63|1|4", "WinHttpSetOption|h|63|2|4"));

  const Outcome followed = Fetch({.Url = Http("/redirect/301")});
  EXPECT_EQ(followed.StatusText, "200 OK");
  EXPECT_EQ(followed.RedirectLocation, kUntouched) << "the final response has no Location line";
  EXPECT_THAT(followed.Result, StartsWith("GET /echo HTTP/1.1\r\n"));

  const Outcome missing = Fetch({.Url = Http("/status/404")});
  EXPECT_EQ(missing.StatusText, "404 Not Found");
  EXPECT_EQ(missing.Result, "page for status 404");
  EXPECT_EQ(Fetch({.Url = Http("/status/500")}).Result, "page for status 500");

  EXPECT_EQ(Fetch({.Url = Http("/loop")}).StatusText, TextFromUtf8("712 服务器未响应!"));
  EXPECT_EQ(Fetch({.Url = Http("/chain/3")}).Result, "end of chain");

  EXPECT_THAT(Fetch({.Url = Https("/redirect/302")}).Result, StartsWith("GET /echo HTTP/1.1\r\n")) << "https to https";
  // Never from https down to http: the redirect itself comes back.
  const Outcome down = Fetch({.Url = Https("/redirect/302?to=" + Server().HttpUrl("/echo"))});
  EXPECT_EQ(down.StatusText, "302 Found");
  EXPECT_EQ(down.RedirectLocation, Server().HttpUrl("/echo"));
  EXPECT_THAT(Fetch({.Url = Https("/echo")}).Result, StartsWith("GET /echo HTTP/1.1\r\n"));
}

TEST_F(WebRequestTest, CookieLineAndCredentialsNeverTravelToAnotherHost) {
  Inputs in;
  in.RequestCookies = Text("k=v");
  in.SiteUser = "velthorn";
  in.SitePassword = "pa55word";
  in.Url = Http("/redirect/302?to=/echo");
  const Outcome same = Fetch(in);
  EXPECT_THAT(same.Result, HasSubstr("\r\nCookie: k=v\r\n"));
  EXPECT_THAT(same.Result, HasSubstr("\r\nAuthorization: Basic "));
  in.Url = Http("/redirect/302?to=" + Server().OtherHttpUrl("/echo"));
  const Outcome other = Fetch(in);
  EXPECT_THAT(other.Result, StartsWith("GET /echo HTTP/1.1\r\n"));
  EXPECT_THAT(other.Result, Not(HasSubstr("Cookie:")));
  EXPECT_THAT(other.Result, Not(HasSubstr("Authorization:")));
}

TEST_F(WebRequestTest, ServerAndProxyCredentials) {
  EXPECT_EQ(Fetch({.Url = Http("/auth"), .SiteUser = "velthorn"}).StatusText, "401 Unauthorized");
  EXPECT_TRUE(recorder_.CallsOf("WinHttpSetCredentials").empty()) << "a user without a password sets nothing";
  const Outcome in = Fetch({.Url = Http("/auth"), .SiteUser = "velthorn", .SitePassword = "pa55word"});
  EXPECT_EQ(in.Result, "welcome velthorn");
  EXPECT_THAT(recorder_.CallsOf("WinHttpSetCredentials"), ElementsAre("WinHttpSetCredentials|h|0|1|velthorn|pa55word|null"));

  const Text authProxy = "127.0.0.1:" + std::to_string(Server().AuthProxyPort());
  EXPECT_EQ(Fetch({.Url = Http("/echo"), .ProxyAddress = authProxy}).StatusText, "407 Proxy Authentication Required");
  EXPECT_EQ(Fetch({.Url = Https("/echo"), .ProxyAddress = authProxy}).StatusText, "407 Proxy Authentication Required");
  recorder_.Calls.clear();
  const Outcome proxied =
      Fetch({.Url = Http("/echo"), .ProxyAddress = authProxy, .ProxyUser = "proxyuser", .ProxyPassword = "proxypass"});
  EXPECT_THAT(proxied.Result, HasSubstr("\r\nVia: 1.1 velthorn-proxy\r\n"));
  EXPECT_THAT(recorder_.CallsOf("WinHttpSetCredentials"),
              ElementsAre("WinHttpSetCredentials|h|1|1|proxyuser|proxypass|null"));
}

TEST_F(WebRequestTest, ProxyListNamesThePlainHttpSchemeOnlyForPlainAddresses) {
  const Text proxy = "127.0.0.1:" + std::to_string(Server().ProxyPort());
  const Outcome plain = Fetch({.Url = Http("/echo"), .ProxyAddress = proxy});
  EXPECT_THAT(recorder_.CallsOf("WinHttpOpen"), ElementsAre("WinHttpOpen|null|3|http=" + proxy + "|null|0"));
  EXPECT_THAT(plain.Result, HasSubstr("\r\nVia: 1.1 velthorn-proxy\r\n"));
  recorder_.Calls.clear();
  const Outcome secure = Fetch({.Url = Https("/echo"), .ProxyAddress = proxy});
  EXPECT_THAT(recorder_.CallsOf("WinHttpOpen"), ElementsAre("WinHttpOpen|null|3|" + proxy + "|null|0"));
  EXPECT_EQ(secure.StatusText, "200 OK");
  EXPECT_THAT(Fetch({.Url = Http("/_proxy-log")}).Result,
              HasSubstr("proxy CONNECT 127.0.0.1:" + std::to_string(Server().HttpsPort())));
}

TEST_F(WebRequestTest, DeclaredCharsetDecidesTheRecoding) {
  struct Case {
    std::string Page;
    bool Decoded;  // else the result is the body's bytes as they came
    const char* DecodedUtf8 = nullptr;  // the page in UTF-8 when it is not UTF-8 itself
  };
  const Case cases[] = {
      {"utf8", true},
      {"big5", true,
       "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=big5\"></head>"
       "<body>中文 big5 page</body></html>"},
      {"GBK", true, nullptr},   // the name in capitals goes through the stream (GBK in, GBK out)
      {"gbk", false},
      {"gb2312", false},
      {"late", false},          // the declaration starts after byte 1024
      {"unknown", false},       // a charset the decoder refuses leaves the text undecoded
      {"none", false},
  };
  for (const Case& c : cases) {
    window_.PendingMessageCalls = 0;
    const Outcome out = Fetch({.Url = Http("/charset/" + c.Page)});
    ASSERT_EQ(out.StatusText, "200 OK") << c.Page;
    if (!c.Decoded || c.Page == "GBK") {
      EXPECT_EQ(out.Result, out.ResponseBody) << c.Page;
    } else {
      EXPECT_EQ(out.Result, TextFromUtf8(c.DecodedUtf8 ? std::string(c.DecodedUtf8) : out.ResponseBody)) << c.Page;
      EXPECT_THAT(out.Result, HasSubstr("\xD6\xD0\xCE\xC4")) << c.Page;  // 中文 in code page 936
    }
    EXPECT_EQ(window_.PendingMessageCalls, HeaderLineCount(out.ResponseHeaders) + 1 + 9) << c.Page;
  }
}

TEST_F(WebRequestTest, ZeroByteEndsTheTextButNotTheBody) {
  const Outcome out = Fetch({.Url = Http("/charset/zero")});
  const std::size_t zero = out.ResponseBody.find('\0');
  ASSERT_NE(zero, std::string::npos);
  EXPECT_THAT(out.ResponseBody.substr(zero + 1), StartsWith("\xE4\xB8\xAD\xE6\x96\x87 after"));
  // Recoded from UTF-8 over every byte; the decoded text ends at the zero character.
  EXPECT_EQ(out.Result, TextFromUtf8(out.ResponseBody.substr(0, zero)));
}

TEST_F(WebRequestTest, WithoutTheStreamComponentThePageStaysUndecoded) {
  com::ScopedClassRegistration missing("Adodb.Stream", nullptr);
  const Outcome out = Fetch({.Url = Http("/charset/utf8")});
  EXPECT_EQ(out.Result, out.ResponseBody);
}

TEST_F(WebRequestTest, FaultsEndInTheirStatusWithWhatHadArrived) {
  struct Case {
    std::string Path;
    std::int32_t TimeoutSeconds;
    const char* Status;
    std::string Body;
  };
  const Case cases[] = {
      {"/fault/close", 2, "712 服务器未响应!", ""},
      {"/fault/garbage", 2, "712 服务器未响应!", ""},
      {"/fault/big-headers", 2, "712 服务器未响应!", ""},
      // A read that breaks off keeps the 713 message; the partial body is still returned.
      {"/fault/reset", 2, "713 读取数据失败!", std::string(5000, 'p')},
      {"/fault/drip?gap=1.5", 1, "713 读取数据失败!", "a"},
      // Each hop is a request of its own: the first one's header lines are gone when the
      // second response's folded line arrives.
      {"/redirect/302?to=/fault/folded", 2, "712 服务器未响应!", ""},
  };
  for (const Case& c : cases) {
    const Outcome out = Fetch({.Url = Http(c.Path), .TimeoutSeconds = c.TimeoutSeconds});
    EXPECT_EQ(out.StatusText, TextFromUtf8(c.Status)) << c.Path;
    EXPECT_EQ(out.Result, c.Body) << c.Path;
    if (c.Body.empty()) {
      EXPECT_EQ(out.ResponseBody, kUntouched) << c.Path;
    } else {
      EXPECT_EQ(out.ResponseBody, c.Body) << c.Path;
      EXPECT_THAT(out.ResponseHeaders, StartsWith("HTTP/1.1 200 OK\r\n")) << c.Path;
    }
  }
  EXPECT_EQ(Fetch({.Url = "http://127.0.0.1:1/", .TimeoutSeconds = 2}).StatusText, TextFromUtf8("711 发送请求失败!"));
}

TEST_F(WebRequestTest, FailedReadAndFailedAvailabilityQuery) {
  recorder_.FailingFunction = "WinHttpReadData";
  const Outcome broken = Fetch({.Url = Http("/echo")});
  EXPECT_EQ(broken.StatusText, TextFromUtf8("713 读取数据失败!"));
  EXPECT_EQ(broken.Result, "");
  EXPECT_EQ(broken.ResponseBody, "");
  EXPECT_THAT(broken.ResponseHeaders, StartsWith("HTTP/1.1 200 OK"));
  // A failed availability query leaves the body unfinished as well: not reported as complete.
  recorder_.FailingFunction = "WinHttpQueryDataAvailable";
  const Outcome ended = Fetch({.Url = Http("/echo")});
  EXPECT_EQ(ended.StatusText, TextFromUtf8("713 读取数据失败!"));
  EXPECT_EQ(ended.Result, "");
  EXPECT_THAT(ended.ResponseHeaders, StartsWith("HTTP/1.1 200 OK"));
  recorder_.FailingFunction.clear();
}

TEST_F(WebRequestTest, LargeBodyArrivesWhole) {
  const Outcome out = Fetch({.Url = Http("/bytes/5000000")});
  EXPECT_EQ(out.ResponseBody.size(), 5000000u);
  EXPECT_EQ(out.Result, out.ResponseBody);
  EXPECT_EQ(out.Result.substr(0, 10), "0123456789");
}

TEST_F(WebRequestTest, BodyBeyondTheLimitEndsReadingWithWhatArrived) {
  Text status;
  std::string cause;
  const Text page = WebRequest({.Url = Http("/bytes/" + std::to_string(kMaxResponseBodyBytes + 5000)),
                                .StatusText = &status,
                                .FailureCause = &cause});
  EXPECT_EQ(status, TextFromUtf8("713 读取数据失败!"));
  EXPECT_EQ(page.size(), kMaxResponseBodyBytes);
  EXPECT_EQ(page.substr(0, 10), "0123456789");
  EXPECT_EQ(cause, "body limit (256 MiB) reached");
}

TEST_F(WebRequestTest, NestedRequestFromAMessageLeavesTheOuterOneIntact) {
  Text inner;
  window_.OnPendingMessages = [&] {
    if (inner.empty()) inner = WebRequest(Http("/chunked"));
  };
  const Outcome out = Fetch({.Url = Http("/cookies")});
  window_.OnPendingMessages = nullptr;
  EXPECT_EQ(inner, "first second third");
  EXPECT_EQ(out.Result, "cookies");
  EXPECT_EQ(out.StatusText, "200 OK");
}

// The number of lines of the echoed request that name the header.
int LinesNamed(const Text& echoed, const std::string& name) {
  int count = 0;
  for (std::size_t at = echoed.find("\r\n" + name); at != Text::npos; at = echoed.find("\r\n" + name, at + 2)) ++count;
  return count;
}

TEST_F(WebRequestTest, TheStacksCookiesAndTheCallersTravelInOneCookieLine) {
  const Outcome out = Fetch({.Url = Http("/set-cookie-redirect"), .RequestCookies = Text("k=v")});
  ASSERT_EQ(out.StatusText, "200 OK");
  EXPECT_EQ(LinesNamed(out.Result, "Cookie:"), 1) << out.Result;
  const std::size_t line = out.Result.find("\r\nCookie: ");
  const Text cookies = out.Result.substr(line, out.Result.find("\r\n", line + 2) - line);
  EXPECT_THAT(cookies, HasSubstr("sid=abc"));
  EXPECT_THAT(cookies, HasSubstr("k=v"));
}

TEST_F(WebRequestTest, RedirectsFollowOneSetOfRules) {
  struct Case {
    std::string Path;
    std::int32_t Method;
    const char* Status;    // in UTF-8
    std::string ResultStart;
    std::string Cause;
  };
  const Case cases[] = {
      {"/redirect/303?to=/echo", 1, "200 OK", "GET /echo HTTP/1.1\r\n", ""},
      {"/redirect/302?to=/echo", 1, "200 OK", "GET /echo HTTP/1.1\r\n", ""},
      {"/redirect/307?to=/echo", 1, "200 OK", "POST /echo HTTP/1.1\r\n", ""},
      {"/redirect/308?to=/echo", 3, "200 OK", "PUT /echo HTTP/1.1\r\n", ""},
      {"/redirect/303?to=/echo", 2, "200 OK", "", ""},  // a HEAD stays a HEAD
      {"/redirect/301?to=../echo?x=1", 0, "200 OK", "GET /echo?x=1 HTTP/1.1\r\n", ""},
      {"/chain/10", 0, "200 OK", "end of chain", ""},
      {"/chain/11", 0, "712 服务器未响应!", "", "more than 10 redirects"},
      {"/redirect/302?to=ftp://127.0.0.1/", 0, "302 Found", "moved", ""},  // not followed
      // A redirect whose own body never ends holds nothing up: that body is never read.
      {"/fault/endless-redirect", 0, "200 OK", "GET /echo HTTP/1.1\r\n", ""},
      {"/loop", 0, "712 服务器未响应!", "", "more than 10 redirects"},
  };
  for (const Case& c : cases) {
    const bool sendsBody = c.Method == 1 || c.Method == 3;
    const Outcome out = Fetch({.Url = Http(c.Path), .MethodIndex = c.Method, .PostData = sendsBody ? "posted" : ""});
    EXPECT_EQ(out.StatusText, TextFromUtf8(c.Status)) << c.Path << " " << c.Method;
    EXPECT_THAT(out.Result, StartsWith(c.ResultStart)) << c.Path << " " << c.Method;
    EXPECT_EQ(out.Cause, c.Cause) << c.Path;
    const bool bodyKept = c.ResultStart.starts_with("POST") || c.ResultStart.starts_with("PUT");
    EXPECT_EQ(out.Result.ends_with("\r\n\r\nposted"), bodyKept) << c.Path << " " << c.Method;
  }
}

TEST_F(WebRequestTest, OnlyAResponsesFirstLineIsItsStatusLine) {
  const Outcome bogus = Fetch({.Url = Http("/broken/status-like-header")});
  EXPECT_EQ(bogus.StatusText, "200 OK");
  EXPECT_EQ(bogus.Result, "real body");
  const Outcome lookalike = Fetch({.Url = Http("/broken/redirect-like-header")});
  EXPECT_EQ(lookalike.StatusText, "200 OK");
  EXPECT_EQ(lookalike.Result, "real body") << "a header line is no redirect";
  EXPECT_EQ(lookalike.RedirectLocation, "/echo");
  const Outcome flood = Fetch({.Url = Http("/broken/status-like-flood")});
  EXPECT_EQ(flood.StatusText, TextFromUtf8("712 服务器未响应!"));
  EXPECT_EQ(flood.Cause, "header block beyond 64 KiB");
}

TEST_F(WebRequestTest, ATotalTimeLimitEndsTheCallWithThePhasesStatus) {
  struct Case {
    std::string Path;
    const char* Status;  // in UTF-8
    std::string Cause;
  };
  // Every piece comes well within the five-second time-out of each phase.
  const Case cases[] = {
      {"/broken/drip-body?count=40&gap=0.2", "713 读取数据失败!", "total time limit reached while reading the body"},
      {"/broken/drip-continue?count=40&gap=0.2", "712 服务器未响应!",
       "total time limit reached while waiting for the headers"},
      {"/broken/drip-headers?count=40&gap=0.2", "712 服务器未响应!",
       "total time limit reached while waiting for the headers"},
  };
  for (const Case& c : cases) {
    const RequestDeadline deadline = RequestClock::now() + std::chrono::milliseconds(1000);
    const Outcome out = Fetch({.Url = Http(c.Path), .TimeoutSeconds = 5, .Deadline = deadline});
    EXPECT_EQ(out.StatusText, TextFromUtf8(c.Status)) << c.Path;
    EXPECT_EQ(out.Cause, c.Cause) << c.Path;
    if (c.Path.find("drip-body") != std::string::npos) {
      EXPECT_THAT(out.ResponseBody, StartsWith("x")) << "what had arrived is kept";
      EXPECT_LT(out.ResponseBody.size(), 40u);
      EXPECT_EQ(out.Result, out.ResponseBody);
    }
  }
  // A call that starts after its deadline has passed sends nothing.
  recorder_.Calls.clear();
  const Outcome spent = Fetch({.Url = Http("/echo"), .Deadline = RequestClock::now()});
  EXPECT_EQ(spent.StatusText, TextFromUtf8("711 发送请求失败!"));
  EXPECT_EQ(spent.Cause, "total time limit reached while connecting");
  EXPECT_TRUE(recorder_.CallsOf("WinHttpSendRequest").empty());
  const Outcome unlimited = Fetch({.Url = Http("/echo")});
  EXPECT_EQ(unlimited.StatusText, "200 OK") << "no limit without a deadline";
  EXPECT_EQ(unlimited.Cause, "");
}

TEST_F(WebRequestTest, TheFailureCauseSaysWhyACallFailed) {
  struct Case {
    Text Url;
    const char* Status;  // in UTF-8
    std::string Cause;   // its start
  };
  const Case cases[] = {
      {Http("/echo"), "200 OK", ""},
      {Http("/status/404"), "404 Not Found", ""},
      {"", "701 解析URL地址失败!", "address not understood"},
      {"http://127.0.0.1:1/", "711 发送请求失败!", "connection refused"},
      {"http://nosuch.invalid/", "711 发送请求失败!", "host not found: nosuch.invalid"},
      {Http("/fault/stall?gap=1.5"), "712 服务器未响应!", "time-out while waiting for the headers"},
      {Http("/fault/garbage"), "712 服务器未响应!", "malformed response"},
      // The limit is named whether many lines pass it or a single one does.
      {Http("/fault/big-headers"), "712 服务器未响应!", "header block beyond 64 KiB"},
      {Http("/fault/long-header-line"), "712 服务器未响应!", "header block beyond 64 KiB"},
      {Http("/broken/short-body"), "713 读取数据失败!",
       "body broke off: transfer closed with 990 bytes remaining to read"},
      {Http("/broken/bad-chunk"), "713 读取数据失败!", "bad chunked encoding"},
      {Http("/fault/drip?gap=1.5"), "713 读取数据失败!", "time-out while reading the body"},
  };
  for (const Case& c : cases) {
    const Outcome out = Fetch({.Url = c.Url, .TimeoutSeconds = 1});  // its Cause preset to another text
    EXPECT_EQ(out.StatusText, TextFromUtf8(c.Status)) << c.Url;
    EXPECT_THAT(out.Cause, StartsWith(c.Cause)) << c.Url;
    if (c.Cause.empty()) {
      EXPECT_EQ(out.Cause, "") << c.Url;
    }
  }
  const std::string bundle = Server().CaBundle();
  ::setenv("VELTHORN_CA_BUNDLE", "/nonexistent/ca.pem", 1);
  const Outcome missing = Fetch({.Url = Https("/echo")});
  EXPECT_EQ(missing.StatusText, TextFromUtf8("711 发送请求失败!"));
  EXPECT_EQ(missing.Cause, "CA bundle file missing: /nonexistent/ca.pem");
  ::unsetenv("VELTHORN_CA_BUNDLE");
  EXPECT_THAT(Fetch({.Url = Https("/echo")}).Cause, StartsWith("certificate not trusted: "));
  ::setenv("VELTHORN_CA_BUNDLE", bundle.c_str(), 1);
}

// Collects what the sink is given; refuses once it holds `refuseBeyond` bytes.
class CollectingSink : public ResponseBodySink {
 public:
  explicit CollectingSink(std::size_t refuseBeyond = ByteBuffer::npos) : refuseBeyond_(refuseBeyond) {}
  bool Take(std::string_view bytes) override {
    if (Bytes.size() >= refuseBeyond_) return false;
    Bytes.append(bytes);
    return true;
  }
  ByteBuffer Bytes;

 private:
  std::size_t refuseBeyond_;
};

TEST_F(WebRequestTest, ABodySinkTakesTheBodyAsItArrivesAndNothingIsKept) {
  CollectingSink sink;
  Text status = kUntouched;
  ByteBuffer body = kUntouched;
  const Text result =
      WebRequest({.Url = Http("/bytes/3000000"), .StatusText = &status, .ResponseBody = &body, .BodySink = &sink});
  EXPECT_EQ(status, "200 OK");
  EXPECT_EQ(result, "");
  EXPECT_EQ(body, kUntouched);
  ASSERT_EQ(sink.Bytes.size(), 3000000u);
  EXPECT_EQ(sink.Bytes.substr(0, 12), "0123456789ab");

  CollectingSink refusing(1);
  std::string cause;
  WebRequest({.Url = Http("/bytes/3000000"), .StatusText = &status, .BodySink = &refusing, .FailureCause = &cause});
  EXPECT_EQ(status, TextFromUtf8("713 读取数据失败!"));
  EXPECT_EQ(cause, "the body could not be stored");
}

}  // namespace
}  // namespace velthorn
