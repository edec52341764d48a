// The stand-in's wait hook against the local forum server: it runs while a call waits, a
// request goes on to its end while the hook lets it, giving the wait up fails the call at
// its stage, and a hook serves only the thread that installed it.
#include <gtest/gtest.h>

#include <thread>

#include "support/test_server.h"
#include "winapi/winhttp/network_wait.h"
#include "winhttp_exchange.h"

namespace velthorn::testing {
namespace {

using standin::NetworkWait;
using standin::ScopedNetworkWaitHook;

class NetworkWaitHook : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Server().Ready()); }
  static TestServer& Server() { return TestServer::Shared(); }
  static std::u16string Http(const std::string& path) { return Wide(Server().HttpUrl(path)); }
  // Long enough that only the hook can end these waits early.
  static ExchangeOptions Patient() {
    ExchangeOptions options;
    options.TimeoutMs = 60000;
    return options;
  }
};

TEST_F(NetworkWaitHook, RunsWhileACallWaitsAndTheRequestGoesOnToItsEnd) {
  int calls = 0;
  ScopedNetworkWaitHook hook([&] {
    ++calls;
    return NetworkWait::kGoOn;
  });
  const Exchange exchange = RunExchange(Http("/fault/drip?gap=0.2"), Patient());
  EXPECT_EQ(exchange.StoppedAt, Stage::Done);
  EXPECT_EQ(exchange.Body, "abc");
  // Two gaps of 0.2 s in slices of at most 20 ms.
  EXPECT_GE(calls, 10);
}

TEST_F(NetworkWaitHook, GivingTheWaitUpFailsTheCallAtItsStage) {
  struct Case {
    const char* Path;
    Stage StoppedAt;
  };
  // Silent before the response; silent after the first byte of the body.
  for (const Case& c : {Case{"/fault/stall?gap=30", Stage::Receive}, Case{"/fault/drip?gap=30", Stage::Read}}) {
    SCOPED_TRACE(c.Path);
    int calls = 0;
    ScopedNetworkWaitHook hook([&] { return ++calls < 3 ? NetworkWait::kGoOn : NetworkWait::kGiveUp; });
    const Exchange exchange = RunExchange(Http(c.Path), Patient());
    EXPECT_EQ(exchange.StoppedAt, c.StoppedAt);
    EXPECT_EQ(calls, 3);  // not asked again once it gave up
  }
}

TEST_F(NetworkWaitHook, ServesOnlyTheThreadThatInstalledItUntilItsScopeEnds) {
  int outerCalls = 0;
  int innerCalls = 0;
  ScopedNetworkWaitHook outer([&] {
    ++outerCalls;
    return NetworkWait::kGoOn;
  });
  {
    ScopedNetworkWaitHook inner([&] {
      ++innerCalls;
      return NetworkWait::kGoOn;
    });
    Exchange elsewhere;
    std::thread other([&] { elsewhere = RunExchange(Http("/fault/stall?gap=0.3"), Patient()); });
    other.join();
    EXPECT_EQ(elsewhere.StoppedAt, Stage::Done);
    EXPECT_EQ(innerCalls, 0);
    EXPECT_EQ(RunExchange(Http("/fault/stall?gap=0.3"), Patient()).StoppedAt, Stage::Done);
    EXPECT_GT(innerCalls, 0);
  }
  EXPECT_EQ(outerCalls, 0);
  EXPECT_EQ(RunExchange(Http("/fault/stall?gap=0.3"), Patient()).StoppedAt, Stage::Done);
  EXPECT_GT(outerCalls, 0);
}

}  // namespace
}  // namespace velthorn::testing
