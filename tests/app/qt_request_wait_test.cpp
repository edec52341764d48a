// The wait for a fetch's request that keeps the Qt window going: the request runs on a thread
// of its own while the window's events are handled, a wait for a page that will never be
// shown ends at once, and a wait started inside another ends first.
#include "app/qt/qt_request_wait.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "support/thread_gate.h"

namespace velthorn {
namespace {

using velthorn::testing::ThreadGate;

// A request held at a gate until the test opens it, noting when it has ended.
PageRequest HeldRequest(std::shared_ptr<ThreadGate> released, std::shared_ptr<ThreadGate> ended) {
  return [released, ended]() -> Text {
    released->WaitOpen();
    ended->Open();
    return "page";
  };
}

class QtRequestWait : public ::testing::Test {
 protected:
  void SetUp() override { window_.ShowCentred(); }
  // A request given up ends on its own thread once its server lets it.
  bool AllEnded() {
    return QTest::qWaitFor([this] { return !threads_.AnyRunning(); }, 10000);
  }

  MainWindow window_;
  RequestThreads threads_;
};

TEST_F(QtRequestWait, TheRequestRunsOnAThreadOfItsOwnWhileTheWindowHandlesItsEvents) {
  const auto tickSeen = std::make_shared<ThreadGate>();
  const auto requestThread = std::make_shared<std::atomic<std::thread::id>>();
  int ticks = 0;
  // The clock's first tick, handled during the wait, lets the request end.
  window_.SetHandlers({[&] {
                         ++ticks;
                         tickSeen->Open();
                       },
                       {}, {}});
  const Text page = RunAwayFromWindowThread(
      [tickSeen, requestThread]() -> Text {
        *requestThread = std::this_thread::get_id();
        return tickSeen->WaitOpen() ? "page" : "no tick";
      },
      window_, [] { return false; }, threads_);
  EXPECT_EQ(page, "page");
  EXPECT_GE(ticks, 1);
  EXPECT_NE(requestThread->load(), std::thread::id());
  EXPECT_NE(requestThread->load(), std::this_thread::get_id());
  EXPECT_TRUE(AllEnded());
}

// The window closed (Esc, the close button) or the page overtaken by a later click: the wait
// ends as soon as that happens, without the request, which ends later on its own thread.
TEST_F(QtRequestWait, AWaitForAPageThatWillNeverBeShownEndsAtOnce) {
  enum class Reason { PageUnwanted, WindowClosed };
  // The window's close comes last: it is gone for good then.
  for (const Reason reason : {Reason::PageUnwanted, Reason::WindowClosed}) {
    SCOPED_TRACE(reason == Reason::PageUnwanted ? "page unwanted" : "window closed");
    bool unwanted = false;
    QTimer::singleShot(50, &window_, [&] {
      if (reason == Reason::WindowClosed) window_.close();
      unwanted = true;
    });
    const auto released = std::make_shared<ThreadGate>();
    const auto ended = std::make_shared<ThreadGate>();
    const Text page = RunAwayFromWindowThread(HeldRequest(released, ended), window_,
                                              [&] { return reason == Reason::PageUnwanted && unwanted; }, threads_);
    EXPECT_EQ(page, "");
    EXPECT_TRUE(unwanted);
    EXPECT_FALSE(ended->IsOpen()) << "the wait waited for the request";
    EXPECT_TRUE(threads_.AnyRunning());
    EXPECT_EQ(window_.IsClosed(), reason == Reason::WindowClosed);
    released->Open();
    EXPECT_TRUE(AllEnded()) << "the request given up ran to its end";
  }
  // Once the window is gone a wait does not begin: the request is left to run alone.
  const auto released = std::make_shared<ThreadGate>();
  const auto ended = std::make_shared<ThreadGate>();
  EXPECT_EQ(RunAwayFromWindowThread(HeldRequest(released, ended), window_, nullptr, threads_), "");
  released->Open();
  EXPECT_TRUE(AllEnded());
}

// A click handled during a wait starts a wait of its own inside it: the inner one ends with
// its page while the outer request still waits, and the outer wait, overtaken, ends at once
// after it.
TEST_F(QtRequestWait, AWaitInsideAnotherEndsFirstAndOvertakesIt) {
  const auto outerReleased = std::make_shared<ThreadGate>();
  const auto outerEnded = std::make_shared<ThreadGate>();
  bool outerOvertaken = false;
  Text innerPage;
  QTimer::singleShot(50, &window_, [&] {
    outerOvertaken = true;
    innerPage = RunAwayFromWindowThread([]() -> Text { return "inner page"; }, window_, [] { return false; },
                                        threads_);
  });
  const Text outerPage = RunAwayFromWindowThread(HeldRequest(outerReleased, outerEnded), window_,
                                                 [&] { return outerOvertaken; }, threads_);
  EXPECT_EQ(innerPage, "inner page");
  EXPECT_EQ(outerPage, "");
  EXPECT_FALSE(outerEnded->IsOpen()) << "the overtaken wait waited for its request";
  outerReleased->Open();
  EXPECT_TRUE(AllEnded());
}

}  // namespace
}  // namespace velthorn
