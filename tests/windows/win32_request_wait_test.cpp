// The wait for a fetch's request that keeps the Win32 window going, in the test's own
// process: the request runs on a thread of its own while the window handles its messages,
// and a wait for a page that will never be shown ends at once.
#include "app/win32/win32_request_wait.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace velthorn {
namespace {

// An event that a request waits for, shared with the request so that it outlives the test.
class Gate {
 public:
  Gate() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Gate() { CloseHandle(event_); }
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
  void Open() { SetEvent(event_); }
  bool WaitOpen(DWORD limitMs) const { return WaitForSingleObject(event_, limitMs) == WAIT_OBJECT_0; }

 private:
  HANDLE event_;
};

class Win32RequestWait : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window.Create(GetModuleHandleW(nullptr)));
    window.SetHandlers({[this] { ++ticks; }, {}, {}});
  }
  ~Win32RequestWait() override {
    if (window.Handle() != nullptr) DestroyWindow(window.Handle());
    MSG quit{};
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  Win32MainWindow window;
  RequestThreads threads;
  int ticks = 0;
};

TEST_F(Win32RequestWait, TheRequestRunsOnAThreadOfItsOwnWhileTheWindowHandlesItsMessages) {
  const auto tickSeen = std::make_shared<Gate>();
  const auto requestThread = std::make_shared<std::atomic<DWORD>>(0);
  // The clock's first tick, handled during the wait, lets the request end.
  window.SetHandlers({[&] {
                        ++ticks;
                        tickSeen->Open();
                      },
                      {}, {}});
  const Text page = RunAwayFromWindowThread(
      [tickSeen, requestThread]() -> Text {
        *requestThread = GetCurrentThreadId();
        return tickSeen->WaitOpen(10000) ? "page" : "no tick";
      },
      window, [] { return false; }, threads);
  EXPECT_EQ(page, "page");
  EXPECT_GE(ticks, 1);
  EXPECT_NE(requestThread->load(), 0u);
  EXPECT_NE(requestThread->load(), GetCurrentThreadId());
}

// The window closed (Esc, the close button) or the page overtaken by a later click: the wait
// ends as soon as that happens, without the request, which ends later on its own thread.
TEST_F(Win32RequestWait, AWaitForAPageThatWillNeverBeShownEndsAtOnce) {
  enum class Reason { WindowClosed, PageUnwanted };
  // The window's close comes last: it is gone for good then.
  for (const Reason reason : {Reason::PageUnwanted, Reason::WindowClosed}) {
    bool unwanted = false;
    window.SetHandlers({[&] {
                          if (reason == Reason::WindowClosed) PostMessageW(window.Handle(), WM_CLOSE, 0, 0);
                          unwanted = true;
                        },
                        {}, {}});
    const auto released = std::make_shared<Gate>();
    const auto ended = std::make_shared<Gate>();
    const Text page = RunAwayFromWindowThread(
        [released, ended]() -> Text {
          released->WaitOpen(10000);
          ended->Open();
          return "page";
        },
        window, [&] { return reason == Reason::PageUnwanted && unwanted; }, threads);
    EXPECT_EQ(page, "") << static_cast<int>(reason);
    EXPECT_FALSE(ended->WaitOpen(0)) << "the wait waited for the request";
    EXPECT_TRUE(threads.AnyRunning());
    EXPECT_EQ(window.IsClosed(), reason == Reason::WindowClosed);
    released->Open();
    EXPECT_TRUE(ended->WaitOpen(10000));
    for (int waited = 0; threads.AnyRunning() && waited < 10000; waited += 10) Sleep(10);
    EXPECT_FALSE(threads.AnyRunning()) << "the request given up ran to its end";
    MSG quit{};
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
}

}  // namespace
}  // namespace velthorn
