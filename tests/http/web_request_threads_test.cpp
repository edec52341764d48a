// WebRequest on several threads at once against the local forum server, from the first call
// of the process on (the bindings, libcurl and the classes are all first used side by side):
// each thread gets its own results, its own time limit and its own failure cause.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "http/request_limits.h"
#include "http/web_request.h"
#include "support/test_server.h"
#include "text/utf8.h"
#include "winapi/com/com_apartment.h"
#include "winapi/winhttp/winhttp_standin.h"

namespace velthorn {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::TestServer;

constexpr int kThreads = 8;

// One thread's round of requests; every difference from what is expected goes to `problems`.
void RunRound(int thread, std::vector<std::string>& problems) {
  TestServer& server = TestServer::Shared();
  const auto expect = [&](bool holds, const std::string& what) {
    if (!holds) problems.push_back("thread " + std::to_string(thread) + ": " + what);
  };
  const std::string mark = "X-Thread: " + std::to_string(thread);
  Text status;
  std::string cause = "left from before";
  const Text echo = WebRequest({.Url = server.HttpUrl("/echo"),
                                .ExtraHeaders = mark,
                                .TimeoutSeconds = 5,
                                .StatusText = &status,
                                .FailureCause = &cause});
  expect(status == "200 OK" && echo.find("\r\n" + mark + "\r\n") != Text::npos, "its own echo");
  expect(cause.empty(), "no cause after a complete response");

  Text requestCookies = "t=" + std::to_string(thread);
  Text responseCookies;
  WebRequest(server.HttpUrl("/cookies"), 0, {}, &requestCookies, &responseCookies);
  expect(requestCookies == "a=1; b=2; c=3; t=" + std::to_string(thread), "its cookies merged: " + requestCookies);

  const Text big5 = WebRequest(server.HttpUrl("/charset/big5"));
  expect(big5.find(TextFromUtf8("中文")) != Text::npos, "the Big5 page recoded");

  WebRequest({.Url = server.HttpsUrl("/echo"), .TimeoutSeconds = 5, .StatusText = &status});
  expect(status == "200 OK", "HTTPS: " + status);

  if (thread % 2 == 0) {
    // Half the threads run under a limit that ends their dripping body; the others' calls
    // meanwhile run without one.
    WebRequest({.Url = server.HttpUrl("/broken/drip-body?count=20&gap=0.2"),
                .TimeoutSeconds = 5,
                .StatusText = &status,
                .Deadline = RequestClock::now() + std::chrono::milliseconds(800),
                .FailureCause = &cause});
    expect(cause == "total time limit reached while reading the body", cause);
  } else {
    WebRequest({.Url = "http://127.0.0.1:1/", .TimeoutSeconds = 2, .StatusText = &status, .FailureCause = &cause});
    expect(cause == "connection refused", cause);
  }
  expect(standin::ComInitializationDepth() == 0, "every CoInitialize undone on its thread");
}

TEST(WebRequestOnThreads, SideBySideRequestsKeepToTheirOwnThread) {
  ASSERT_TRUE(TestServer::Shared().Ready());
  std::vector<std::vector<std::string>> problems(kThreads);
  std::atomic<int> ready = 0;
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      ++ready;
      while (ready < kThreads) std::this_thread::yield();  // start together
      RunRound(thread, problems[thread]);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const auto& list : problems) {
    for (const std::string& problem : list) ADD_FAILURE() << problem;
  }
  EXPECT_EQ(standin::WinHttpOpenHandleCount(), 0u);
}

}  // namespace
}  // namespace velthorn
