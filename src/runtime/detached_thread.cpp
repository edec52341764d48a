// The thread library's threads, detached; a refused thread is a false answer, not an exception.
#include "runtime/detached_thread.h"

#include <system_error>
#include <thread>

namespace velthorn {

bool StartDetachedThread(const std::function<void()>& work) {
  try {
    std::thread(work).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace velthorn
