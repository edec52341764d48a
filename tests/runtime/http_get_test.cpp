// HttpGet against a scripted loopback server: the request on the wire, raw bodies of any
// status, broken-off bodies, failures and the redirect rules.
#include "runtime/http_get.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "runtime/scripted_http_server.h"
#include "http/request_limits.h"
#include "support/test_server.h"

namespace velthorn {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing_support::ScriptedHttpServer;

std::string Response(const std::string& statusLine, const std::string& body, const std::string& extraHeaders = "") {
  return statusLine + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

std::string PathOf(const std::string& head) {
  const auto start = head.find(' ') + 1;
  return head.substr(start, head.find(' ', start) - start);
}

TEST(HttpGetRequest, SendsOnePlainHttp10GetWithTheUserAgentAndNoCache) {
  ScriptedHttpServer server([](const std::string&) { return Response("HTTP/1.0 200 OK", "hello"); });
  // A proxy in the environment must not be used: it points nowhere.
  ::setenv("http_proxy", "http://127.0.0.1:9", 1);
  ::setenv("ALL_PROXY", "http://127.0.0.1:9", 1);
  const ByteBuffer body = HttpGet(server.Url("/forum/thread-101-1.html?x=1")).Body;
  ::unsetenv("http_proxy");
  ::unsetenv("ALL_PROXY");

  EXPECT_EQ(body, "hello");
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string head = server.Requests()[0];
  EXPECT_THAT(head, ::testing::StartsWith("GET /forum/thread-101-1.html?x=1 HTTP/1.0\r\n"));
  EXPECT_THAT(head, HasSubstr("\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"));
  EXPECT_THAT(head, HasSubstr("\r\nAccept: */*\r\n"));
  EXPECT_THAT(head, HasSubstr("\r\nPragma: no-cache\r\n"));
  EXPECT_THAT(head, Not(HasSubstr("Accept-Encoding")));
}

TEST(HttpGetBody, ComesBackRawWhateverTheStatus) {
  static constexpr char kPage[] = "<html>\xD6\xD0\x00tail";
  const std::string page(kPage, sizeof kPage - 1);
  ScriptedHttpServer server([&](const std::string&) {
    return Response("HTTP/1.1 404 Not Found", page, "Content-Encoding: gzip\r\nContent-Type: text/html\r\n");
  });
  EXPECT_EQ(HttpGet(server.Url("/missing")).Body, page);
}

TEST(HttpGetBody, KeepsWhatArrivedWhenTheConnectionBreaksOff) {
  ScriptedHttpServer server([](const std::string&) {
    return std::string("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nfirst part");
  });
  EXPECT_EQ(HttpGet(server.Url("/cut")).Body, "first part");
}

TEST(HttpGetBody, EndsAtTheLimitWithWhatArrived) {
  velthorn::testing::TestServer& server = velthorn::testing::TestServer::Shared();
  ASSERT_TRUE(server.Ready());
  const ByteBuffer body = HttpGet(server.HttpUrl("/bytes/" + std::to_string(kMaxResponseBodyBytes + 5000))).Body;
  EXPECT_EQ(body.size(), kMaxResponseBodyBytes);
  EXPECT_EQ(body.substr(0, 10), "0123456789");
}

TEST(HttpGetFailure, EmptyAddressAndRefusedConnectionGiveNothing) {
  EXPECT_EQ(HttpGet("").Body, "");
  std::string deadUrl;
  {
    ScriptedHttpServer server([](const std::string&) { return std::string(); });
    deadUrl = server.Url("/gone");
  }
  EXPECT_EQ(HttpGet(deadUrl).Body, "");
  EXPECT_EQ(HttpGet("not an address").Body, "");
  EXPECT_EQ(HttpGet("file:///etc/hostname").Body, "");
}

TEST(HttpGetFailure, HttpsIsVerifiedAndAPlainServerFailsTheHandshake) {
  ScriptedHttpServer server([](const std::string&) { return Response("HTTP/1.0 200 OK", "plain"); });
  std::string url = server.Url("/");
  url.replace(0, 4, "https");
  EXPECT_EQ(HttpGet(url).Body, "");
}

// A server whose /hop/N redirects to /hop/N-1 (relative Location) and /hop/0 answers.
std::string RedirectChain(const std::string& head) {
  const std::string path = PathOf(head);
  const int left = std::atoi(path.substr(path.rfind('/') + 1).c_str());
  if (left == 0) return Response("HTTP/1.1 200 OK", "arrived");
  return Response("HTTP/1.1 302 Found", "moved", "Location: /hop/" + std::to_string(left - 1) + "\r\n");
}

TEST(HttpGetRedirect, FollowsUpToTenHops) {
  ScriptedHttpServer server(RedirectChain);
  EXPECT_EQ(HttpGet(server.Url("/hop/3")).Body, "arrived");
  EXPECT_EQ(server.Requests().size(), 4u);
  EXPECT_THAT(server.Requests()[3], ::testing::StartsWith("GET /hop/0 HTTP/1.0\r\n"));
  EXPECT_EQ(HttpGet(server.Url("/hop/10")).Body, "arrived");
}

TEST(HttpGetRedirect, MoreThanTenHopsFail) {
  ScriptedHttpServer server(RedirectChain);
  const HttpGetResult result = HttpGet(server.Url("/hop/11"));
  EXPECT_EQ(result.Body, "");
  EXPECT_EQ(result.Cause, "more than 10 redirects");
  EXPECT_EQ(server.Requests().size(), 11u);
}

// The redirect rules of every client: which statuses redirect, relative and absolute
// addresses. A server whose /status/N answers N with a Location to /arrived (with
// "?absolute", an absolute one, built from the request's Host line).
TEST(HttpGetRedirect, FollowsTheRedirectsThatEveryClientFollows) {
  ScriptedHttpServer server([](const std::string& head) {
    const std::string path = PathOf(head);
    if (path == "/arrived") return Response("HTTP/1.1 200 OK", "arrived");
    const std::string status = path.substr(std::string("/status/").size(), 3);
    std::string location = "/arrived";
    if (path.ends_with("?absolute")) {
      const std::size_t host = head.find("\r\nHost: ") + 8;
      location = "http://" + head.substr(host, head.find("\r\n", host) - host) + location;
    }
    return Response("HTTP/1.1 " + status + " Moved", "page of " + status, "Location: " + location + "\r\n");
  });
  struct Case {
    std::string Path;
    ByteBuffer Body;
  };
  const Case cases[] = {
      {"/status/301", "arrived"},          {"/status/302", "arrived"},
      {"/status/303", "arrived"},          {"/status/307", "arrived"},
      {"/status/308?absolute", "arrived"},
      // No redirect by the rules, whatever Location says: the response is the answer.
      {"/status/300", "page of 300"},      {"/status/305", "page of 305"},
      {"/status/200", "page of 200"},
  };
  for (const Case& c : cases) {
    const HttpGetResult result = HttpGet(server.Url(c.Path));
    EXPECT_EQ(result.Body, c.Body) << c.Path;
    EXPECT_EQ(result.Cause, "") << c.Path;
  }
}

// Over TLS against the local forum server, whose test CA VELTHORN_CA_BUNDLE names.
TEST(HttpGetTls, VerifiesTheServerAndNeverRedirectsFromHttpsToHttp) {
  velthorn::testing::TestServer& server = velthorn::testing::TestServer::Shared();
  ASSERT_TRUE(server.Ready());
  EXPECT_THAT(HttpGet(server.HttpsUrl("/echo")).Body, ::testing::StartsWith("GET /echo HTTP/1.0"));
  // https -> https is followed.
  EXPECT_THAT(HttpGet(server.HttpsUrl("/redirect/302?to=" + server.HttpsUrl("/echo"))).Body,
              ::testing::StartsWith("GET /echo HTTP/1.0"));
  // https -> http is not: the redirect response itself comes back, and /echo is never asked.
  const ByteBuffer refused = HttpGet(server.HttpsUrl("/redirect/302?to=" + server.HttpUrl("/echo"))).Body;
  EXPECT_THAT(refused, Not(HasSubstr("GET /echo")));
  // http -> https is followed.
  EXPECT_THAT(HttpGet(server.HttpUrl("/redirect/301?to=" + server.HttpsUrl("/echo"))).Body,
              ::testing::StartsWith("GET /echo HTTP/1.0"));

  // Without the test CA the certificate is not trusted and nothing comes back.
  const std::string bundle = std::getenv("VELTHORN_CA_BUNDLE");
  ::unsetenv("VELTHORN_CA_BUNDLE");
  EXPECT_EQ(HttpGet(server.HttpsUrl("/echo")).Body, "");
  ::setenv("VELTHORN_CA_BUNDLE", bundle.c_str(), 1);
}

// However the server drips, the download ends at the caller's limit (and at 120 s without one).
TEST(HttpGetLimits, ATotalTimeLimitEndsADrippingDownloadWithWhatHadArrived) {
  velthorn::testing::TestServer& server = velthorn::testing::TestServer::Shared();
  ASSERT_TRUE(server.Ready());
  const auto inASecond = [] { return RequestClock::now() + std::chrono::milliseconds(1000); };
  const HttpGetResult dripping = HttpGet(server.HttpUrl("/broken/drip-body?count=40&gap=0.2"), inASecond());
  EXPECT_THAT(dripping.Body, ::testing::StartsWith("x"));
  EXPECT_LT(dripping.Body.size(), 40u);
  EXPECT_EQ(dripping.Cause, "total time limit reached while reading the body");
  const HttpGetResult continuing = HttpGet(server.HttpUrl("/broken/drip-continue?count=40&gap=0.2"), inASecond());
  EXPECT_EQ(continuing.Body, "");
  EXPECT_EQ(continuing.Cause, "total time limit reached while waiting for the headers");
  // The status line has come, the header block has not ended: still the wait for the headers.
  const HttpGetResult slowHeaders = HttpGet(server.HttpUrl("/broken/drip-headers?count=40&gap=0.2"), inASecond());
  EXPECT_EQ(slowHeaders.Body, "");
  EXPECT_EQ(slowHeaders.Cause, "total time limit reached while waiting for the headers");
  const HttpGetResult unlimited = HttpGet(server.HttpUrl("/broken/drip-body?count=3&gap=0.1"));
  EXPECT_EQ(unlimited.Body, "xxx");
  EXPECT_EQ(unlimited.Cause, "");
}

// A server that takes the connection and never answers ends the download at the receive
// limit, long before it would have answered ("late").
TEST(HttpGetLimits, TheReceiveLimitEndsADownloadThatGetsNoAnswer) {
  velthorn::testing::TestServer& server = velthorn::testing::TestServer::Shared();
  ASSERT_TRUE(server.Ready());
  const auto start = std::chrono::steady_clock::now();
  const HttpGetResult silent = HttpGet(server.HttpUrl("/fault/stall?gap=20"), {.Receive = std::chrono::milliseconds(1000)});
  EXPECT_EQ(silent.Body, "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "waited for the server";
  EXPECT_EQ(silent.Cause, "time-out while waiting for the headers");
}

TEST(HttpGetLimits, TheCauseOfAFailureIsTold) {
  velthorn::testing::TestServer& server = velthorn::testing::TestServer::Shared();
  ASSERT_TRUE(server.Ready());
  struct Case {
    std::string Url;
    ByteBuffer Body;
    std::string Cause;
  };
  const Case cases[] = {
      {"http://127.0.0.1:1/", "", "connection refused"},
      {server.HttpUrl("/broken/short-body"), "0123456789",
       "body broke off: transfer closed with 990 bytes remaining to read"},
      {server.HttpUrl("/status/404"), "page for status 404", ""},
      // An address the stack cannot take (a control character in it) reached no server at all.
      {server.HttpUrl("/echo\x1b[2J"), "", "address not understood"},
      {"", "", "no address"},
      {server.HttpUrl("/loop"), "", "more than 10 redirects"},
      // The header limit is named, whether many lines pass it or a single one does.
      {server.HttpUrl("/fault/big-headers"), "", "header block beyond 64 KiB"},
      {server.HttpUrl("/fault/long-header-line"), "", "header block beyond 64 KiB"},
  };
  for (const Case& c : cases) {
    const HttpGetResult result = HttpGet(c.Url);
    EXPECT_EQ(result.Body, c.Body) << c.Url;
    EXPECT_EQ(result.Cause, c.Cause) << c.Url;
  }
}

// Downloads side by side on separate threads, each with its own limit and its own cause.
TEST(HttpGetLimits, ThreadsDownloadSideBySideEachUnderItsOwnLimit) {
  velthorn::testing::TestServer& server = velthorn::testing::TestServer::Shared();
  ASSERT_TRUE(server.Ready());
  constexpr int kThreads = 6;
  std::vector<std::string> causes(kThreads);
  std::vector<ByteBuffer> bodies(kThreads);
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      HttpGetResult result;
      if (thread % 2 == 0) {
        result = HttpGet(server.HttpUrl("/broken/drip-body?count=20&gap=0.2"),
                         RequestClock::now() + std::chrono::milliseconds(600));
      } else {
        result = HttpGet(server.HttpUrl("/echo?thread=" + std::to_string(thread)));
      }
      bodies[thread] = std::move(result.Body);
      causes[thread] = std::move(result.Cause);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int thread = 0; thread < kThreads; ++thread) {
    if (thread % 2 == 0) {
      EXPECT_EQ(causes[thread], "total time limit reached while reading the body") << thread;
      EXPECT_LT(bodies[thread].size(), 20u) << thread;
    } else {
      EXPECT_EQ(causes[thread], "") << thread;
      EXPECT_THAT(bodies[thread], ::testing::StartsWith("GET /echo?thread=" + std::to_string(thread) + " HTTP/1.0"));
    }
  }
}

}  // namespace
}  // namespace velthorn
