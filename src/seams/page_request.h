// Where a fetch's request runs: on the calling thread, unless its window installed a runner
// there that keeps the thread free for the window while the request waits on the network
// (the Win32 window runs the request on a thread of its own meanwhile).
#pragma once

#include <functional>

#include "seams/text_types.h"

namespace velthorn {

// A request that gives a page's text. A runner may give up waiting for it and let it end on
// another thread later, so a request owns (or shares) everything it uses.
using PageRequest = std::function<Text()>;

// Runs the request to its end and gives its page, or gives up waiting for it and gives the
// empty text.
using PageRequestRunner = std::function<Text(const PageRequest&)>;

// The request through the calling thread's runner; without one, on the calling thread.
Text RunPageRequest(const PageRequest& request);

// Installs the runner for the calling thread for the lifetime of this object; the thread's
// previous one (or none) is in force again afterwards. Other threads keep their own.
class ScopedPageRequestRunner {
 public:
  explicit ScopedPageRequestRunner(PageRequestRunner runner);
  ~ScopedPageRequestRunner();
  ScopedPageRequestRunner(const ScopedPageRequestRunner&) = delete;
  ScopedPageRequestRunner& operator=(const ScopedPageRequestRunner&) = delete;

 private:
  PageRequestRunner runner_;
  const PageRequestRunner* previous_;
};

}  // namespace velthorn
