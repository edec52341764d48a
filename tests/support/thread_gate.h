// A gate that one thread opens once and others wait at, for tests whose requests run on
// threads of their own; shared with such a request, it outlives the test's frame.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace velthorn::testing {

class ThreadGate {
 public:
  void Open() {
    const std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  bool IsOpen() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return open_;
  }
  // False when it was not opened within ten seconds.
  bool WaitOpen() {
    std::unique_lock<std::mutex> lock(mutex_);
    return opened_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

}  // namespace velthorn::testing
