// The request's thread gives its page and the end signal under the one lock that the window's
// thread takes to let go, so the signal never reaches a wait that has gone.
#include "app/request_thread.h"

#include "runtime/detached_thread.h"

namespace velthorn {

struct SharedRequest {
  std::mutex Lock;
  PageRequest Request;
  std::function<void()> EndSignal;
  Text Page;
  bool Ended = false;
};

namespace {

// On the request's thread; the count goes down only once nothing of the request is left here.
void RunToItsEnd(std::shared_ptr<SharedRequest> shared, const std::shared_ptr<std::atomic<int>>& running) {
  {
    const std::shared_ptr<SharedRequest> request = std::move(shared);
    Text page = request->Request();
    const std::lock_guard<std::mutex> lock(request->Lock);
    request->Page = std::move(page);
    request->Ended = true;
    request->Request = nullptr;  // what it kept goes here, not on the window's thread
    if (request->EndSignal) request->EndSignal();
  }
  running->fetch_sub(1);
}

}  // namespace

RunningRequest::~RunningRequest() {
  const std::lock_guard<std::mutex> lock(shared_->Lock);
  shared_->EndSignal = nullptr;
}

bool RunningRequest::Ended() const {
  const std::lock_guard<std::mutex> lock(shared_->Lock);
  return shared_->Ended;
}

Text RunningRequest::TakePage() {
  const std::lock_guard<std::mutex> lock(shared_->Lock);
  return std::move(shared_->Page);
}

std::unique_ptr<RunningRequest> RequestThreads::Start(const PageRequest& request, std::function<void()> ended) {
  auto shared = std::make_shared<SharedRequest>();
  shared->Request = request;
  shared->EndSignal = std::move(ended);
  running_->fetch_add(1);
  if (!StartDetachedThread([shared, running = running_]() mutable { RunToItsEnd(std::move(shared), running); })) {
    running_->fetch_sub(1);
    return nullptr;
  }
  return std::make_unique<RunningRequest>(std::move(shared));
}

}  // namespace velthorn
