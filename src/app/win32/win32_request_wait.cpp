// The window thread's wait for the request: one wait for the request's end or the window's
// next message, then the messages, then the question whether the page is still wanted.
#include "app/win32/win32_request_wait.h"

#include <windows.h>

#include "app/win32/win32_message_loop.h"
#include "runtime/owned_handle_win.h"

namespace velthorn {

namespace {

bool QuitRequested() {
  MSG quit{};
  return PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

}  // namespace

Text RunAwayFromWindowThread(const PageRequest& request, Win32MainWindow& window, const PageUnwanted& pageUnwanted,
                             RequestThreads& threads) {
  // Set by the request's thread at its end; closed only after the request was let go of.
  const OwnedHandle ended(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!ended.Valid()) return request();
  const HANDLE done = ended.Get();
  const std::unique_ptr<RunningRequest> running = threads.Start(request, [done] { SetEvent(done); });
  if (!running) return request();
  for (;;) {
    // Wakes for the request's end and for every message, timers and sent messages included.
    const DWORD woken = MsgWaitForMultipleObjectsEx(1, &done, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woken == WAIT_OBJECT_0) return running->TakePage();
    // A click handled here may run a whole nested fetch before this wait goes on.
    ProcessWaitingMessages(window.Handle());
    if (window.IsClosed() || QuitRequested() || (pageUnwanted && pageUnwanted())) return {};
    if (woken == WAIT_FAILED) WaitForSingleObject(done, USER_TIMER_MINIMUM);
  }
}

}  // namespace velthorn
