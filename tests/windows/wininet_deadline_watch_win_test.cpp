// The watch over a start-up download's calls: a call that fails keeps its thread's last
// error for the caller to read, also when the watch's own thread holds the watch's lock as
// the call returns (a lock that has to wait resets the thread's last error).
#include "runtime/win32/wininet_deadline_watch.h"

#include <gtest/gtest.h>

#include <chrono>

namespace velthorn {
namespace {

// Set once the watch has begun closing the request, which it does holding its lock.
HANDLE closingStarted = nullptr;

void CALLBACK OnStatus(HINTERNET, DWORD_PTR, DWORD status, LPVOID, DWORD) {
  if (status != INTERNET_STATUS_HANDLE_CLOSING) return;
  SetEvent(closingStarted);
  Sleep(300);  // the lock stays taken meanwhile
}

TEST(DeadlineWatch, AFailedCallKeepsItsLastErrorWhileTheWatchHoldsItsLock) {
  closingStarted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(closingStarted, nullptr);
  InternetHandle session(InternetOpenW(L"test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  ASSERT_TRUE(session);
  InternetSetStatusCallbackW(session.get(), &OnStatus);
  // Making a connection handle sends nothing; the status callback needs a context value.
  InternetHandle connection(InternetConnectW(session.get(), L"127.0.0.1", 1, nullptr, nullptr,
                                             INTERNET_SERVICE_HTTP, 0, /*context=*/1));
  ASSERT_TRUE(connection);
  {
    DeadlineWatch watch(connection, RequestClock::now() + std::chrono::milliseconds(100));
    // The call outlasts the deadline and fails as the watch closes its handle.
    const bool succeeded = watch.Run([] {
      const bool closing = WaitForSingleObject(closingStarted, 10000) == WAIT_OBJECT_0;
      SetLastError(closing ? ERROR_INTERNET_CANNOT_CONNECT : ERROR_TIMEOUT);
      return false;
    });
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT));
  }
  CloseHandle(closingStarted);
}

}  // namespace
}  // namespace velthorn
