// The request on a detached thread, and the window thread's wait for it: one wait for the
// request's end or the window's next message, then the messages, then the question whether
// the page is still wanted.
#include "app/win32/win32_request_wait.h"

#include <windows.h>

#include <memory>

#include "runtime/win32/detached_thread.h"
#include "app/win32/win32_message_loop.h"

namespace velthorn {

namespace {

// What the window's thread and the request's thread share: the request, its page and the
// event set once the page is there.
class SharedRequest {
 public:
  explicit SharedRequest(PageRequest request)
      : request_(std::move(request)), done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~SharedRequest() {
    if (done_ != nullptr) CloseHandle(done_);
  }
  SharedRequest(const SharedRequest&) = delete;
  SharedRequest& operator=(const SharedRequest&) = delete;

  HANDLE Done() const { return done_; }
  // On the request's thread.
  void Run() {
    page_ = request_();
    SetEvent(done_);
  }
  // Once Done is set.
  Text TakePage() { return std::move(page_); }

 private:
  PageRequest request_;
  Text page_;
  HANDLE done_;
};

bool QuitRequested() {
  MSG quit{};
  return PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

}  // namespace

Text RunAwayFromWindowThread(const PageRequest& request, Win32MainWindow& window,
                             const std::function<bool()>& pageUnwanted) {
  const auto shared = std::make_shared<SharedRequest>(request);
  if (shared->Done() == nullptr || !StartDetachedThread([shared] { shared->Run(); })) return request();
  const HANDLE done = shared->Done();
  for (;;) {
    // Wakes for the request's end and for every message, timers and sent messages included.
    const DWORD woken = MsgWaitForMultipleObjectsEx(1, &done, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woken == WAIT_OBJECT_0) return shared->TakePage();
    // A click handled here may run a whole nested fetch before this wait goes on.
    ProcessWaitingMessages(window.Handle());
    if (window.IsClosed() || QuitRequested() || (pageUnwanted && pageUnwanted())) return {};
    if (woken == WAIT_FAILED) WaitForSingleObject(done, USER_TIMER_MINIMUM);
  }
}

WindowAliveDuringRequests::WindowAliveDuringRequests(Win32MainWindow& window, std::function<bool()> fetchOvertaken)
    : runner_([&window, fetchOvertaken = std::move(fetchOvertaken)](const PageRequest& request) {
        return RunAwayFromWindowThread(request, window, fetchOvertaken);
      }) {}

}  // namespace velthorn
