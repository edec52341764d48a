// The WinHTTP stand-in against the local forum server: address parts, handle rules, the
// request as sent, responses (a redirect among them, never followed), the session's cookies,
// credentials, proxies, TLS and the failure stages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "support/test_server.h"
#include "winhttp_exchange.h"
#include "winapi/last_error.h"
#include "winapi/winhttp/winhttp_standin.h"

namespace velthorn::testing {
namespace {

using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

class WinHttpStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, so no test runs against a server that did not
    // start. TearDown still runs, with the count left at 0.
    ASSERT_TRUE(Server().Ready());
    openHandlesBefore_ = standin::WinHttpOpenHandleCount();
  }
  // When an ASSERT ends a test early, its handles stay open and this check fails as well; the
  // earlier failure is then the one to look at.
  void TearDown() override { EXPECT_EQ(standin::WinHttpOpenHandleCount(), openHandlesBefore_); }
  static TestServer& Server() { return TestServer::Shared(); }
  static std::u16string Http(const std::string& path) { return Wide(Server().HttpUrl(path)); }
  static std::u16string Https(const std::string& path) { return Wide(Server().HttpsUrl(path)); }
  // Host and port without a scheme, the form an entry of a proxy list takes, unlike the full
  // addresses from Http and Https.
  static std::u16string Local(int port) { return u"127.0.0.1:" + Wide(std::to_string(port)); }

 private:
  std::size_t openHandlesBefore_ = 0;
};

// One session's GET requests in turn, each path on a request of its own with its own header
// lines (the session's cookie store carries from one to the next), cookies switched off on
// every request when `disableCookies`; each body as it came.
std::vector<std::string> SessionBodies(const std::vector<std::pair<std::u16string, std::u16string>>& pathsAndHeaders,
                                       bool disableCookies = false) {
  HINTERNET session = standin::WinHttpOpen(nullptr, 1, u"", nullptr, 0);
  HINTERNET connection =
      standin::WinHttpConnect(session, u"127.0.0.1", INTERNET_PORT(TestServer::Shared().HttpPort()), 0);
  // One entry goes in for each path, even when the body is empty, so callers can match bodies to
  // paths by index.
  std::vector<std::string> bodies;
  for (const auto& [path, headers] : pathsAndHeaders) {
    HINTERNET request = standin::WinHttpOpenRequest(connection, u"GET", path.c_str(), nullptr, nullptr, nullptr, 0);
    DWORD feature = WINHTTP_DISABLE_COOKIES;
    // The switch is set on the request, not the session, so it has to be repeated for each one,
    // and before the send.
    if (disableCookies) {
      EXPECT_TRUE(standin::WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &feature, sizeof feature));
    }
    if (!headers.empty()) {
      EXPECT_TRUE(standin::WinHttpAddRequestHeaders(request, headers.c_str(), DWORD(-1), WINHTTP_ADDREQ_FLAG_ADD));
    }
    // EXPECT and not ASSERT: a function that returns a value cannot use ASSERT, and going on means
    // the handles are still closed below.
    EXPECT_TRUE(standin::WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0)) << Narrow(path);
    EXPECT_TRUE(standin::WinHttpReceiveResponse(request, nullptr)) << Narrow(path);
    std::string body;
    char buffer[4096];
    // A successful read of zero bytes marks the end of the body, so the loop needs both
    // conditions. Each read may bring less than the buffer holds, hence the append by count.
    DWORD read = 0;
    while (standin::WinHttpReadData(request, buffer, sizeof buffer, &read) && read > 0) body.append(buffer, read);
    bodies.push_back(std::move(body));
    standin::WinHttpCloseHandle(request);
  }
  for (HINTERNET handle : {connection, session}) standin::WinHttpCloseHandle(handle);
  return bodies;
}

// One address and the parts expected of it. Port is the one in force, so it holds the scheme's
// default where the address names none. Extra runs from the question mark to the end, fragment
// included.
struct CrackCase {
  std::u16string Url;
  INTERNET_SCHEME Scheme;
  std::u16string Host;
  INTERNET_PORT Port;
  std::u16string Path;
  std::u16string Extra;
};

TEST(WinHttpCrackUrl, SplitsAddressesIntoPointersIntoTheCallersString) {
  // The first address gives host example.com, port 80 from its scheme, path /a/b and extra
  // ?x=1#top. The others fix the edges: a host keeps its letter case, a missing path stays empty
  // and does not become a slash, user and password are not part of the host, an IPv6 host keeps
  // its brackets, and a colon with no digits after it means the default port.
  const CrackCase cases[] = {
      {u"http://example.com/a/b?x=1#top", 1, u"example.com", 80, u"/a/b", u"?x=1#top"},
      {u"HTTPS://Example.com", 2, u"Example.com", 443, u"", u""},
      {u"https://h:8443/p", 2, u"h", 8443, u"/p", u""},
      {u"http://h?a=1", 1, u"h", 80, u"", u"?a=1"},
      {u"http://user:pw@h:81/", 1, u"h", 81, u"/", u""},
      {u"http://[::1]:8080/x", 1, u"[::1]", 8080, u"/x", u""},
      {u"http://h:/x", 1, u"h", 80, u"/x", u""},
      {u"http://\u4E2D\u6587.cn/\u8D34", 1, u"\u4E2D\u6587.cn", 80, u"/\u8D34", u""},
  };
  for (const CrackCase& c : cases) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A length of -1 beside a null pointer asks for that part as a pointer into the address. The
    // user name's length stays 0, which is why its pointer is expected to be null below.
    parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = DWORD(-1);
    ASSERT_TRUE(standin::WinHttpCrackUrl(c.Url.c_str(), DWORD(c.Url.size()), 0, &parts)) << Narrow(c.Url);
    EXPECT_EQ(parts.nScheme, c.Scheme) << Narrow(c.Url);
    // The part is not terminated where it ends, since the rest of the address follows it, so it
    // must be read with its length.
    EXPECT_EQ(std::u16string(parts.lpszHostName, parts.dwHostNameLength), c.Host) << Narrow(c.Url);
    EXPECT_EQ(parts.nPort, c.Port) << Narrow(c.Url);
    EXPECT_EQ(std::u16string(parts.lpszUrlPath, parts.dwUrlPathLength), c.Path) << Narrow(c.Url);
    EXPECT_EQ(std::u16string(parts.lpszExtraInfo, parts.dwExtraInfoLength), c.Extra) << Narrow(c.Url);
    // Together with the next check this shows that the host lies inside the caller's string and is
    // not a copy. The pointers therefore last only as long as that string.
    EXPECT_GE(parts.lpszHostName, c.Url.c_str());
    EXPECT_LE(parts.lpszHostName + parts.dwHostNameLength, c.Url.c_str() + c.Url.size());
    EXPECT_EQ(parts.lpszUserName, nullptr);  // not asked for
  }
}

TEST(WinHttpCrackUrl, RejectsWhatItCannotParse) {
  // Each entry breaks one rule: no address at all, no scheme, a scheme other than http and https,
  // an empty scheme, an empty host, a port above 65535, port 0, a port with a letter in it, and
  // white space inside the host or the scheme.
  const std::u16string bad[] = {u"",          u"example.com/x",      u"ftp://h/",        u"://h/",
                                u"http://",   u"http:///path",       u"http://h:99999/", u"http://h:0/",
                                u"http://h:8a/", u"http://bad host/", u"http://h\t/",     u"ht tp://h/"};
  for (const std::u16string& url : bad) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = parts.dwUrlPathLength = DWORD(-1);
    EXPECT_FALSE(standin::WinHttpCrackUrl(url.c_str(), DWORD(url.size()), 0, &parts)) << Narrow(url);
  }
  const std::u16string good = u"http://h/";
  // The address is well formed here; what is under test is the structure size, four bytes short of
  // the real one.
  URL_COMPONENTS wrongSize{};
  wrongSize.dwStructSize = sizeof wrongSize - 4;
  EXPECT_FALSE(standin::WinHttpCrackUrl(good.c_str(), DWORD(good.size()), 0, &wrongSize));
}

TEST(WinHttpCrackUrl, CopiesIntoCallerBuffersWhenGivenAndLargeEnough) {
  const std::u16string url = u"http://host.example/path";
  char16_t host[32] = {};
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = 5;  // too small for "host.example" and its terminator
  // An address length of 0 means that the string is terminated and its length is to be found. The
  // test above passes the length instead, so both ways are covered.
  EXPECT_FALSE(standin::WinHttpCrackUrl(url.c_str(), 0, 0, &parts));
  // The length is the buffer's size in characters on the way in and the part's length on the way
  // out, so it is set afresh before the second call. The host has 12 characters and needs 13 with
  // its terminator: 5 is refused, 32 is enough, and 12 comes back.
  parts.dwHostNameLength = 32;
  ASSERT_TRUE(standin::WinHttpCrackUrl(url.c_str(), 0, 0, &parts));
  EXPECT_EQ(std::u16string(host), u"host.example");
  EXPECT_EQ(parts.dwHostNameLength, 12u);
}

TEST_F(WinHttpStandIn, HandlesArePointerSizedAndCloseInAnyOrder) {
  EXPECT_FALSE(standin::WinHttpCloseHandle(nullptr));
  HINTERNET session = standin::WinHttpOpen(nullptr, 1, u"", nullptr, 0);
  ASSERT_NE(session, nullptr);
  HINTERNET connection = standin::WinHttpConnect(session, u"127.0.0.1", INTERNET_PORT(Server().HttpPort()), 0);
  ASSERT_NE(connection, nullptr);
  HINTERNET request = standin::WinHttpOpenRequest(connection, u"GET", u"/echo", nullptr, nullptr, nullptr, 0);
  ASSERT_NE(request, nullptr);
  EXPECT_TRUE(standin::WinHttpCloseHandle(session));  // the parent first: the request still works
  EXPECT_TRUE(standin::WinHttpCloseHandle(connection));
  // The session and connection handles are closed by now, so the request must itself keep alive
  // whatever it needs of them to reach the server.
  ASSERT_TRUE(standin::WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0));
  EXPECT_TRUE(standin::WinHttpReceiveResponse(request, nullptr));
  EXPECT_TRUE(standin::WinHttpCloseHandle(request));
  EXPECT_FALSE(standin::WinHttpCloseHandle(request));  // closed twice
  // A value that was never handed out has to be refused as unknown, not followed as a pointer.
  EXPECT_FALSE(standin::WinHttpCloseHandle(reinterpret_cast<HINTERNET>(0x1234)));
  EXPECT_EQ(standin::WinHttpConnect(session, u"127.0.0.1", 80, 0), nullptr);  // a closed session
  EXPECT_EQ(standin::WinHttpOpen(nullptr, 3, u"", nullptr, 0), nullptr);      // named proxy, no list
}

// Each refused option call differs from the accepted one in a single respect: a size of 8 in place
// of 4, a session in place of a request, or another option number. The name is narrower than the
// behaviour, as the receive time-out is also accepted as an option in a later test. No request is
// sent here.
TEST_F(WinHttpStandIn, SetOptionTakesOnlyTheFeatureSwitchesWithAFourByteValue) {
  HINTERNET session = standin::WinHttpOpen(nullptr, 1, u"", nullptr, 0);
  HINTERNET connection = standin::WinHttpConnect(session, u"127.0.0.1", 80, 0);
  HINTERNET request = standin::WinHttpOpenRequest(connection, u"GET", u"/", nullptr, nullptr, nullptr, 0);
  DWORD value = WINHTTP_DISABLE_COOKIES;
  EXPECT_TRUE(standin::WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &value, 4));
  EXPECT_FALSE(standin::WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &value, 8));
  EXPECT_FALSE(standin::WinHttpSetOption(session, WINHTTP_OPTION_DISABLE_FEATURE, &value, 4));
  EXPECT_FALSE(standin::WinHttpSetOption(request, 31, &value, 4));
  // The other three values are 0, which WinHTTP takes as no time-out, so it is the -2 that gets
  // the call refused.
  EXPECT_FALSE(standin::WinHttpSetTimeouts(request, -2, 0, 0, 0));
  EXPECT_FALSE(standin::WinHttpAddRequestHeaders(request, u"no colon here", DWORD(-1), 0));
  for (HINTERNET handle : {request, connection, session}) standin::WinHttpCloseHandle(handle);
}

// The server's /echo page returns the request as it arrived, so the checks on the body are checks
// on what was sent, line ends included.
TEST_F(WinHttpStandIn, SendsTheCallersHeadersAsTheyStandPlusHostAndContentLength) {
  ExchangeOptions options;
  options.Verb = u"POST";
  // The block holds the same header twice in different letter case, and ends with a header that
  // has no value and no line end after it. All of these have to be coped with in a single string.
  options.Headers = u"User-Agent: test agent\r\nAccept-Encoding: gbk, GB2312\r\ncontent-type: text/plain\r\n"
                    u"Content-Type: application/x-www-form-urlencoded\r\nX-Empty:";
  options.Body = "a=1&b=2";
  const Exchange exchange = RunExchange(Http("/echo?q=1#fragment"), options);
  ASSERT_EQ(exchange.StoppedAt, Stage::Done);
  EXPECT_THAT(exchange.Body, StartsWith("POST /echo?q=1 HTTP/1.1\r\n"));
  EXPECT_THAT(exchange.Body, HasSubstr("\r\nHost: 127.0.0.1:" + std::to_string(Server().HttpPort()) + "\r\n"));
  EXPECT_THAT(exchange.Body, HasSubstr("\r\nUser-Agent: test agent\r\n"));
  EXPECT_THAT(exchange.Body, HasSubstr("\r\nAccept-Encoding: gbk, GB2312\r\n"));
  EXPECT_THAT(exchange.Body, HasSubstr("\r\nContent-Length: 7\r\n"));
  // A header with an empty value is still sent and not taken as a wish to leave the header out.
  EXPECT_THAT(exchange.Body, HasSubstr("\r\nX-Empty: \r\n"));
  // A later line replaces an earlier one of the same name, whatever its letter case.
  EXPECT_THAT(exchange.Body, HasSubstr("\r\nContent-Type: application/x-www-form-urlencoded\r\n"));
  EXPECT_THAT(exchange.Body, Not(HasSubstr("text/plain")));
  EXPECT_THAT(exchange.Body, Not(HasSubstr("Accept:")));
  EXPECT_THAT(exchange.Body, Not(HasSubstr("Expect:")));
  EXPECT_THAT(exchange.Body, Not(HasSubstr("fragment")));
  // The blank line followed by the body must be the very end, so nothing is sent after the seven
  // bytes.
  EXPECT_THAT(exchange.Body, EndsWith("\r\n\r\na=1&b=2"));
}

// Sizes here are in bytes while the text is UTF-16, two bytes to a character. For a block of 100
// characters the measuring call reports 202, terminator included; a buffer of 200 bytes is refused
// and 202 reported again; a buffer of 101 characters succeeds and the size then reads 200.
TEST_F(WinHttpStandIn, RawHeadersAreTheFinalResponsesBlockWithMeasuringCall) {
  HINTERNET session = standin::WinHttpOpen(nullptr, 1, u"", nullptr, 0);
  HINTERNET connection = standin::WinHttpConnect(session, u"127.0.0.1", INTERNET_PORT(Server().HttpPort()), 0);
  HINTERNET request = standin::WinHttpOpenRequest(connection, u"GET", u"/cookies", nullptr, nullptr, nullptr, 0);
  DWORD size = 0, index = 0;
  EXPECT_FALSE(standin::WinHttpQueryHeaders(request, 22, nullptr, nullptr, &size, &index));  // nothing received
  ASSERT_TRUE(standin::WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0));
  ASSERT_TRUE(standin::WinHttpReceiveResponse(request, nullptr));
  // With no buffer the call fails by design, but leaves the number of bytes needed in size, which
  // the rest of the test builds on.
  EXPECT_FALSE(standin::WinHttpQueryHeaders(request, 22, nullptr, nullptr, &size, &index));
  ASSERT_GT(size, 0u);
  // One character short of what is needed, so there is room for the text but not for its
  // terminator. The call must still refuse, and put the full size back into smallSize.
  std::u16string small(size / 2 - 1, u'\0');
  DWORD smallSize = size - 2;
  EXPECT_FALSE(standin::WinHttpQueryHeaders(request, 22, nullptr, small.data(), &smallSize, &index));
  EXPECT_EQ(smallSize, size);
  std::u16string buffer(size / 2, u'\0');
  ASSERT_TRUE(standin::WinHttpQueryHeaders(request, 22, nullptr, buffer.data(), &size, &index));
  EXPECT_EQ(size, (buffer.size() - 1) * 2);  // written bytes, terminator not counted
  EXPECT_EQ(buffer.back(), u'\0');
  // After the successful call size no longer counts the terminator, so half of it is exactly the
  // number of characters of text.
  const std::string headers = Narrow(buffer.substr(0, size / 2));
  EXPECT_THAT(headers, StartsWith("HTTP/1.1 200 OK\r\n"));
  // The three cookie lines must keep their spelling and order and stay separate. Joining lines of
  // the same name or evening out their letter case would break this.
  EXPECT_THAT(headers, HasSubstr("\r\nset-cookie: a=1; path=/\r\nSet-Cookie: b=2\r\nSET-COOKIE: c=3; HttpOnly\r\n"));
  EXPECT_THAT(headers, EndsWith("\r\nContent-Length: 7\r\n\r\n"));
  for (HINTERNET handle : {request, connection, session}) standin::WinHttpCloseHandle(handle);
}

// An error status is an ordinary response, whose page is read like any other. Chunked pieces come
// back joined without their framing, and a HEAD request ends with an empty body although the same
// page has one for GET.
TEST_F(WinHttpStandIn, BodiesComeBackAsServedWhateverTheirFraming) {
  struct Case {
    std::string Path;
    std::u16string Verb;
    std::string Status;
    std::string Body;
  };
  const Case cases[] = {
      {"/status/404", u"GET", "HTTP/1.1 404 ", "page for status 404"},
      {"/status/500", u"GET", "HTTP/1.1 500 ", "page for status 500"},
      {"/chunked", u"GET", "HTTP/1.1 200 ", "first second third"},
      {"/gzip", u"GET", "HTTP/1.1 200 ", std::string("\x1f\x8b", 2)},
      {"/echo", u"HEAD", "HTTP/1.1 200 ", ""},
  };
  for (const Case& c : cases) {
    ExchangeOptions options;
    options.Verb = c.Verb;
    const Exchange exchange = RunExchange(Http(c.Path), options);
    ASSERT_EQ(exchange.StoppedAt, Stage::Done) << c.Path;
    EXPECT_THAT(exchange.RawHeaders, StartsWith(c.Status)) << c.Path;
    // The case holds just the first two bytes of the compressed body, so it is matched as a start
    // and not compared whole.
    if (c.Path == "/gzip") {
      EXPECT_THAT(exchange.Body, StartsWith(c.Body)) << "a gzip body stays compressed";
      EXPECT_THAT(exchange.RawHeaders, HasSubstr("Content-Encoding: gzip"));
    } else {
      EXPECT_EQ(exchange.Body, c.Body) << c.Path;
    }
  }
}

// The connections the server's plain-HTTP port accepted since the last time this was asked.
int ConnectionsAcceptedSinceLastAsked() {
  // Asking is itself a request to the same port, so it may add a connection to the count. The
  // limits in the caller leave room for one.
  const Exchange counts = RunExchange(Wide(TestServer::Shared().HttpUrl("/watch/connections?reset=1")));
  // The key is the port in quotes, then a colon and one space, and must match the server's text
  // exactly. If the body holds "8080": 3 then the number is read from just after the space and
  // gives 3; a port that is not listed counts as 0.
  const std::string key = "\"" + std::to_string(TestServer::Shared().HttpPort()) + "\": ";
  const std::size_t at = counts.Body.find(key);
  return at == std::string::npos ? 0 : std::atoi(counts.Body.c_str() + at + key.size());
}

// With the decompression option the stand-in asks for the encodings named and hands back
// the page they encode, as the system stack does where it has the option; without it, the
// body as it was sent (above).
TEST_F(WinHttpStandIn, DecompressionAsksForTheEncodingsNamedAndDecodesThem) {
  // Has to come before the loop: it prepares the page of thread 7101 that the deflate case below
  // fetches.
  RunExchange(Http("/watch/set/7101?encode=deflate"));
  struct Case {
    std::string Path;
    DWORD Flags;
    std::string Body;  // its start
    std::string Asked;  // the Accept-Encoding line the server saw, where the body shows it
  };
  // Where Asked is empty the check on it matches any body, because those pages do not show the
  // request. The last case looks only for the word gzip, so it does not settle how the two names
  // are ordered or separated.
  const Case cases[] = {
      {"/gzip", WINHTTP_DECOMPRESSION_FLAG_GZIP | WINHTTP_DECOMPRESSION_FLAG_DEFLATE, "compressed text", ""},
      {"/gzip", WINHTTP_DECOMPRESSION_FLAG_GZIP, "compressed text", ""},
      {"/watch/thread-7101-1.html", WINHTTP_DECOMPRESSION_FLAG_DEFLATE, "<html><head>", ""},
      {"/echo", WINHTTP_DECOMPRESSION_FLAG_GZIP, "GET /echo", "\r\nAccept-Encoding: gzip\r\n"},
      {"/echo", WINHTTP_DECOMPRESSION_FLAG_DEFLATE, "GET /echo", "\r\nAccept-Encoding: deflate\r\n"},
      {"/echo", WINHTTP_DECOMPRESSION_FLAG_GZIP | WINHTTP_DECOMPRESSION_FLAG_DEFLATE, "GET /echo", "gzip"},
  };
  for (const Case& c : cases) {
    ExchangeOptions options;
    options.Decompression = c.Flags;
    const Exchange exchange = RunExchange(Http(c.Path), options);
    ASSERT_EQ(exchange.StoppedAt, Stage::Done) << c.Path;
    EXPECT_THAT(exchange.Body, StartsWith(c.Body)) << c.Path << " " << c.Flags;
    EXPECT_THAT(exchange.Body, HasSubstr(c.Asked)) << c.Path << " " << c.Flags;
  }
  // The value 4 is neither of the two flags. It is refused when the option is set, so the exchange
  // stops before anything is sent.
  ExchangeOptions unknown;
  unknown.Decompression = 4;
  const Exchange refused = RunExchange(Http("/gzip"), unknown);
  EXPECT_EQ(refused.StoppedAt, Stage::Options);
  EXPECT_EQ(refused.LastError, ERROR_INVALID_PARAMETER);
}

// A decoded body goes through the same bounded buffer: a gzip body of 64 MiB of zeros (64 KiB
// on the wire) comes out whole, never more than a little of it waiting at once.
TEST_F(WinHttpStandIn, ADecodedBodyStreamsThroughTheBoundedBufferToo) {
  ExchangeOptions options;
  options.Decompression = WINHTTP_DECOMPRESSION_FLAG_GZIP;
  const Exchange exchange = RunExchange(Http("/watch/bomb?size=67108864"), options);
  ASSERT_EQ(exchange.StoppedAt, Stage::Done);
  // The size asked for, 67108864, is 64 times 1048576, the same 64 MiB as here. Body holds the
  // decoded bytes.
  EXPECT_EQ(exchange.Body.size(), std::size_t{64} << 20);
  EXPECT_EQ(exchange.Body.find_first_not_of('\0'), std::string::npos);
  // The limit applies to decoded bytes waiting to be read. Decoding all that has arrived in one go
  // would pass it, since a small piece of input grows about a thousandfold.
  EXPECT_LE(exchange.LargestAvailable, 2u * 1024 * 1024);
}

// Requests to one host reuse the connections that earlier ones left open, each session's
// and each thread's alike: one after another they need one connection, side by side at most
// one each.
TEST_F(WinHttpStandIn, RequestsToOneHostReuseTheConnectionsLeftOpen) {
  // The answer is dropped on purpose: the call sets the server's count back, so that connections
  // from earlier tests are not counted.
  ConnectionsAcceptedSinceLastAsked();
  for (int request = 0; request < 10; ++request) {
    ASSERT_EQ(RunExchange(Http("/echo")).StoppedAt, Stage::Done);
  }
  EXPECT_LE(ConnectionsAcceptedSinceLastAsked(), 2) << "the counting request may need one of its own";
  // Six threads with eight requests each make 48 requests, yet at most 7 new connections are
  // allowed: one for each thread and one for the counting request.
  constexpr int kThreads = 6;
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([] {
      for (int request = 0; request < 8; ++request) EXPECT_EQ(RunExchange(Http("/echo")).StoppedAt, Stage::Done);
    });
  }
  // Joining comes before the count, so that every request is in it, and before the vector goes, as
  // destroying a thread that was not joined ends the program.
  for (std::thread& thread : threads) thread.join();
  EXPECT_LE(ConnectionsAcceptedSinceLastAsked(), kThreads + 1);
}

// The body is about 4.8 MiB, more than twice the 2 MiB limit on waiting bytes, so it cannot pass
// the last check by being held whole before the reader takes it.
TEST_F(WinHttpStandIn, LargeBodyStreamsThroughABoundedBuffer) {
  const Exchange exchange = RunExchange(Http("/bytes/5000000"));
  ASSERT_EQ(exchange.StoppedAt, Stage::Done);
  EXPECT_EQ(exchange.Body.size(), 5000000u);
  EXPECT_EQ(exchange.Body.substr(0, 12), "0123456789ab");
  EXPECT_LE(exchange.LargestAvailable, 2u * 1024 * 1024);
}

// The tool's follower takes each redirect hop by hop: to the stand-in a redirect is a
// response like any other, whether or not the caller switched the stack's redirects off.
TEST_F(WinHttpStandIn, HandsBackEveryRedirectAsTheResponseItself) {
  struct Case {
    std::string Url;
    std::u16string Verb;
    std::string StatusLine;
    std::string Location;
  };
  const std::string toHttp = Server().HttpUrl("/echo");
  // The chain and the loop show that a single hop is taken: /chain/10 must answer with /chain/9 as
  // its target, and the loop must come back at once. The last two go over TLS, one with a relative
  // target and one with a full plain-HTTP address, which must arrive unchanged.
  const Case cases[] = {
      {Server().HttpUrl("/redirect/301"), u"GET", "HTTP/1.1 301", "/echo"},
      {Server().HttpUrl("/redirect/302"), u"POST", "HTTP/1.1 302", "/echo"},
      {Server().HttpUrl("/redirect/307"), u"POST", "HTTP/1.1 307", "/echo"},
      {Server().HttpUrl("/chain/10"), u"GET", "HTTP/1.1 302", "/chain/9"},
      {Server().HttpUrl("/loop"), u"GET", "HTTP/1.1 302", "/loop"},
      {Server().HttpsUrl("/redirect/302"), u"GET", "HTTP/1.1 302", "/echo"},
      {Server().HttpsUrl("/redirect/302?to=" + toHttp), u"GET", "HTTP/1.1 302", toHttp},
  };
  for (const Case& c : cases) {
    // Both settings have to give the same result, so each case runs once with redirects left on
    // and once with them switched off.
    for (const bool disableRedirects : {false, true}) {
      ExchangeOptions options;
      options.Verb = c.Verb;
      options.Body = c.Verb == u"POST" ? "posted" : "";
      options.DisableRedirects = disableRedirects;
      const Exchange exchange = RunExchange(Wide(c.Url), options);
      ASSERT_EQ(exchange.StoppedAt, Stage::Done) << c.Url;
      EXPECT_THAT(exchange.RawHeaders, StartsWith(c.StatusLine)) << c.Url;
      EXPECT_THAT(exchange.RawHeaders, HasSubstr("\r\nLocation: " + c.Location + "\r\n")) << c.Url;
    }
  }
}

// The first response sets the cookie on a redirect, which is not followed, so the second request
// is the first that can carry it. Each SessionBodies call opens a new session, so the cookie from
// the enabled run cannot show up in the disabled one.
TEST_F(WinHttpStandIn, CookieEngineWorksAcrossTheSessionsRequestsOnlyWhileEnabled) {
  const std::vector<std::pair<std::u16string, std::u16string>> setThenEcho = {{u"/set-cookie-redirect", u""},
                                                                              {u"/echo", u""}};
  const std::vector<std::string> enabled = SessionBodies(setThenEcho);
  ASSERT_EQ(enabled.size(), 2u);
  EXPECT_THAT(enabled[1], HasSubstr("\r\nCookie: sid=abc\r\n"));
  const std::vector<std::string> disabled = SessionBodies(setThenEcho, /*disableCookies=*/true);
  ASSERT_EQ(disabled.size(), 2u);
  // Cookies are off on both requests here, so the check covers storing and sending together and
  // does not tell them apart.
  EXPECT_THAT(disabled[1], Not(HasSubstr("Cookie:")));
}

TEST_F(WinHttpStandIn, TheCallersCookieLineAndCredentialsGoWithTheRequest) {
  ExchangeOptions options;
  options.Headers = u"Cookie: k=v";
  options.ServerUser = u"velthorn";
  options.ServerPassword = u"pa55word";
  // Switching cookies off concerns the session's store alone; a Cookie line that the caller wrote
  // must still go out.
  options.DisableCookies = true;
  const Exchange exchange = RunExchange(Http("/echo"), options);
  ASSERT_EQ(exchange.StoppedAt, Stage::Done);
  EXPECT_THAT(exchange.Body, AllOf(HasSubstr("\r\nCookie: k=v\r\n"), HasSubstr("\r\nAuthorization: Basic ")));
}

TEST_F(WinHttpStandIn, BasicCredentialsForTheServer) {
  ExchangeOptions options;
  // Without credentials the 401 is handed back as a normal response, not as a failure, so the
  // caller can read it.
  EXPECT_THAT(RunExchange(Http("/auth"), options).RawHeaders, StartsWith("HTTP/1.1 401"));
  options.ServerUser = u"velthorn";
  options.ServerPassword = u"pa55word";
  const Exchange exchange = RunExchange(Http("/auth"), options);
  EXPECT_THAT(exchange.RawHeaders, StartsWith("HTTP/1.1 200"));
  EXPECT_EQ(exchange.Body, "welcome velthorn");
}

TEST_F(WinHttpStandIn, NamedProxyListByScheme) {
  const std::u16string proxy = Local(Server().ProxyPort());
  ExchangeOptions options;
  // An entry that starts with a scheme applies to addresses of that scheme only. The Via line in
  // the echoed request is the evidence that the proxy was used.
  options.ProxyList = u"http=" + proxy;
  const Exchange plain = RunExchange(Http("/echo"), options);
  ASSERT_EQ(plain.StoppedAt, Stage::Done);
  EXPECT_THAT(plain.Body, HasSubstr("\r\nVia: 1.1 velthorn-proxy\r\n"));

  // The proxy's log is taken before and after the secure request; if the two are equal, that
  // request went past the proxy.
  const Exchange before = RunExchange(Http("/_proxy-log"));
  const Exchange secureDirect = RunExchange(Https("/echo"), options);  // "http=" does not apply to https
  ASSERT_EQ(secureDirect.StoppedAt, Stage::Done);
  EXPECT_EQ(RunExchange(Http("/_proxy-log")).Body, before.Body);

  // An entry without a scheme serves https as well. The log is the place to look, because the
  // proxy cannot add a Via line to a request that passes through its tunnel encrypted.
  options.ProxyList = proxy;
  const Exchange tunnelled = RunExchange(Https("/echo"), options);
  ASSERT_EQ(tunnelled.StoppedAt, Stage::Done);
  EXPECT_THAT(RunExchange(Http("/_proxy-log")).Body,
              HasSubstr("proxy CONNECT 127.0.0.1:" + std::to_string(Server().HttpsPort())));
}

TEST_F(WinHttpStandIn, ProxyWithBasicCredentials) {
  ExchangeOptions options;
  options.ProxyList = Local(Server().AuthProxyPort());
  EXPECT_THAT(RunExchange(Http("/echo"), options).RawHeaders, StartsWith("HTTP/1.1 407"));
  const Exchange refused = RunExchange(Https("/echo"), options);  // the tunnel is refused
  // Even for https a refused tunnel is no failure to send: the proxy's own 407 comes back as the
  // response, with the header that says which credentials it wants.
  EXPECT_EQ(refused.StoppedAt, Stage::Done);
  EXPECT_THAT(refused.RawHeaders, StartsWith("HTTP/1.1 407"));
  EXPECT_THAT(refused.RawHeaders, HasSubstr("\r\nProxy-Authenticate: Basic realm=\"proxy\"\r\n"));
  options.ProxyUser = u"proxyuser";
  options.ProxyPassword = u"proxypass";
  const Exchange plain = RunExchange(Http("/echo"), options);
  EXPECT_THAT(plain.Body, HasSubstr("Via: 1.1 velthorn-proxy"));
  // The credentials are meant for the proxy alone, so the server behind it must not see them.
  EXPECT_THAT(plain.Body, Not(HasSubstr("Proxy-Authorization")));
  const Exchange secure = RunExchange(Https("/echo"), options);
  ASSERT_EQ(secure.StoppedAt, Stage::Done);
  EXPECT_THAT(RunExchange(Http("/_proxy-log")).Body,
              HasSubstr("auth-proxy CONNECT 127.0.0.1:" + std::to_string(Server().HttpsPort())));
}

// The bundle's path is read from the environment again for later exchanges, so changing the
// variable takes effect within one process. The first exchange may have left a verified connection
// open, and it must not be used once the bundle is a different one.
TEST_F(WinHttpStandIn, TlsIsVerifiedAgainstTheConfiguredBundle) {
  EXPECT_EQ(RunExchange(Https("/echo")).StoppedAt, Stage::Done);
  // Kept from the server's own record, since the variable is about to be overwritten and then
  // removed.
  const std::string bundle = Server().CaBundle();
  setenv("VELTHORN_CA_BUNDLE", "/nonexistent/ca.pem", 1);
  const Exchange missing = RunExchange(Https("/echo"));
  EXPECT_EQ(missing.StoppedAt, Stage::Send);
  EXPECT_EQ(missing.LastError, ERROR_WINHTTP_SECURE_FAILURE);
  EXPECT_EQ(missing.LastErrorDetail, "CA bundle file missing: /nonexistent/ca.pem");
  unsetenv("VELTHORN_CA_BUNDLE");  // the system's authorities do not know the test CA
  const Exchange untrusted = RunExchange(Https("/echo"));
  EXPECT_EQ(untrusted.StoppedAt, Stage::Send);
  EXPECT_EQ(untrusted.LastError, ERROR_WINHTTP_SECURE_FAILURE);
  EXPECT_THAT(untrusted.LastErrorDetail, StartsWith("certificate not trusted: "));
  // Later tests need the variable back for their https requests. The checks above are all EXPECT,
  // so a failed one cannot leave the test before this line.
  setenv("VELTHORN_CA_BUNDLE", bundle.c_str(), 1);
  // Talking TLS to a plain-HTTP port fails at send too.
  EXPECT_EQ(RunExchange(u"https://127.0.0.1:" + Wide(std::to_string(Server().HttpPort())) + u"/echo").StoppedAt,
            Stage::Send);
}

TEST_F(WinHttpStandIn, FailuresSurfaceAtTheirStages) {
  struct Case {
    std::u16string Url;
    int TimeoutMs;
    Stage Expected;
    std::size_t BodyAtLeast;
  };
  // Nothing is expected to listen on port 1, and names under .invalid are reserved never to
  // resolve. For the stall and the drip the server pauses 1.5 s against a time-out of 1000 ms, so
  // the pause runs out the clock: before the headers in one case, within the body in the other.
  const Case cases[] = {
      {u"http://127.0.0.1:1/echo", 2000, Stage::Send, 0},
      {u"http://nosuch.invalid/echo", 2000, Stage::Send, 0},
      {Http("/fault/close"), 2000, Stage::Receive, 0},
      {Http("/fault/garbage"), 2000, Stage::Receive, 0},
      {Http("/fault/big-headers"), 2000, Stage::Receive, 0},
      {Http("/fault/folded"), 2000, Stage::Receive, 0},
      {Http("/fault/stall?gap=1.5"), 1000, Stage::Receive, 0},
      {Http("/fault/reset"), 2000, Stage::Read, 1},
      {Http("/fault/drip?gap=1.5"), 1000, Stage::Read, 1},
  };
  for (const Case& c : cases) {
    ExchangeOptions options;
    options.TimeoutMs = c.TimeoutMs;
    const Exchange exchange = RunExchange(c.Url, options);
    EXPECT_EQ(exchange.StoppedAt, c.Expected) << Narrow(c.Url);
    EXPECT_GE(exchange.Body.size(), c.BodyAtLeast) << Narrow(c.Url);
    // A failure while reading comes after the headers were accepted, so they and the bytes already
    // read must still be there.
    if (c.Expected == Stage::Read) {
      EXPECT_THAT(exchange.RawHeaders, StartsWith("HTTP/1.1 200")) << Narrow(c.Url);
    }
  }
}

TEST_F(WinHttpStandIn, FailuresLeaveTheirErrorCodeAndAnAccountOfThem) {
  struct Case {
    std::u16string Url;
    Stage Expected;
    DWORD Code;
    std::string Detail;  // the start of the stand-in's account
  };
  const Case cases[] = {
      {u"http://127.0.0.1:1/echo", Stage::Send, ERROR_WINHTTP_CANNOT_CONNECT, "connection refused"},
      {u"http://nosuch.invalid/echo", Stage::Send, ERROR_WINHTTP_NAME_NOT_RESOLVED, "host not found: nosuch.invalid"},
      {Http("/fault/close"), Stage::Receive, ERROR_WINHTTP_INVALID_SERVER_RESPONSE, "no response"},
      {Http("/fault/garbage"), Stage::Receive, ERROR_WINHTTP_INVALID_SERVER_RESPONSE, "malformed response"},
      {Http("/fault/big-headers"), Stage::Receive, ERROR_WINHTTP_HEADER_SIZE_OVERFLOW, "header block beyond 64 KiB"},
      {Http("/fault/stall?gap=1.5"), Stage::Receive, ERROR_WINHTTP_TIMEOUT, ""},
      {Http("/broken/short-body"), Stage::Read, ERROR_WINHTTP_CONNECTION_ERROR,
       "body broke off: transfer closed with 990 bytes remaining to read"},
      {Http("/broken/bad-chunk"), Stage::Read, ERROR_WINHTTP_CONNECTION_ERROR, "bad chunked encoding"},
      {Http("/fault/reset"), Stage::Read, ERROR_WINHTTP_CONNECTION_ERROR, "body broke off"},
  };
  for (const Case& c : cases) {
    ExchangeOptions options;
    // One time-out serves all the cases; it has to stay below the 1.5 s pause of the stalling
    // page, or that case would not time out.
    options.TimeoutMs = 1000;
    const Exchange exchange = RunExchange(c.Url, options);
    EXPECT_EQ(exchange.StoppedAt, c.Expected) << Narrow(c.Url);
    EXPECT_EQ(exchange.LastError, c.Code) << Narrow(c.Url);
    EXPECT_THAT(exchange.LastErrorDetail, StartsWith(c.Detail)) << Narrow(c.Url);
    // Every string starts with the empty one, so the check above says nothing for a time-out. This
    // one demands that the account really is empty.
    if (c.Detail.empty()) {
      EXPECT_EQ(exchange.LastErrorDetail, "") << Narrow(c.Url);
    }
  }
}

TEST_F(WinHttpStandIn, OnlyAResponsesFirstLineIsItsStatusLine) {
  const Exchange bogus = RunExchange(Http("/broken/status-like-header"));
  ASSERT_EQ(bogus.StoppedAt, Stage::Done);
  EXPECT_EQ(bogus.Body, "real body");
  // The line HTTP/2: bogus looks like the start of a new response but stands among the headers. It
  // must stay there as a plain header, and the lines before it must not be dropped.
  EXPECT_THAT(bogus.RawHeaders, AllOf(StartsWith("HTTP/1.1 200 OK\r\n"), HasSubstr("\r\nHTTP/2: bogus\r\n")));
  const Exchange lookalike = RunExchange(Http("/broken/redirect-like-header"));
  ASSERT_EQ(lookalike.StoppedAt, Stage::Done);
  EXPECT_EQ(lookalike.Body, "real body") << "a header line is no redirect";
  EXPECT_THAT(lookalike.RawHeaders, StartsWith("HTTP/1.1 200 OK\r\n"));
  // Status-like lines do not start the count again: the block is beyond the limit.
  const Exchange flood = RunExchange(Http("/broken/status-like-flood"));
  EXPECT_EQ(flood.StoppedAt, Stage::Receive);
  EXPECT_EQ(flood.LastError, ERROR_WINHTTP_HEADER_SIZE_OVERFLOW) << flood.LastErrorDetail;
  // After an interim response the next line is a status line again.
  const Exchange interim = RunExchange(Http("/broken/drip-continue?count=2&gap=0"));
  ASSERT_EQ(interim.StoppedAt, Stage::Done);
  EXPECT_THAT(interim.RawHeaders, StartsWith("HTTP/1.1 200 OK\r\n"));
  EXPECT_EQ(interim.Body, "ok");
}

TEST_F(WinHttpStandIn, TheCallersCookieLineAndTheStacksCookiesTravelAsOneLine) {
  const std::vector<std::string> bodies = SessionBodies({{u"/set-cookie-redirect", u""}, {u"/echo", u"Cookie: k=v"}});
  ASSERT_EQ(bodies.size(), 2u);
  const std::string& exchange = bodies[1];
  EXPECT_THAT(exchange, HasSubstr("\r\nCookie: sid=abc; k=v\r\n"));
  // The first and the last match being the same means that there is just one Cookie line; the
  // check before has already ruled out none.
  EXPECT_EQ(exchange.find("Cookie:"), exchange.rfind("Cookie:")) << exchange;
}

TEST_F(WinHttpStandIn, CookiesLiveInTheSessionAcrossItsRequests) {
  const std::vector<std::string> bodies = SessionBodies({{u"/cookies", u""}, {u"/echo", u""}});
  ASSERT_EQ(bodies.size(), 2u);
  const std::string& echoed = bodies[1];
  const std::size_t line = echoed.find("\r\nCookie: ");
  ASSERT_NE(line, std::string::npos) << echoed;
  // The search for the line's end starts two characters on, past the line break that opens the
  // match. Started at line itself, it would find that break again and cut out an empty string.
  const std::string cookies = echoed.substr(line, echoed.find("\r\n", line + 2) - line);
  // The cookies may come in any order. Those set without a path take theirs from /cookies, which
  // gives the root, so they apply to /echo as well.
  EXPECT_THAT(cookies, AllOf(HasSubstr("a=1"), HasSubstr("b=2"), HasSubstr("c=3")));
}

TEST_F(WinHttpStandIn, ReceiveResponseTimeoutBoundsTheWholeWaitForTheHeaders) {
  ExchangeOptions options;
  options.ReceiveResponseTimeoutMs = 1000;  // each piece comes within the receive time-out
  // Forty pieces 0.2 s apart take about 8 s, yet no single wait exceeds 0.2 s. A clock started
  // again by each piece would never run out, so the 1000 ms must count from the start of the wait,
  // for interim responses and header lines alike.
  for (const char* path : {"/broken/drip-continue?count=40&gap=0.2", "/broken/drip-headers?count=40&gap=0.2"}) {
    const Exchange exchange = RunExchange(Http(path), options);
    EXPECT_EQ(exchange.StoppedAt, Stage::Receive) << path;
    EXPECT_EQ(exchange.LastError, ERROR_WINHTTP_TIMEOUT) << path;
  }
}

TEST_F(WinHttpStandIn, AShorterReceiveTimeoutAppliesToTheReadsThatFollow) {
  HINTERNET session = standin::WinHttpOpen(nullptr, 1, u"", nullptr, 0);
  HINTERNET connection = standin::WinHttpConnect(session, u"127.0.0.1", INTERNET_PORT(Server().HttpPort()), 0);
  HINTERNET request =
      standin::WinHttpOpenRequest(connection, u"GET", u"/fault/drip?gap=3", nullptr, nullptr, nullptr, 0);
  // Ten seconds is longer than the 3 s between bytes, so under these values the second read would
  // succeed. Its failure therefore shows that the shorter time-out, set after the headers arrived,
  // took effect.
  ASSERT_TRUE(standin::WinHttpSetTimeouts(request, 10000, 10000, 10000, 10000));
  ASSERT_TRUE(standin::WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0));
  ASSERT_TRUE(standin::WinHttpReceiveResponse(request, nullptr));
  DWORD receiveMs = 500;
  EXPECT_TRUE(standin::WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_TIMEOUT, &receiveMs, sizeof receiveMs));
  char buffer[16];
  DWORD read = 0;
  ASSERT_TRUE(standin::WinHttpReadData(request, buffer, sizeof buffer, &read));
  // The buffer holds 16 bytes, but the read returns with the one that has come and does not wait
  // to fill it.
  EXPECT_EQ(read, 1u);
  EXPECT_FALSE(standin::WinHttpReadData(request, buffer, sizeof buffer, &read)) << "the next byte is 3 s away";
  // The code is looked at straight after the failed read, before the closing calls, as a later
  // call may replace the last error.
  EXPECT_EQ(LastSystemError().Code, ERROR_WINHTTP_TIMEOUT);
  for (HINTERNET handle : {request, connection, session}) standin::WinHttpCloseHandle(handle);
}

}  // namespace
}  // namespace velthorn::testing
