// A fetch's request on a thread of its own: its page and its end signal reach the window's
// wait, and a request let go of runs to its end alone, what it kept going with it there.
#include "app/request_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "support/thread_gate.h"

namespace velthorn {
namespace {

using velthorn::testing::ThreadGate;

// Notes on which thread it goes.
struct Kept {
  explicit Kept(std::promise<std::thread::id>& gone) : Gone(gone) {}
  // The destructor runs on whichever thread drops the last reference, so the id in the promise
  // tells where that happened. The promise is held by reference and has to outlive this object.
  ~Kept() { Gone.set_value(std::this_thread::get_id()); }
  std::promise<std::thread::id>& Gone;
};

bool EndedWithinTenSeconds(const RequestThreads& threads) {
  // At most 2000 sleeps of 5 ms, nominally ten seconds. The state is asked once more after the
  // loop, so an end during the last sleep still counts.
  for (int waited = 0; threads.AnyRunning() && waited < 10000; waited += 5) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return !threads.AnyRunning();
}

TEST(RequestThread, TheRequestRunsOnAThreadOfItsOwnAndItsEndIsSignalledOnceWithItsPage) {
  RequestThreads threads;
  std::promise<std::thread::id> requestThread;
  std::promise<void> signalled;
  int signals = 0;
  const std::unique_ptr<RunningRequest> running = threads.Start(
      [&requestThread]() -> Text {
        requestThread.set_value(std::this_thread::get_id());
        return "page";
      },
      [&] {
        // A second set_value would throw, so only the first signal fulfils the promise and the
        // counter records a repeat.
        if (++signals == 1) signalled.set_value();
      });
  ASSERT_NE(running, nullptr);
  ASSERT_EQ(signalled.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_NE(requestThread.get_future().get(), std::this_thread::get_id());
  EXPECT_TRUE(running->Ended());
  EXPECT_EQ(running->TakePage(), "page");
  EXPECT_TRUE(EndedWithinTenSeconds(threads));
  // Checked once no thread is running, so that a second signal sent late would be counted too.
  EXPECT_EQ(signals, 1);
}

TEST(RequestThread, ARequestLetGoOfRunsToItsEndAloneWithoutSignallingAndDropsWhatItKept) {
  RequestThreads threads;
  const auto released = std::make_shared<ThreadGate>();
  std::promise<std::thread::id> keptGone;
  bool signalled = false;
  {
    // This reference and the handle both go at the end of the block; from then on only the
    // request's own function can keep the object alive.
    auto kept = std::make_shared<Kept>(keptGone);
    const std::unique_ptr<RunningRequest> running = threads.Start(
        [released, kept]() -> Text {
          released->WaitOpen();
          return "page nobody takes";
        },
        [&signalled] { signalled = true; });
    ASSERT_NE(running, nullptr);
    // The gate is still closed, so the request cannot have ended yet.
    EXPECT_FALSE(running->Ended());
  }
  EXPECT_TRUE(threads.AnyRunning()) << "the request waits for its server still";
  released->Open();
  EXPECT_TRUE(EndedWithinTenSeconds(threads));
  EXPECT_FALSE(signalled) << "the end of a request let go of woke a wait that has gone";
  std::future<std::thread::id> gone = keptGone.get_future();
  // Waiting zero seconds demands that the kept object is already gone when AnyRunning() turns
  // false, not some time later.
  ASSERT_EQ(gone.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_NE(gone.get(), std::this_thread::get_id()) << "what the request kept went on the window's thread";
}

}  // namespace
}  // namespace velthorn
