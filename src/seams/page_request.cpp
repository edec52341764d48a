// The calling thread's runner of page requests.
#include "seams/page_request.h"

namespace velthorn {

namespace {
thread_local const PageRequestRunner* threadRunner = nullptr;
}  // namespace

Text RunPageRequest(const PageRequest& request) {
  if (threadRunner != nullptr && *threadRunner) return (*threadRunner)(request);
  return request();
}

ScopedPageRequestRunner::ScopedPageRequestRunner(PageRequestRunner runner)
    : runner_(std::move(runner)), previous_(threadRunner) {
  threadRunner = &runner_;
}

ScopedPageRequestRunner::~ScopedPageRequestRunner() { threadRunner = previous_; }

}  // namespace velthorn
