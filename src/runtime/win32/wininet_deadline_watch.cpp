// The watch is a thread that sleeps until the deadline or until the download is done.
#include "runtime/win32/wininet_deadline_watch.h"

namespace velthorn {

DeadlineWatch::~DeadlineWatch() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  woken_.notify_one();
  thread_.join();
}

void DeadlineWatch::Watch(RequestClock::time_point deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (woken_.wait_until(lock, deadline, [this] { return done_; })) return;
  if (inCall_) {
    InternetCloseHandle(request_.get());
    request_.Forget();
  }
  closed_ = true;
}

}  // namespace velthorn
