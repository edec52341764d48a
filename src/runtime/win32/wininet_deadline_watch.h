// The WinINet handle of a start-up download and the watch that ends a call still waiting on
// it at the download's deadline.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "http/request_limits.h"

namespace velthorn {

// Closes a WinINet handle on every way out, unless it was already closed for us.
class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
  ~InternetHandle() {
    if (handle_ != nullptr) InternetCloseHandle(handle_);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void Forget() { handle_ = nullptr; }

 private:
  HINTERNET handle_;
};

// Closes the request at the deadline if a call on it is still waiting then: WinINet lets
// another thread end a blocked call so. The handle is closed only while a call runs, and a
// closed one is never used again, so no other handle that got its value can be touched.
class DeadlineWatch {
 public:
  DeadlineWatch(InternetHandle& request, RequestClock::time_point deadline)
      : request_(request), thread_([this, deadline] { Watch(deadline); }) {}
  ~DeadlineWatch();
  DeadlineWatch(const DeadlineWatch&) = delete;
  DeadlineWatch& operator=(const DeadlineWatch&) = delete;

  // Runs one call on the request; false when the request is (or got) closed by the watch.
  // The thread's last error is the call's, for the caller to read.
  template <typename Call>
  bool Run(Call call) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (closed_) return false;
      inCall_ = true;
    }
    const bool succeeded = call();
    // Taking a lock that the watch's thread holds resets the last error.
    const DWORD callError = GetLastError();
    bool closed = false;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      inCall_ = false;
      closed = closed_;
    }
    SetLastError(callError);
    return succeeded && !closed;
  }

 private:
  void Watch(RequestClock::time_point deadline);

  InternetHandle& request_;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool done_ = false;
  bool inCall_ = false;
  bool closed_ = false;
  std::thread thread_;  // last: it starts once the rest is there
};

}  // namespace velthorn
