// WebRequest's options for watch's requests against the local forum server: the header block
// as given, bodies decoded by the stack or (where the stack cannot) by zlib with the body
// bound on the decoded body, and a session the caller keeps across calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "http/request_session.h"
#include "http/web_request.h"
#include "seams/system_bindings.h"
#include "support/test_server.h"
#include "winapi/winhttp/winhttp_standin.h"

namespace velthorn {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using testing::TestServer;

Text Http(const std::string& path) { return TestServer::Shared().HttpUrl(path); }

// A stack without the decompression option, as WinHTTP before Windows 8.1: the option is
// refused, every other call goes to the stack.
BOOL WINAPI SetOptionWithoutDecompression(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length) {
  if (option == WINHTTP_OPTION_DECOMPRESSION) return FALSE;
  static const auto stack =
      reinterpret_cast<PFN_WinHttpSetOption>(BindEntry(WinHttpBindings[kWinHttpSetOption]));
  return stack(handle, option, buffer, length);
}

class WebRequestDecoding : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TestServer::Shared().Ready());
    handles_ = standin::WinHttpOpenHandleCount();
    if (!StackDecodes()) {
      withoutOption_.emplace(kWinHttpSetOption,
                             reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&SetOptionWithoutDecompression)));
    }
  }
  void TearDown() override {
    withoutOption_.reset();
    EXPECT_EQ(standin::WinHttpOpenHandleCount(), handles_) << "every handle is closed";
  }
  static bool StackDecodes() { return GetParam(); }

  struct Answer {
    Text Page;
    Text Status;
    ByteBuffer Body;
    std::string Cause;
  };
  static Answer Fetch(const std::string& path, bool decompress = true) {
    Answer answer;
    answer.Page = WebRequest({.Url = Http(path),
                              .ExtraHeaders = "User-Agent: decoding-test",
                              .StatusText = &answer.Status,
                              .ResponseBody = &answer.Body,
                              .FailureCause = &answer.Cause,
                              .HeadersAsGiven = true,
                              .Decompress = decompress});
    return answer;
  }

 private:
  std::size_t handles_ = 0;
  std::optional<ScopedBinding> withoutOption_;
};

TEST_P(WebRequestDecoding, CompressedPagesComeDecodedTheirLengthLineNotwithstanding) {
  const std::string thread = "/watch/thread-7201-1.html";
  struct Case {
    std::string Setting;  // of watched thread 7201; empty: the server's /gzip page
    std::string Path;
    std::string Start;
  };
  const Case cases[] = {
      {"", "/gzip", "compressed text"},
      {"encode=gzip", thread, "<html><head>"},
      {"encode=deflate", thread, "<html><head>"},
      {"encode=raw-deflate", thread, "<html><head>"},
  };
  for (const Case& c : cases) {
    if (!c.Setting.empty()) Fetch("/watch/set/7201?" + c.Setting);
    const Answer answer = Fetch(c.Path);
    EXPECT_THAT(answer.Status, StartsWith("200")) << c.Setting << " " << answer.Cause;
    EXPECT_THAT(answer.Page, StartsWith(c.Start)) << c.Setting;
    EXPECT_THAT(answer.Body, StartsWith(c.Start)) << c.Setting;
    EXPECT_EQ(answer.Cause, "") << c.Setting;
  }
  // The request names what it can take: gzip and deflate at least.
  const Answer echo = Fetch("/echo");
  EXPECT_THAT(echo.Page, AllOf(HasSubstr("\r\nAccept-Encoding: "), HasSubstr("gzip"), HasSubstr("deflate")));
  // Without the option the body is as it was sent.
  EXPECT_THAT(Fetch("/gzip", /*decompress=*/false).Body, StartsWith("\x1f\x8b"));
}

TEST_P(WebRequestDecoding, ABombEndsAtTheBodyBoundNamingIt) {
  const Answer answer = Fetch("/watch/bomb?size=1073741824");
  EXPECT_THAT(answer.Status, StartsWith("713 "));
  EXPECT_EQ(answer.Cause, "body limit (256 MiB) reached");
  EXPECT_EQ(answer.Body.size(), std::size_t{256} << 20);
}

TEST_P(WebRequestDecoding, BrokenEncodedDataIsABodyThatBrokeOff) {
  Fetch("/watch/set/7202?encode=broken-gzip");
  const Answer answer = Fetch("/watch/thread-7202-1.html");
  EXPECT_THAT(answer.Status, StartsWith("713 "));
  EXPECT_THAT(answer.Cause, HasSubstr("broke off")) << answer.Cause;
}

INSTANTIATE_TEST_SUITE_P(ByTheStackOrByZlib, WebRequestDecoding, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "ByTheStack" : "ByZlib";
                         });

// Only the caller's lines go out (and the Cookie line of the cookies given): none of the
// window's MSIE agent, charset names as encodings or form type.
TEST(WebRequestHeaders, AsGivenTheCallersLinesAreTheWholeBlock) {
  ASSERT_TRUE(TestServer::Shared().Ready());
  Text cookies = "sid=1";
  const Text echo = WebRequest({.Url = Http("/echo"),
                                .RequestCookies = &cookies,
                                .ExtraHeaders = "User-Agent: watch-agent/2\r\nX-Asked: yes",
                                .HeadersAsGiven = true});
  EXPECT_THAT(echo, AllOf(HasSubstr("\r\nUser-Agent: watch-agent/2\r\n"), HasSubstr("\r\nX-Asked: yes\r\n"),
                          HasSubstr("\r\nCookie: sid=1\r\n")));
  EXPECT_THAT(echo, AllOf(Not(HasSubstr("MSIE")), Not(HasSubstr("GB2312")), Not(HasSubstr("Content-Type")),
                          Not(HasSubstr("Cache-Control")), Not(HasSubstr("Accept-Language"))));
  const Text window = WebRequest(Http("/echo"));
  EXPECT_THAT(window, AllOf(HasSubstr("MSIE 9.0"), HasSubstr("Accept-Encoding: gbk, GB2312")));
}

// A session the caller keeps serves many calls and is left open by each of them.
TEST(WebRequestSession, AKeptSessionServesManyCallsAndStaysOpen) {
  ASSERT_TRUE(TestServer::Shared().Ready());
  const std::size_t before = standin::WinHttpOpenHandleCount();
  {
    const RequestSession session(Text(), /*secure=*/false);
    ASSERT_NE(session.Handle(), nullptr);
    for (int call = 0; call < 3; ++call) {
      Text status;
      const Text page = WebRequest({.Url = Http("/echo"), .StatusText = &status, .Session = &session});
      EXPECT_THAT(status, StartsWith("200")) << call;
      EXPECT_THAT(page, StartsWith("GET /echo HTTP/1.1"));
      EXPECT_EQ(standin::WinHttpOpenHandleCount(), before + 1) << "the session alone is still open";
    }
    // The session's proxy is the one its requests take.
    const RequestSession proxied("127.0.0.1:" + std::to_string(TestServer::Shared().ProxyPort()), false);
    EXPECT_THAT(WebRequest({.Url = Http("/echo"), .Session = &proxied}), HasSubstr("\r\nVia: 1.1 velthorn-proxy"));
  }
  EXPECT_EQ(standin::WinHttpOpenHandleCount(), before);
}

}  // namespace
}  // namespace velthorn
