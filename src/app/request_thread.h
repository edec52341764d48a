// A fetch's request on a thread of its own, the one way both windows keep going while it
// waits on the network. The window's thread and the request's thread share the request, its
// page and whether it has ended; the window's wait may be given up at any time, and the
// request then runs to its end alone, its page going with it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "seams/window_operations.h"

namespace velthorn {

// What the two threads share: the request until it has run, then its page.
struct SharedRequest;

// The window's hold on one request on its thread.
class RunningRequest {
 public:
  explicit RunningRequest(std::shared_ptr<SharedRequest> shared) : shared_(std::move(shared)) {}
  // Lets go of the request: its end wakes nobody from here on.
  ~RunningRequest();
  RunningRequest(const RunningRequest&) = delete;
  RunningRequest& operator=(const RunningRequest&) = delete;

  bool Ended() const;
  // The page, once Ended.
  Text TakePage();

 private:
  std::shared_ptr<SharedRequest> shared_;
};

// The requests that one window has started, counted until each has ended on its thread.
class RequestThreads {
 public:
  // Starts the request on a thread of its own; `ended` runs on that thread once the page is
  // there, unless the window has let go of the request before. Null when the system gives no
  // thread: the request has not run then.
  std::unique_ptr<RunningRequest> Start(const PageRequest& request, std::function<void()> ended);

  // Whether a request of this window is still running, its wait given up or not: the program
  // then ends without waiting for it.
  bool AnyRunning() const { return running_->load() > 0; }

 private:
  // Shared with the threads, which may outlive the window.
  std::shared_ptr<std::atomic<int>> running_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace velthorn
